/*
 * Computes CRC-32 values from a table built at compile time, over a buffer or a memory-mapped
 * file, and copies files into and out of zlib's gzip format in 32 KiB blocks. Compress drives
 * deflate itself; Uncompress reads through gzread. Both write through CSafeFile and reach Commit
 * only after every step succeeded.
 */
#include "vq/misc/FileCrc.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "vq/misc/Unicode.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/MemMap.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::misc {
namespace {

struct CrcTable {
  u32 entries[256];
  constexpr CrcTable() : entries() {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      // Each entry runs its byte through eight shift rounds of the reflected polynomial.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
  }
};
constexpr CrcTable kCrcTable;
constexpr std::size_t kBlockSize = 32768;
constexpr int kGzipLevel = 6;

struct FileCloser {
  void operator()(std::FILE* _file) const { std::fclose(_file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

u32 CalcCRC(const void* _data, std::size_t _size, u32 _crc) {
  const unsigned char* p = static_cast<const unsigned char*>(_data);
  // The running value is the whole state and gets no final inversion, so feeding a previous result
  // back as _crc continues the checksum across split buffers.
  for (std::size_t i = 0; i < _size; ++i) _crc = (_crc >> 8) ^ kCrcTable.entries[(_crc ^ p[i]) & 0xFF];
  return _crc;
}

u32 CalcFileCRC(const char16_t* _path) {
  if (!_path) return 0xFFFFFFFFu;
  u32 size = 0;
  const void* data = sys::MapFile(_path, &size);
  if (!data) return 0xFFFFFFFFu;
  const u32 crc = CalcCRC(data, size);
  sys::UnmapFile(data);
  return crc;
}

bool Compress(const char16_t* _source, const char16_t* _target) {
  if (!_source || !_target) return false;
  FilePtr source(sys::FileOpenW(_source, u"rb"));
  if (!source) return false;
  sys::CSafeFile target(UnicodeToUtf8(_target));
  if (!target.IsOpen()) return false;
  // The gzip wrapper (window bits + 16) with zlib's default memory level, as gzopen makes it.
  z_stream stream{};
  if (deflateInit2(&stream, kGzipLevel, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  std::unique_ptr<unsigned char[]> in(new unsigned char[kBlockSize]);
  std::unique_ptr<unsigned char[]> out(new unsigned char[kBlockSize]);
  bool ok = true;
  int flush = Z_NO_FLUSH;
  while (ok && flush != Z_FINISH) {
    const std::size_t read = std::fread(in.get(), 1, kBlockSize, source.get());
    if (std::ferror(source.get())) {
      ok = false;
      break;
    }
    // feof is tested after the read, so the last block goes in with Z_FINISH; a source whose size
    // is a multiple of 32768 ends with an empty read that only finishes the stream.
    flush = std::feof(source.get()) ? Z_FINISH : Z_NO_FLUSH;
    stream.next_in = in.get();
    stream.avail_in = static_cast<uInt>(read);
    // A call that fills the whole out buffer may hold more output, so deflate runs again with the
    // same flush until a call leaves room.
    do {
      stream.next_out = out.get();
      stream.avail_out = static_cast<uInt>(kBlockSize);
      deflate(&stream, flush);
      ok = target.Write(out.get(), kBlockSize - stream.avail_out);
    } while (ok && stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return ok && target.Commit();
}

bool Uncompress(const char16_t* _source, const char16_t* _target) {
  if (!_source || !_target) return false;
  // gzopen takes a narrow path, so the source is converted to the ANSI code page while the target
  // is handed over as UTF-8.
  gzFile source = gzopen(UnicodeToAnsi(_source).c_str(), "rb");
  if (!source) return false;
  sys::CSafeFile target(UnicodeToUtf8(_target));
  std::unique_ptr<char[]> buffer(new char[kBlockSize]);
  bool ok = target.IsOpen();
  while (ok) {
    const int read = gzread(source, buffer.get(), kBlockSize);
    // gzread returns 0 at the end and a negative value on error; only 0 counts as success.
    if (read <= 0) {
      ok = read == 0;
      break;
    }
    ok = target.Write(buffer.get(), static_cast<std::size_t>(read));
  }
  // A gzip stream cut short reads as an early end; zlib reports it at close.
  ok = (gzclose(source) == Z_OK) && ok;
  return ok && target.Commit();
}

}  // namespace vq::misc
