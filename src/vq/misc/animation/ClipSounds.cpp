/*
 * Keeps one process-wide list of (owner, play id) pairs for the sounds that clip objects start,
 * and drives the audio manager for one owner's entries at a time. StartLate plays a sound, moves
 * it forward by how late it starts and lists it. The other functions first check Owns, so an owner
 * with nothing listed never reaches the audio manager, then walk that owner's entries through
 * ForEach, which can remove entries during the walk. Owners are matched by address only, and
 * entries leave the list only through DropFinished and StopAll.
 */
#include "vq/misc/animation/ClipSounds.h"

#include <utility>
#include <vector>

#include "vq/core/AudioManager.h"
#include "vq/diag/Assert.h"

namespace vq::misc::anim::sounds {

namespace {

// Sounds shorter than this are not worth placing.
constexpr double kShortestLengthMs = 0.001;
constexpr float kMsPerSecond = 1000.0f;

// One listed sound: the object that started it, matched by address, and the play id the audio
// manager returned.
struct Entry {
  const CClipObject* owner;
  u32 playId;
};

// The first call creates the vector, which is never deleted.
std::vector<Entry>& Registry() {
  static auto* registry = new std::vector<Entry>();  // objects may outlive static destructors
  return *registry;
}

// A linear scan that lets callers skip the audio manager for owners with no entries.
bool Owns(const CClipObject* _owner) {
  for (const Entry& entry : Registry())
    if (entry.owner == _owner) return true;
  return false;
}

// Calls _action on each of the owner's entries; an entry is removed (the last one moved into
// its place) when _action returns true.
template <class Action>
void ForEach(const CClipObject* _owner, Action _action) {
  std::vector<Entry>& registry = Registry();
  // i does not advance after a removal, because the former last entry now sits in slot i and must
  // still be checked. The entries' order is not kept.
  for (std::size_t i = 0; i < registry.size();) {
    if (registry[i].owner == _owner && _action(registry[i].playId)) {
      registry[i] = registry.back();
      registry.pop_back();
    } else {
      ++i;
    }
  }
}

}  // namespace

void StartLate(const CClipObject* _owner, const char* _id, s64 _lateMs) {
  core::CAudioManager* audio = core::CAudioManager::Instance();
  double length = -1.0;
  // When the repeat count is -1, the length is not read before playing, so no lateness skips the
  // sound. Otherwise a sound whose length _lateMs already reaches is not played at all.
  if (audio->GetRepeatCount(_id) != -1) {
    length = audio->GetLength(_id);
    if (length != -1.0 && double(_lateMs) >= length) return;
  }
  // Every other setting is passed as -2. A zero play id means nothing started, and nothing is
  // listed.
  const u32 playId = audio->Play(_id, -2, -2, -2, -2, -2);
  if (playId == 0) return;
  // Only for the -1 repeat case is the length read from the playing instance rather than from the
  // id.
  if (length == -1.0) {
    length = audio->GetLength(playId);
    VQ_ASSERT_TEXT(length != -1.0, "len != -1.0");
  }
  if (length <= kShortestLengthMs) return;
  // This can only be true when the length came from the instance. For example, length 500 and late
  // 800 stop the sound that was just started.
  if (double(_lateMs) > length) {
    audio->Stop(playId, 0);
    return;
  }
  // A sound shorter than a millisecond has nowhere to be placed.
  const s64 whole = s64(length);
  // The lateness wraps by the whole length. With length 1500.7 ms and late 3200, whole is 1500,
  // the offset is 200 and the position is set to 0.2 s. An offset of 0 leaves the position alone.
  const s64 offset = whole > 0 ? _lateMs % whole : 0;
  if (offset != 0) audio->SetPosition(playId, float(offset) / kMsPerSecond);
  Registry().push_back({_owner, playId});
  // Each start also prunes the owner's ended sounds, so the list does not keep growing with them.
  DropFinished(_owner);
}

void DropFinished(const CClipObject* _owner) {
  if (!Owns(_owner)) return;
  core::CAudioManager* audio = core::CAudioManager::Instance();
  // IsSound returning false means the audio manager no longer knows the play id, so the entry is
  // removed.
  ForEach(_owner, [&](u32 _playId) { return !audio->IsSound(_playId); });
}

void Pause(const CClipObject* _owner, bool _pause) {
  if (!Owns(_owner)) return;
  core::CAudioManager* audio = core::CAudioManager::Instance();
  ForEach(_owner, [&](u32 _playId) {
    audio->Pause(_playId, _pause);
    return false;
  });
}

void Mute(const CClipObject* _owner, bool _mute) {
  if (!Owns(_owner)) return;
  core::CAudioManager* audio = core::CAudioManager::Instance();
  ForEach(_owner, [&](u32 _playId) {
    // Unmuting sets each sound's GetMaxVolume, not the volume it had before it was muted.
    audio->SetVolume(_playId, _mute ? 0.f : audio->GetMaxVolume(_playId), 0, 0);
    return false;
  });
}

void StopAll(const CClipObject* _owner) {
  if (!Owns(_owner)) return;
  // Ended entries are dropped first, so Stop is sent only to ids the audio manager still has.
  // Every remaining entry is then stopped and removed.
  DropFinished(_owner);
  core::CAudioManager* audio = core::CAudioManager::Instance();
  ForEach(_owner, [&](u32 _playId) {
    audio->Stop(_playId, 0);
    return true;
  });
}

// Counts without pruning, so ended sounds that have not yet been dropped are included.
u32 Count(const CClipObject* _owner) {
  u32 count = 0;
  for (const Entry& entry : Registry()) count += entry.owner == _owner ? 1 : 0;
  return count;
}

}  // namespace vq::misc::anim::sounds
