// One decoded frame of a clip: width x height 0xAARRGGBB words (alpha 0xFF), rows top down
// with no padding, and the time from which it is shown.
#pragma once
#include <vector>

#include "vq/misc/Types.h"

namespace vq::graphics::video {

class CVideoFrame {
 public:
  const u32* GetBuffer() const { return m_Pixels.data(); }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  // Seconds on the clip's clock.
  double GetTime() const { return m_Time; }
  // 0 for the first frame of the stream.
  s64 GetFrameNumber() const { return m_Number; }

 private:
  friend class CVideoClip;

  std::vector<u32> m_Pixels;
  int m_Width = 0;
  int m_Height = 0;
  double m_Time = 0;
  s64 m_Number = 0;
};

}  // namespace vq::graphics::video
