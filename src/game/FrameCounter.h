// The frame counter drawn over the picture in debug settings: how many frames were drawn in
// the last stretch of more than a second, in the top-left corner of the logical screen.
#pragma once
#include <string>

#include "vq/core/TimerWrapper.h"
#include "vq/misc/Types.h"

namespace vq::core {
class CSettingsGroup;
}  // namespace vq::core
namespace vq::graphics {
class CFont;
class CRenderer;
}  // namespace vq::graphics

namespace k47 {

class CFrameCounter {
 public:
  static constexpr const char16_t* kDefaultFont = u"white_font_16";
  // The shown value changes once this much time has passed since the last change.
  static constexpr float kLatchMs = 1000;

  // From game.xml's "settings": "show_fps", and the font "show_fps_font" only when shown
  // (an empty name keeps the one before).
  void Configure(const vq::core::CSettingsGroup& _settings);
  bool IsShown() const { return m_Shown; }
  const std::u16string& GetFontName() const { return m_FontName; }

  // One drawn frame: counted, and the value drawn in opaque white at (0, 0). Until the font
  // is declared nothing is counted or drawn; it is looked for again at the next frame.
  void Draw(vq::graphics::CRenderer& _renderer);
  vq::u32 GetValue() const { return m_Value; }

 private:
  bool m_Shown = false;
  std::u16string m_FontName = kDefaultFont;
  vq::graphics::CFont* m_Font = nullptr;
  vq::u32 m_Frames = 0;
  vq::u32 m_Value = 0;
  // A timer of the root group, made at the first counted frame.
  vq::core::CTimerWrapper m_Timer;
  float m_LatchTime = 0;
};

}  // namespace k47
