// Entry point for the reader of input event files, shared by the libFuzzer target and the
// corpus-replay test: the input goes through a file of this process into the input player,
// every record it keeps is read whole, and one that breaks the reader's promise (its records
// lie inside the file) is a finding. Returns whether the player accepted the file.
#pragma once
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vq/diag/Message.h"
#include "vq/misc/Utf.h"
#include "vq/replay/Playback.h"

namespace k47fuzz {

inline bool FuzzEventFile(const std::uint8_t* _data, std::size_t _size) {
  static volatile unsigned s_Sink = 0;
  vq::diag::message::Supress(true);  // a damaged file says so in a message box
  static const std::string path = "/tmp/k47_fuzz_events_" + std::to_string(::getpid());
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = _size == 0 || std::fwrite(_data, 1, _size, file) == _size;
  if (std::fclose(file) != 0 || !written) return false;

  vq::replay::CPlayback& player = vq::replay::g_Playback::Instance();
  const bool accepted = player.LoadEvents(vq::misc::Utf8ToUtf16(path).c_str());
  const std::uint64_t count = player.GetCount();
  if (count > 0 && vq::replay::kEventFileHeaderSize + count * vq::replay::kEventRecordSize > _size) std::abort();
  unsigned sum = 0;
  for (vq::u32 i = 0; i < count; ++i) {
    const vq::replay::EventRecord& event = player.GetEvent(i);
    const vq::misc::Vector<int> pos = event.Position();
    sum += unsigned(event.Time) + unsigned(event.Kind()) + unsigned(event.Modifiers()) + event.Code +
           unsigned(pos.x + pos.y) + event.Value();
  }
  s_Sink = s_Sink + sum;
  std::remove(path.c_str());
  return accepted;
}

}  // namespace k47fuzz
