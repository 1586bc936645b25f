#include "vq/misc/FileCrc.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "vq/misc/Unicode.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/MemMap.h"

namespace vq::misc {
namespace {

struct CrcTable {
  u32 entries[256];
  constexpr CrcTable() : entries() {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      entries[i] = c;
    }
  }
};
constexpr CrcTable kCrcTable;
constexpr std::size_t kBlockSize = 32768;

struct FileCloser {
  void operator()(std::FILE* _file) const { std::fclose(_file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool CloseFile(FilePtr& _file) { return std::fclose(_file.release()) == 0; }

}  // namespace

u32 CalcCRC(const void* _data, std::size_t _size, u32 _crc) {
  const unsigned char* p = static_cast<const unsigned char*>(_data);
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
  const int fd = sys::CreateOwnerOnlyFile(_target);
  gzFile target = fd >= 0 ? gzdopen(fd, "wb6 ") : nullptr;  // gzclose closes the descriptor
  if (!target) {
    if (fd >= 0) {
      sys::CloseFileDescriptor(fd);
      sys::DeleteFile(_target);
    }
    return false;
  }
  std::unique_ptr<char[]> buffer(new char[kBlockSize]);
  bool ok = true;
  while (ok) {
    const std::size_t read = std::fread(buffer.get(), 1, kBlockSize, source.get());
    if (read > 0 && gzwrite(target, buffer.get(), static_cast<unsigned>(read)) != static_cast<int>(read)) ok = false;
    if (read < kBlockSize) {
      if (std::ferror(source.get())) ok = false;
      break;
    }
  }
  ok = (gzclose(target) == Z_OK) && ok;
  if (!ok) sys::DeleteFile(_target);
  return ok;
}

bool Uncompress(const char16_t* _source, const char16_t* _target) {
  if (!_source || !_target) return false;
  gzFile source = gzopen(UnicodeToAnsi(_source).c_str(), "rb");
  if (!source) return false;
  FilePtr target(sys::FileOpenW(_target, u"wb"));
  if (!target) {
    gzclose(source);
    return false;
  }
  std::unique_ptr<char[]> buffer(new char[kBlockSize]);
  bool ok = true;
  while (true) {
    const int read = gzread(source, buffer.get(), kBlockSize);
    if (read < 0) {
      ok = false;
      break;
    }
    if (read == 0) break;
    if (std::fwrite(buffer.get(), 1, static_cast<std::size_t>(read), target.get()) != static_cast<std::size_t>(read)) {
      ok = false;
      break;
    }
  }
  // A gzip stream cut short reads as an early end; zlib reports it at close.
  ok = (gzclose(source) == Z_OK) && ok;
  ok = CloseFile(target) && ok;
  if (!ok) sys::DeleteFile(_target);
  return ok;
}

}  // namespace vq::misc
