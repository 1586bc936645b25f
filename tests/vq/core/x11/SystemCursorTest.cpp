// The engine cursor's system cursors on a real X server: each type makes SDL show the
// matching system cursor (a screen grab does not contain the pointer, so SDL is asked), and
// custom cursors hide it, and a cursor asked for again unchanged (as every frame does) sends
// nothing to the X server. Skipped without a display; CTest runs it under Xvfb.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/gui/Cursor.h"
// Last: the X headers define macros (None, Bool, Status) that other headers use as names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

bool HasXDisplay() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  return std::getenv("DISPLAY") && (!driver || std::string(driver) == "x11");
}

}  // namespace

TEST(SystemCursor, EachTypeShowsItsSystemCursorAndCustomCursorsHideIt) {
  if (!HasXDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
  using vq::gui::CCursor;
  {
    vq::core::CStandaloneApplicationWindows adapter(false);
    CCursor cursor;
    cursor.SetSystemIntegration(&adapter);
    SDL_Cursor* shown[CCursor::CursorTypes] = {};
    for (int type = 0; type < CCursor::CursorTypes; ++type) {
      cursor.SetCursor(type);
      cursor.Update();
      shown[type] = SDL_GetCursor();
      EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE) << type;
    }
    const std::set<SDL_Cursor*> systemCursors(shown, shown + CCursor::CursorCustom);
    EXPECT_EQ(systemCursors.size(), 4u) << "pointer, hand, text beam and hourglass differ";
    EXPECT_EQ(systemCursors.count(nullptr), 0u);
    EXPECT_EQ(shown[CCursor::CursorCustom], shown[CCursor::CursorPointer]);
    EXPECT_EQ(shown[CCursor::CursorNone], shown[CCursor::CursorPointer]);
    cursor.SetCursor(CCursor::CursorHand);
    cursor.Update();
    EXPECT_EQ(SDL_GetCursor(), shown[CCursor::CursorHand]) << "made once, shown again";

    cursor.EnableCustomCursors(true);
    cursor.Update();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  }
  // The adapter made the cursors without a window; SDL frees them with its video.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SystemCursor, AnUnchangedCursorSendsNothingToTheXServer) {
  if (!HasXDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
  using vq::gui::CCursor;
  {
    vq::core::CStandaloneApplicationWindows adapter(false);
    CCursor cursor;
    cursor.SetSystemIntegration(&adapter);
    // SDL sets a cursor on its windows: without one it would send nothing anyway.
    SDL_Window* window = SDL_CreateWindow("cursor", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
    Display* display = info.info.x11.display;

    cursor.SetCursor(CCursor::CursorHand);
    const unsigned long beforeChange = XNextRequest(display);
    cursor.Update();
    EXPECT_GT(XNextRequest(display), beforeChange) << "a new cursor is sent";
    const unsigned long afterChange = XNextRequest(display);
    for (int frame = 0; frame < 3; ++frame) cursor.Update();
    EXPECT_EQ(XNextRequest(display), afterChange);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_DestroyWindow(window);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
