// The sounds that clip objects started at their key points: one process-wide list of
// (object, play id) pairs, so an object can pause, mute and stop what it started. The audio
// manager is reached only when an object has sounds listed.
#pragma once
#include "vq/misc/Types.h"

namespace vq::misc::anim {
class CClipObject;
}

namespace vq::misc::anim::sounds {

// Starts a declared sound as if it had started _lateMs ago: not at all when it would be over
// (unless it repeats for ever), else that far into it.
void StartLate(const CClipObject* _owner, const char* _id, s64 _lateMs);
// Forgets the owner's sounds that the audio manager no longer plays.
void DropFinished(const CClipObject* _owner);
void Pause(const CClipObject* _owner, bool _pause);
// Volume 0, or back to each sound's own maximum.
void Mute(const CClipObject* _owner, bool _mute);
void StopAll(const CClipObject* _owner);
// How many sounds the owner has listed.
u32 Count(const CClipObject* _owner);

}  // namespace vq::misc::anim::sounds
