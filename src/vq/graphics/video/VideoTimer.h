// A video clip's clock in seconds: the kit advances it by the time that passed, and a clip's
// frames become ready as it passes them. The clock stops at the clip's duration. Another
// clock (a clip's sound) can take its place by deriving from it.
#pragma once

namespace vq::graphics::video {

class CVideoTimer {
 public:
  // _duration in seconds; 0 means not known, and the clock is then not capped.
  explicit CVideoTimer(double _duration = 0) : m_Duration(_duration) {}
  virtual ~CVideoTimer() = default;

  virtual double GetTime() const { return m_Time; }
  virtual void Update(double _seconds);
  virtual void Pause() { m_Paused = true; }
  virtual void Play() { m_Paused = false; }
  virtual bool IsPaused() const { return m_Paused; }
  virtual void Seek(double _seconds);

  double GetDuration() const { return m_Duration; }

 protected:
  double Capped(double _seconds) const;

  double m_Time = 0;
  double m_Duration;
  bool m_Paused = false;
};

}  // namespace vq::graphics::video
