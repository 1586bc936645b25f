// The debug frame counter on the stepped clock: what it counts, when the shown value changes,
// and what it draws.
#include <gtest/gtest.h>

#include "game/FrameCounter.h"
#include "support/RecordingRenderer.h"
#include "support/Sans12Font.h"
#include "support/SteppedClock.h"
#include "support/TestTextures.h"
#include "vq/core/Settings.h"

namespace {

using namespace k47test;

// The counter's vertices of one frame.
std::vector<vq::graphics::ScreenVertex> DrawFrame(CRecordingRenderer& _recording, CSteppedClock& _clock,
                                                  k47::CFrameCounter& _counter) {
  // Clearing first leaves only this frame's draws in the returned vertices, and each call moves
  // the stepped clock 20 ms on, so frame n falls (n - 1) * 20 ms after frame 1.
  _recording.ClearDraws();
  _clock.Frame(20);
  _counter.Draw(_recording.Renderer());
  return _recording.Vertices();
}

}  // namespace

TEST(FrameCounter, ShowsTheFramesOfMoreThanASecondInWhiteAtTheTopLeft) {
  CSteppedClock clock;
  CRecordingRenderer recording;
  CTestTexturesUse textures;
  ASSERT_NE(Sans12Font(), nullptr);
  vq::core::CSettingsGroup settings;
  settings.AddValue("show_fps", "true");
  settings.AddValue("show_fps_font", Sans12FontId);
  k47::CFrameCounter counter;
  counter.Configure(settings);

  std::vector<vq::graphics::ScreenVertex> zero;
  // Frame 51 comes 50 * 20 = 1000 ms after frame 1, which is exactly a second, so nothing is
  // latched and the value stays 0. The last of these draws is kept as the one-glyph "0".
  for (int frame = 1; frame <= 51; ++frame) zero = DrawFrame(recording, clock, counter);
  EXPECT_EQ(counter.GetValue(), 0u) << "1000 ms since the first frame is not more than a second";
  // Frame 52, at 1020 ms, passes the second, so all 52 frames drawn so far are latched.
  const std::vector<vq::graphics::ScreenVertex> latched = DrawFrame(recording, clock, counter);
  EXPECT_EQ(counter.GetValue(), 52u);

  ASSERT_FALSE(zero.empty());
  EXPECT_EQ(latched.size(), 2 * zero.size()) << "\"52\" has twice the glyphs of \"0\"";
  for (const vq::graphics::ScreenVertex& v : latched) {
    EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
    // Two glyphs from the screen's corner (a glyph may reach a pixel left of its place).
    EXPECT_GE(v.x, -2.0f);
    // The upper bounds keep both glyphs close to the screen's top-left corner.
    EXPECT_LT(v.x, 30.0f);
    EXPECT_GE(v.y, -2.0f);
    EXPECT_LT(v.y, 20.0f);
  }
  // The latch came at 1020 ms, and 50 more frames reach 2020 ms, exactly a second later, so the
  // value holds. The next frame, at 2040 ms, latches the 51 frames (53 to 103) drawn since.
  for (int frame = 1; frame <= 50; ++frame) DrawFrame(recording, clock, counter);
  EXPECT_EQ(counter.GetValue(), 52u) << "held until the next second has passed";
  DrawFrame(recording, clock, counter);
  EXPECT_EQ(counter.GetValue(), 51u);
}

TEST(FrameCounter, AnUndeclaredFontLeavesItUndrawnAndUncounted) {
  CSteppedClock clock;
  CRecordingRenderer recording;
  vq::core::CSettingsGroup settings;
  settings.AddValue("show_fps", "true");
  settings.AddValue("show_fps_font", "no_such_font");
  k47::CFrameCounter counter;
  counter.Configure(settings);
  // Over 60 frames, which is 1180 ms and past a second, nothing is drawn and the value is never
  // latched.
  for (int frame = 1; frame <= 60; ++frame) EXPECT_TRUE(DrawFrame(recording, clock, counter).empty());
  EXPECT_EQ(counter.GetValue(), 0u);
}

TEST(FrameCounter, TheFontIsReadOnlyWhenShownAndAnEmptyNameKeepsTheDefault) {
  const struct {
    const char* show;
    const char* font;  // null: no such attribute
    bool shown;
    const char16_t* fontName;
  } cases[] = {{"true", "big", true, u"big"},
               {"true", "", true, u"white_font_16"},
               {"true", nullptr, true, u"white_font_16"},
               {"false", "big", false, u"white_font_16"},
               {"yes", "big", false, u"white_font_16"}};
  // Only the exact text "true" shows the counter, so "yes" does not. The font is read only then,
  // and an empty or absent attribute keeps "white_font_16".
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.show) + " " + (c.font ? c.font : "(none)"));
    vq::core::CSettingsGroup settings;
    settings.AddValue("show_fps", c.show);
    if (c.font) settings.AddValue("show_fps_font", c.font);
    k47::CFrameCounter counter;
    counter.Configure(settings);
    EXPECT_EQ(counter.IsShown(), c.shown);
    // The name is kept and compared as a UTF-16 string.
    EXPECT_EQ(counter.GetFontName(), c.fontName);
  }
}
