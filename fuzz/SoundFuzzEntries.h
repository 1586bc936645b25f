// Entry points for the readers of sound data from outside (Ogg Vorbis streams and the sound
// declarations dump), shared by the libFuzzer targets and the corpus-replay test. Each feeds
// one input to a reader, reads back everything the reader hands out, so sanitizers see any
// byte it should not touch, and returns whether the reader accepted the input.
// Both readers take their data by file name, so the input goes through a file of this
// process; the page iterator also runs over an exact-size copy, where a read one byte past
// the input is caught.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "OggPages.h"
#include "vq/diag/Message.h"
#include "vq/sound/OggVorbis.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace k47fuzz {

namespace sound_detail {

inline volatile unsigned g_Sink = 0;

inline void Touch(const void* _data, std::size_t _size) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < _size; ++i) sum += static_cast<const unsigned char*>(_data)[i];
  g_Sink = g_Sink + sum;
}

inline bool WriteWhole(const std::string& _path, const std::uint8_t* _data, std::size_t _size) {
  std::FILE* f = std::fopen(_path.c_str(), "wb");
  if (!f) return false;
  const bool written = _size == 0 || std::fwrite(_data, 1, _size, f) == _size;
  return std::fclose(f) == 0 && written;
}

// One Ogg file through the stream: its length, all of its PCM, a seek to a third of its
// length and the PCM after it, and a rewind.
inline bool DecodeVorbisFile(const std::string& _path, const std::uint8_t* _data, std::size_t _size) {
  if (!WriteWhole(_path, _data, _size)) return false;
  vq::sound::COggVorbisStream stream(512);  // small chunks: the length scan steps back often
  const bool accepted = stream.Open(_path.c_str());
  if (accepted) {
    const double length = stream.GetLength();
    static vq::s16 pcm[4096];
    while (const vq::u32 bytes = stream.Read(pcm, sizeof(pcm))) Touch(pcm, bytes);
    if (stream.SeekToTime(length / 3))
      for (int i = 0; i < 4; ++i) Touch(pcm, stream.Read(pcm, sizeof(pcm)));
    if (stream.Rewind()) Touch(pcm, stream.Read(pcm, sizeof(pcm)));
    stream.Close();
  }
  std::remove(_path.c_str());
  return accepted;
}

}  // namespace sound_detail

// An Ogg file: every packet of every page, then the whole stream as the file stands and
// once more with its page checksums made right. The result is the file's as it stands.
inline bool FuzzVorbisStream(const std::uint8_t* _data, std::size_t _size) {
  using namespace sound_detail;
  if (_size > 0xFFFFFFFFu) return false;
  vq::diag::message::Supress(true);  // a failed seek says so in a message box

  std::unique_ptr<vq::u8[]> exact(new vq::u8[_size ? _size : 1]);
  if (_size) std::memcpy(exact.get(), _data, _size);
  {
    vq::sound::COggPageIterator pages;
    pages.SetChunkSize(61);  // pages cut across many chunks
    pages.Init(exact.get(), vq::u32(_size), -1);
    ogg_packet packet;
    for (int i = 0; i < 4096 && pages.NextPacket(&packet); ++i) Touch(packet.packet, std::size_t(packet.bytes));
  }

  static const std::string path = "/tmp/k47_fuzz_vorbis_" + std::to_string(::getpid()) + ".ogg";
  const bool accepted = DecodeVorbisFile(path, _data, _size);
  RepairOggPageChecksums(exact.get(), _size);
  if (_size && std::memcmp(exact.get(), _data, _size) != 0) DecodeVorbisFile(path, exact.get(), _size);
  return accepted;
}

// A "SNDS" dump: the reader finds it in the working folder, so it runs in a folder of its
// own; every record it hands out is read whole, and one that breaks the reader's promise
// (records inside the block, each string ending at its size) is a finding.
inline bool FuzzSoundDump(const std::uint8_t* _data, std::size_t _size) {
  using namespace sound_detail;
  using vq::sound::CSoundDeclarations;
  if (_size > 0xFFFFFFFFu) return false;
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path previous = fs::current_path(error);
  if (error) return false;
  const fs::path folder = fs::temp_directory_path(error) / ("k47_fuzz_sounds_" + std::to_string(::getpid()));
  fs::create_directories(folder / "properties", error);
  if (error || !WriteWhole((folder / CSoundDeclarations::DumpFile).string(), _data, _size)) return false;
  fs::current_path(folder, error);
  if (error) return false;

  bool accepted = false;
  {
    // No sounds.xml lies beside the dump, so a refused dump leaves nothing loaded.
    CSoundDeclarations declarations;
    accepted = declarations.Load();
    const vq::u32 count = declarations.GetCount();
    if (accepted && std::uint64_t(CSoundDeclarations::HeaderSize) + std::uint64_t(count) * sizeof(vq::sound::SoundDesc) >
        declarations.GetSize())
      std::abort();
    for (vq::u32 i = 0; i < count; ++i) {
      const vq::sound::SoundDesc& d = declarations.GetRecord(i);
      if (!vq::sound::IsValidSoundDescString(d.file) || !vq::sound::IsValidSoundDescString(d.id) ||
          !vq::sound::IsValidSoundDescString(d.group))
        std::abort();
      Touch(d.file.c_str(), std::strlen(d.file.c_str()));
      Touch(d.id.c_str(), std::strlen(d.id.c_str()));
      Touch(d.group.c_str(), std::strlen(d.group.c_str()));
      const float numbers[] = {d.balance, d.volume, d.play_delay, d.speed, float(d.priority), float(d.repeat),
                               float(d.max_concurrent), float(d.flags)};
      Touch(numbers, sizeof(numbers));
    }
  }
  fs::current_path(previous, error);
  fs::remove_all(folder, error);
  return accepted;
}

}  // namespace k47fuzz
