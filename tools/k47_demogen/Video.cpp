#include "Video.h"

// The video tests' encoder (libtheora's own, written for them): the demo's clip is made the
// same way, so the player meets nothing the tests have not.
#include "vq/graphics/video/TheoraFixtures.h"

namespace k47demogen {
namespace {

// Studio-range BT.601, which the player's conversion undoes.
k47test::Yuv ToYuv(Argb _colour) {
  const double r = (_colour >> 16) & 0xFF, g = (_colour >> 8) & 0xFF, b = _colour & 0xFF;
  auto clamp = [](double _v) { return (unsigned char)(_v < 0 ? 0 : _v > 255 ? 255 : _v + 0.5); };
  return {clamp(16 + 0.257 * r + 0.504 * g + 0.098 * b), clamp(128 - 0.148 * r - 0.291 * g + 0.439 * b),
          clamp(128 + 0.439 * r - 0.368 * g - 0.071 * b)};
}

}  // namespace

std::string EncodeVideo(const VideoItem& _video) {
  k47test::TheoraClipSpec spec;
  spec.width = _video.size.width;
  spec.height = _video.size.height;
  spec.frames = _video.frames;
  spec.fpsNumerator = _video.fps;
  const k47test::Yuv back = ToYuv(_video.back), band = ToYuv(_video.band);
  const int bandWidth = std::max(1, _video.size.width / 8);
  const int frames = _video.frames, width = _video.size.width;
  spec.pixel = [=](int _frame, int _x, int) {
    const int left = frames > 1 ? (width - bandWidth) * _frame / (frames - 1) : 0;
    return _x >= left && _x < left + bandWidth ? band : back;
  };
  return k47test::EncodeTheora(spec);
}

}  // namespace k47demogen
