// Entry point for the clip declarations bindump, shared by the libFuzzer target and the
// corpus-replay test. The input is checked and taken as the loader takes a file; the clips
// it accepts are then built, played, moved through time and copied, so damaged values in an
// accepted declaration (times, counts of points, coordinates, nested ids) reach the objects.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vq/diag/Message.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipsLoader.h"

namespace k47fuzz {

inline bool FuzzClipBindump(const std::uint8_t* _data, std::size_t _size) {
  using vq::misc::anim::CClip;
  using vq::misc::anim::CClipsLoader;
  if (_size > 0xFFFFFFFFu) return false;
  vq::diag::message::Supress(true);  // a refused file says so in a message box
  CClipsLoader& loader = *CClipsLoader::Instance();
  if (!loader.LoadBindumpFromMemory(_data, vq::u32(_size))) return false;
  // Enough clips to reach every kind of object; the rest only repeat the same work.
  constexpr vq::u32 kClipsBuilt = 8;
  for (vq::u32 i = 0; i < std::min(loader.GetCount(), kClipsBuilt); ++i) {
    CClipsLoader::IndexRecord record;
    std::memcpy(static_cast<void*>(&record),
                loader.GetData() + CClipsLoader::HeaderSize + i * sizeof(CClipsLoader::IndexRecord), sizeof(record));
    CClip clip;
    if (!clip.Load(record.id, true)) continue;
    // Key-point sounds would need the audio device: the animation runs without them.
    clip.DisableSounds(true);
    for (int ms : {0, 250, 1000}) {
      clip.SetTime(ms);
      clip.Update();
    }
    clip.MoveTime(1500);
    clip.Pause();
    clip.Stop();
    clip.SetTime(500);
    CClip copy(clip);
    copy.Play();
    copy.MoveTime(2000);
  }
  loader.Release();
  return true;
}

}  // namespace k47fuzz
