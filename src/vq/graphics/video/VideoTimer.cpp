/*
 * Keeps the clock within 0..duration, or 0 and up when the duration is 0; a paused clock ignores
 * Update, but Seek still moves it.
 */
#include "vq/graphics/video/VideoTimer.h"

namespace vq::graphics::video {

double CVideoTimer::Capped(double _seconds) const {
  if (_seconds < 0) return 0;
  return m_Duration > 0 && _seconds > m_Duration ? m_Duration : _seconds;
}

void CVideoTimer::Update(double _seconds) {
  if (!m_Paused) m_Time = Capped(m_Time + _seconds);
}

void CVideoTimer::Seek(double _seconds) { m_Time = Capped(_seconds); }

}  // namespace vq::graphics::video
