/*
 * Checks that the SDL event translator turns SDL keyboard, text, mouse and window events into
 * Windows-style messages, with wParam and lParam packed the Windows way. The helpers build
 * zero-initialised SDL_Event values that set only the fields a case needs. Translate collects what
 * one event yields into a fresh vector. Each test reuses one translator, so whatever it keeps
 * between events (the window's place, the last pointer position) carries from call to call, and
 * the order of events matters. One test starts the real video subsystem to make a hidden window.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vq/core/WindowMessages.h"
#include "vq/core/sdl/SdlEventTranslator.h"

using namespace vq::core::win;
using vq::u32;
using vq::core::sdl::CSdlEventTranslator;
using vq::core::sdl::TranslatedMessage;

namespace {

// Sets both the union's type and key.type so the translator sees a consistent keyboard event; a
// repeat of 1 marks an auto-repeated press.
SDL_Event Key(Uint32 _type, SDL_Keycode _sym, Uint16 _mod, Uint8 _repeat = 0) {
  SDL_Event e{};
  e.type = _type;
  e.key.type = _type;
  e.key.keysym.sym = _sym;
  e.key.keysym.mod = _mod;
  e.key.repeat = _repeat;
  return e;
}

SDL_Event Button(Uint32 _type, Uint8 _button, Uint8 _clicks, int _x, int _y) {
  SDL_Event e{};
  e.type = _type;
  e.button.type = _type;
  e.button.button = _button;
  e.button.clicks = _clicks;
  e.button.x = _x;
  e.button.y = _y;
  return e;
}

SDL_Event Window(Uint8 _event, int _d1 = 0, int _d2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = _event;
  e.window.data1 = _d1;
  e.window.data2 = _d2;
  return e;
}

// The vector starts empty on each call, so the result holds only the messages this one event
// produced.
std::vector<TranslatedMessage> Translate(CSdlEventTranslator& _t, const SDL_Event& _e) {
  std::vector<TranslatedMessage> out;
  _t.Translate(_e, out);
  return out;
}

}  // namespace

TEST(SdlEventTranslator, KeysBecomeKeyOrSystemKeyMessages) {
  CSdlEventTranslator t;
  struct Case {
    SDL_Event event;
    u32 message;
    u32 vk;
  } cases[] = {
      {Key(SDL_KEYDOWN, SDLK_a, KMOD_NONE), WM_KEYDOWN, 'A'},
      {Key(SDL_KEYUP, SDLK_a, KMOD_NONE), WM_KEYUP, 'A'},
      {Key(SDL_KEYDOWN, SDLK_F4, KMOD_LALT), WM_SYSKEYDOWN, VK_F1 + 3},
      {Key(SDL_KEYUP, SDLK_F4, KMOD_LALT), WM_SYSKEYUP, VK_F1 + 3},
      // Alt+Ctrl+P arrives as a plain key message, which the replay toggle relies on.
      {Key(SDL_KEYDOWN, SDLK_p, KMOD_LALT | KMOD_LCTRL), WM_KEYDOWN, 'P'},
      {Key(SDL_KEYDOWN, SDLK_PAGEUP, KMOD_NONE), WM_KEYDOWN, VK_PRIOR},
      {Key(SDL_KEYDOWN, SDLK_KP_1, KMOD_NONE), WM_KEYDOWN, 97},
      {Key(SDL_KEYDOWN, SDLK_SLASH, KMOD_NONE), WM_KEYDOWN, VK_OEM_2},
  };
  // Only the first message is checked, since some keys are followed by a WM_CHAR as a second
  // message.
  for (const auto& c : cases) {
    const auto out = Translate(t, c.event);
    // ASSERT rather than EXPECT, so out[0] is never read when a key yields nothing.
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].message, c.message);
    EXPECT_EQ(out[0].wParam, c.vk);
  }
  // A key with no virtual-key equivalent yields no message at all.
  EXPECT_TRUE(Translate(t, Key(SDL_KEYDOWN, SDLK_VOLUMEUP, KMOD_NONE)).empty());
}

// Bits 30 and 31 of a key lParam are the previous state and the transition: a fresh press gives 0,
// a repeat sets bit 30 (1), and a release sets both (3).
TEST(SdlEventTranslator, KeyLParamCarriesRepeatAndTransitionBits) {
  CSdlEventTranslator t;
  EXPECT_EQ(Translate(t, Key(SDL_KEYDOWN, SDLK_b, KMOD_NONE))[0].lParam >> 30, 0u);
  EXPECT_EQ(Translate(t, Key(SDL_KEYDOWN, SDLK_b, KMOD_NONE, 1))[0].lParam >> 30, 1u);
  EXPECT_EQ(Translate(t, Key(SDL_KEYUP, SDLK_b, KMOD_NONE))[0].lParam >> 30, 3u);
}

// Backspace and Ctrl+letter bring a WM_CHAR control code after the key message: backspace gives 8,
// and Ctrl+C gives 3, the letter's place in the alphabet.
TEST(SdlEventTranslator, ControlCharactersFollowTheirKeys) {
  CSdlEventTranslator t;
  const auto back = Translate(t, Key(SDL_KEYDOWN, SDLK_BACKSPACE, KMOD_NONE));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[1].message, WM_CHAR);
  EXPECT_EQ(back[1].wParam, 8u);
  const auto ctrlC = Translate(t, Key(SDL_KEYDOWN, SDLK_c, KMOD_LCTRL));
  ASSERT_EQ(ctrlC.size(), 2u);
  EXPECT_EQ(ctrlC[1].wParam, 3u);
  EXPECT_EQ(Translate(t, Key(SDL_KEYDOWN, SDLK_c, KMOD_NONE)).size(), 1u) << "letters come as text input";
}

// The three characters give four WM_CHAR messages, because the last one lies outside the 16-bit
// range and is sent as a surrogate pair.
TEST(SdlEventTranslator, TextArrivesAsUtf16CharacterMessages) {
  CSdlEventTranslator t;
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "a\xD0\x96\xF0\x9F\x98\x80");  // a, Ж, 😀
  const auto out = Translate(t, e);
  ASSERT_EQ(out.size(), 4u);
  const u32 expected[] = {u'a', 0x0416, 0xD83D, 0xDE00};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].message, WM_CHAR);
    EXPECT_EQ(out[i].wParam, expected[i]);
  }
}

// A press with clicks set to 2 becomes a double-click message, while its release stays a plain
// button-up; every message packs the window coordinates (30, 40).
TEST(SdlEventTranslator, SecondPressOfADoubleClickIsADoubleClickMessage) {
  CSdlEventTranslator t;
  const u32 sequence[][2] = {{SDL_MOUSEBUTTONDOWN, 1}, {SDL_MOUSEBUTTONUP, 1},
                             {SDL_MOUSEBUTTONDOWN, 2}, {SDL_MOUSEBUTTONUP, 2}};
  const u32 expected[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
  for (int i = 0; i < 4; ++i) {
    const auto out = Translate(t, Button(sequence[i][0], SDL_BUTTON_LEFT,
                                   static_cast<Uint8>(sequence[i][1]), 30, 40));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, expected[i]);
    EXPECT_EQ(out[0].lParam, MakeLParam(30, 40));
  }
  const auto right = Translate(t, Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1, 2));
  EXPECT_EQ(right[0].message, WM_RBUTTONDOWN);
  // wParam carries the MK_ flags of the buttons held, which already include the button that this
  // press just put down.
  EXPECT_EQ(right[0].wParam & MK_RBUTTON, MK_RBUTTON) << "button state includes the pressed button";
}

TEST(SdlEventTranslator, WheelReportsNotchesAndScreenCoordinates) {
  CSdlEventTranslator t;
  // The translator remembers the window's place, (100, 50), from this move and adds it later to
  // get screen coordinates.
  Translate(t, Window(SDL_WINDOWEVENT_MOVED, 100, 50));
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.x = 10;
  move.motion.y = 20;
  // A mouse motion yields WM_SETCURSOR before WM_MOUSEMOVE, and its window-relative position is
  // kept for the wheel, whose event carries none.
  const auto moved = Translate(t, move);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].message, WM_SETCURSOR);
  EXPECT_EQ(moved[1].message, WM_MOUSEMOVE);
  EXPECT_EQ(moved[1].lParam, MakeLParam(10, 20));

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -1;
  const auto out = Translate(t, wheel);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].message, WM_MOUSEWHEEL);
  // The high word holds a signed delta, so it is cast to s16; y of -1 is one notch down,
  // -WHEEL_DELTA.
  EXPECT_EQ(static_cast<vq::s16>(HighWord(out[0].wParam)), -WHEEL_DELTA);
  // Screen position is the pointer (10, 20) plus the window's place (100, 50), giving (110, 70).
  EXPECT_EQ(out[0].lParam, MakeLParam(110, 70));
}

// A window placed where it asked to be (no window manager moves it) never hears that it
// moved: the wheel's screen position must still count the window's real place, which is
// what the widget manager takes off again to find the pointer in the window.
TEST(SdlEventTranslator, TheWheelCountsThePlaceOfAWindowThatNeverMoved) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("wheel", 100, 50, 320, 200, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  // The test counts on the X server keeping the asked-for place, so the expected sum is known in
  // advance.
  ASSERT_EQ(x, 100);
  ASSERT_EQ(y, 50);

  CSdlEventTranslator t;
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  // No move event is given here, so the translator has only this window id to learn the window's
  // place.
  move.motion.windowID = SDL_GetWindowID(window);
  move.motion.x = 10;
  move.motion.y = 20;
  Translate(t, move);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = SDL_GetWindowID(window);
  wheel.wheel.y = 1;
  const auto out = Translate(t, wheel);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].lParam, MakeLParam(110, 70));

  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Focus gain and loss set WM_ACTIVATEAPP's wParam to 1 and 0, minimise and restore map to WM_SIZE
// kinds, and expose becomes WM_PAINT.
TEST(SdlEventTranslator, WindowEventsBecomeActivationSizeAndClose) {
  CSdlEventTranslator t;
  const struct {
    Uint8 event;
    u32 message;
    u32 wParam;
  } cases[] = {
      {SDL_WINDOWEVENT_FOCUS_GAINED, WM_ACTIVATEAPP, 1},
      {SDL_WINDOWEVENT_FOCUS_LOST, WM_ACTIVATEAPP, 0},
      {SDL_WINDOWEVENT_MINIMIZED, WM_SIZE, SIZE_MINIMIZED},
      {SDL_WINDOWEVENT_RESTORED, WM_SIZE, SIZE_RESTORED},
      {SDL_WINDOWEVENT_CLOSE, WM_CLOSE, 0},
      {SDL_WINDOWEVENT_EXPOSED, WM_PAINT, 0},
  };
  for (const auto& c : cases) {
    const auto out = Translate(t, Window(c.event));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, c.message);
    EXPECT_EQ(out[0].wParam, c.wParam);
  }
}
