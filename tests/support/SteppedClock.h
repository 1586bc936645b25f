// Game time stepped by hand: while a CSteppedClock lives, the process-wide time manager (and
// through it every timer of the engine: widgets, effects, animated images, clips, particles,
// video) and the audio manager's tick count read its clock instead of the system's.
#pragma once

namespace k47test {

class CSteppedClock {
 public:
  CSteppedClock();
  ~CSteppedClock();
  CSteppedClock(const CSteppedClock&) = delete;
  CSteppedClock& operator=(const CSteppedClock&) = delete;

  // Moves the clock on without ticking the time manager.
  void Advance(double _ms);
  // One frame: moves the clock on by _ms and ticks the time manager once (which caps a frame's
  // step at 100 ms, as in the game).
  void Frame(double _ms);
  // Frames of at most _step ms each until _ms have passed.
  void Frames(double _ms, double _step = 20.0);
  // The clock's milliseconds.
  double Now() const;
};

}  // namespace k47test
