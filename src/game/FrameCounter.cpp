/*
 * Counts drawn frames and, once more than kLatchMs has passed since the last latch, shows that
 * count as the new value. Configure only sets whether the counter is shown and which font it
 * names.
 */
#include "game/FrameCounter.h"

#include "vq/core/Settings.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/Color.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/Format.h"
#include "vq/misc/Unicode.h"

namespace k47 {

namespace {

constexpr vq::u32 kOpaqueWhite = 0xFFFFFFFFu;
// Text drawn from the point given, not around it.
constexpr int kNoAlignment = -1;

}  // namespace

void CFrameCounter::Configure(const vq::core::CSettingsGroup& _settings) {
  m_Shown = _settings.GetBool("show_fps");
  if (!m_Shown) return;
  const std::u16string font = _settings.GetWString("show_fps_font");
  if (!font.empty()) m_FontName = font;
}

void CFrameCounter::Draw(vq::graphics::CRenderer& _renderer) {
  if (!m_Font) m_Font = vq::core::CFontManager::Instance()->GetItem(vq::misc::UnicodeToAnsi(m_FontName).c_str());
  if (!m_Font) return;
  ++m_Frames;
  if (!m_Timer) {
    m_Timer.Reset(vq::core::CTimeManager::Instance()->AttachTimer(nullptr));
    m_LatchTime = float(m_Timer->GetTime());
  }
  const float now = float(m_Timer->GetTime());
  // The test is strictly greater than 1000 ms. Latched at 0 ms, a frame at 1001 ms with 52 frames
  // counted (this one included) makes the value 52. The value stays 0 until the first latch.
  if (now - m_LatchTime > kLatchMs) {
    m_Value = m_Frames;
    m_Frames = 0;
    m_LatchTime = now;
  }
  _renderer.RenderString(m_Font, vq::misc::FormatW(u"%d", m_Value), 0, 0, kNoAlignment, kNoAlignment, 1.0f,
                         vq::graphics::Color(kOpaqueWhite), vq::graphics::Color(vq::u32(0)));
}

}  // namespace k47
