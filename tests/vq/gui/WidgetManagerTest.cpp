// The widget manager: window messages (with the numbers and packing the SDL adapter produces)
// become calls of the main window's handlers in GUI coordinates, mouse events in two passes;
// mouse capture is counted; the main window is swapped, dropped or skipped at the frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "WidgetTestSupport.h"
#include "support/RecordingRenderer.h"
#include "vq/core/KeyCodes.h"
#include "vq/core/WindowMessages.h"
#include "vq/gui/WidgetManager.h"

namespace {

using namespace k47test;
using namespace vq::core::win;
using vq::u32;
using vq::gui::CBaseWindow;
using vq::gui::CBaseWindowPtrT;
using vq::gui::CWidgetManager;
using vq::misc::Rect;

// A main window that logs each handler call with its pass.
class CLoggingWindow : public CBaseWindow {
 public:
  // The log is borrowed, not owned: every handler appends to it, so it must outlive the window.
  CLoggingWindow(const char* _id, EventLog* _log) : CBaseWindow(_id), m_Log(_log) {}
  // When set, a mouse-down in the hit pass (broadcast false) adds FlagDisabled to the window
  // itself, so a test can see whether the broadcast pass still reaches a disabled window.
  bool DisableInHitPass = false;

  // Key and char handlers pass their key data on to Log, so it appears as a " d" suffix when
  // non-zero; the mouse handlers have no key data.
  bool OnChar(char16_t _c, int _m, int _d, bool _b) override { return Log("char " + N(_c), _m, _b, _d); }
  bool OnKeyDown(int _k, int _m, int _d, bool _b) override { return Log("keydown " + N(_k), _m, _b, _d); }
  bool OnKeyUp(int _k, int _m, int _d, bool _b) override { return Log("keyup " + N(_k), _m, _b, _d); }
  bool OnMouseMove(const Vector<int>& _p, int _m, bool _b) override { return Log("move " + P(_p), _m, _b); }
  bool OnMouseDown(const Vector<int>& _p, MouseButtons _n, int _m, bool _b) override {
    // The flag is added before the line is logged, so the hit pass is still recorded; only what
    // the manager does afterwards can change.
    if (DisableInHitPass && !_b) AddFlags(FlagDisabled);
    return Log("down" + N(_n) + " " + P(_p), _m, _b);
  }
  bool OnMouseUp(const Vector<int>& _p, MouseButtons _n, int _m, bool _b) override {
    return Log("up" + N(_n) + " " + P(_p), _m, _b);
  }
  bool OnDoubleClick(const Vector<int>& _p, int _m, bool _b) override { return Log("double " + P(_p), _m, _b); }
  bool OnMouseWheel(const Vector<int>& _p, int _d, int _m, bool _b) override {
    return Log("wheel" + N(_d) + " " + P(_p), _m, _b);
  }
  // Opening and closing are logged as the window id followed by "open" or "close", which is how
  // the tests see the manager swap main windows at a frame.
  void OnOpen() override { m_Log->push_back(std::string(GetId().c_str()) + " open"); }
  // Logs the close and returns true; the swap test expects this line before the new window's
  // "open".
  bool OnClose() override {
    m_Log->push_back(std::string(GetId().c_str()) + " close");
    return true;
  }

 private:
  static std::string N(int _n) { return std::to_string(_n); }
  static std::string P(const Vector<int>& _p) { return CProbeWidget::Text(_p); }
  // Builds one line per call: the event text, then " bc" for the broadcast pass, " m" plus the
  // modifiers when non-zero and " d" plus the key data when non-zero. For example, a Shift move in
  // the broadcast pass gives "move 400,400 bc m1". Every handler returns false from here.
  bool Log(const std::string& _what, int _modifiers, bool _broadcast, int _keyData = 0) {
    std::string line = _what + (_broadcast ? " bc" : "");
    if (_modifiers) line += " m" + N(_modifiers);
    if (_keyData) line += " d" + N(_keyData);
    m_Log->push_back(line);
    return false;
  }
  EventLog* m_Log;
};

class WidgetManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The manager reads held modifiers from SDL's key state (see the modifier test), so the state
    // is cleared before and after each test to keep one test's keys out of another's logged " m"
    // suffix.
    SDL_SetModState(KMOD_NONE);
    // The logical screen shown at half size, 100 pixels from the left, 50 from the top.
    m_Manager.SetScreenTransform(Rect<float>(100, 50, 512, 384), Vector<float>(0.5f, 0.5f));
    // The main window only becomes current at the next Update, which also logs "main open"; the
    // log is then cleared so each test starts empty.
    m_Manager.SetMainWindow(m_Main);
    m_Manager.Update();
    m_Log.clear();
  }
  void TearDown() override { SDL_SetModState(KMOD_NONE); }
  // Feeds one raw window message straight to the manager, with the first argument left null;
  // positions are packed into lParam with MakeLParam.
  void Send(u32 _message, u32 _wParam, u32 _lParam) { m_Manager.ProcessMessage(nullptr, _message, _wParam, _lParam); }

  // Members are destroyed in reverse order, so the manager goes first, then the main window, and
  // the log they both point into goes last.
  EventLog m_Log;
  // The fixture keeps its own reference to the main window, so once the manager lets it go the
  // count drops to 1 rather than 0.
  boost::intrusive_ptr<CLoggingWindow> m_Main{new CLoggingWindow("main", &m_Log)};
  CWidgetManager m_Manager;
};

TEST_F(WidgetManagerTest, EachWindowMessageBecomesItsHandlerCallInGuiCoordinates) {
  struct Case {
    u32 message, wParam, lParam;
    EventLog calls;
    int capture;
  };
  const u32 at = MakeLParam(300, 250);  // GUI (400, 400)
  // 0x001E0001 is 1966081 in decimal, the number the window logs after " d"; key data reaches the
  // handlers unchanged.
  const u32 keyData = 0x001E0001;
  // Mouse messages reach the window twice, the second time as broadcast. Left is button 0, right 1
  // and middle 2, and only a left double click becomes OnDoubleClick; right and middle double
  // clicks arrive as presses. Wheel messages carry the modifiers in the low word of wParam and the
  // delta in the high word, divided by 120 toward zero: 60 gives 0, 200 gives 1 and -240 gives -2.
  // Key messages go out once, with VK_LEFT logged as key code 10000 and 'A' as 65. WM_CHAR keeps
  // only the low 16 bits of wParam, and WM_PAINT calls nothing.
  const Case cases[] = {
      {WM_MOUSEMOVE, MK_SHIFT, at, {"move 400,400 m1", "move 400,400 bc m1"}, 0},
      {WM_LBUTTONDOWN, MK_CONTROL, at, {"down0 400,400 m2", "down0 400,400 bc m2"}, 1},
      {WM_LBUTTONUP, 0, at, {"up0 400,400", "up0 400,400 bc"}, 0},
      {WM_LBUTTONDBLCLK, 0, at, {"double 400,400", "double 400,400 bc"}, 1},
      {WM_RBUTTONDOWN, 0, at, {"down1 400,400", "down1 400,400 bc"}, 1},
      {WM_RBUTTONUP, 0, at, {"up1 400,400", "up1 400,400 bc"}, 0},
      {WM_RBUTTONDBLCLK, 0, at, {"down1 400,400", "down1 400,400 bc"}, 1},
      {WM_MBUTTONDOWN, 0, at, {"down2 400,400", "down2 400,400 bc"}, 1},
      {WM_MBUTTONUP, 0, at, {"up2 400,400", "up2 400,400 bc"}, 0},
      {WM_MBUTTONDBLCLK, 0, at, {"down2 400,400", "down2 400,400 bc"}, 1},
      {WM_MOUSEWHEEL, MakeLParam(MK_SHIFT, 120), at, {"wheel1 400,400 m1", "wheel1 400,400 bc m1"}, 0},
      {WM_MOUSEWHEEL, MakeLParam(0, 60), at, {"wheel0 400,400", "wheel0 400,400 bc"}, 0},
      {WM_MOUSEWHEEL, MakeLParam(0, -240), at, {"wheel-2 400,400", "wheel-2 400,400 bc"}, 0},
      {WM_MOUSEWHEEL, MakeLParam(0, 200), at, {"wheel1 400,400", "wheel1 400,400 bc"}, 0},
      {WM_MOUSEWHEEL, MakeLParam(0, 360), at, {"wheel3 400,400", "wheel3 400,400 bc"}, 0},
      {WM_KEYDOWN, VK_LEFT, keyData, {"keydown 10000 d1966081"}, 0},
      {WM_SYSKEYDOWN, 'A', keyData, {"keydown 65 d1966081"}, 0},
      {WM_KEYUP, VK_RETURN, keyData, {"keyup " + std::to_string(vq::core::VirtualKeyToKeyCode(VK_RETURN)) +
                                         " d1966081"},
       0},
      {WM_SYSKEYUP, 'Z', 0, {"keyup 90"}, 0},
      {WM_CHAR, 0x10000 | 'z', keyData, {"char 122 d1966081"}, 0},
      {WM_PAINT, 0, at, {}, 0},
  };
  for (const Case& c : cases) {
    // Presses and double clicks leave a capture of 1; releasing it here means each case's expected
    // count starts from zero.
    m_Manager.ReleaseMouseCapture();
    m_Log.clear();
    Send(c.message, c.wParam, c.lParam);
    EXPECT_EQ(m_Log, c.calls) << std::hex << "message 0x" << c.message;
    EXPECT_EQ(m_Manager.GetCaptureCount(), c.capture) << std::hex << "message 0x" << c.message;
  }
}

TEST_F(WidgetManagerTest, MovesOverTheBarsReachTheNearestEdgeOfTheLogicalScreen) {
  // (20, 1000) maps to (-160, 1900) and (700, 10) maps to (1200, -80). A move outside the logical
  // screen is clamped to its nearest edge, 0 to 1024 across and 0 to 768 down.
  Send(WM_MOUSEMOVE, 0, MakeLParam(20, 1000));
  Send(WM_MOUSEMOVE, 0, MakeLParam(700, 10));
  EXPECT_EQ(m_Log, (EventLog{"move 0,768", "move 0,768 bc", "move 1024,0", "move 1024,0 bc"}));
}

TEST_F(WidgetManagerTest, CaptureIsHeldWhileAnyButtonIsDownAndNeverCountsBelowZero) {
  struct Step {
    u32 message;
    int capture;
  };
  // Each press or double click adds one to the count and each release takes one away, stopping at
  // zero, so the stray middle release leaves 0.
  const Step steps[] = {
      {WM_LBUTTONDOWN, 1}, {WM_RBUTTONDOWN, 2}, {WM_LBUTTONUP, 1}, {WM_RBUTTONUP, 0},
      {WM_MBUTTONUP, 0},  // a release whose press happened outside the window
      {WM_LBUTTONDOWN, 1}, {WM_LBUTTONUP, 0},
      // A right double click arrives as press, release, double click, release.
      {WM_RBUTTONDOWN, 1}, {WM_RBUTTONUP, 0}, {WM_RBUTTONDBLCLK, 1}, {WM_RBUTTONUP, 0},
      {WM_MBUTTONDOWN, 1}, {WM_MBUTTONUP, 0}, {WM_MBUTTONDBLCLK, 1}, {WM_MBUTTONUP, 0},
  };
  for (const Step& s : steps) {
    // The position does not matter here, so lParam is 0.
    Send(s.message, 0, 0);
    EXPECT_EQ(m_Manager.GetCaptureCount(), s.capture) << std::hex << "after 0x" << s.message;
  }
  m_Manager.CaptureMouse(true);
  m_Manager.ReleaseMouseCapture();
  EXPECT_EQ(m_Manager.GetCaptureCount(), 0);
}

TEST_F(WidgetManagerTest, ModifiersComeFromTheHeldKeysAndTheMessage) {
  SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_RALT));
  EXPECT_EQ(CWidgetManager::GetKeyboardState(), CBaseWidget::ShiftPressed | CBaseWidget::AltPressed);
  // For mouse messages Shift and Control come only from the MK_ bits, so the held Shift is dropped
  // and the held Alt is kept. With Control held and MK_SHIFT sent, the result is Shift alone.
  EXPECT_EQ(CWidgetManager::GetMessageModifiers(MK_CONTROL), CBaseWidget::ControlPressed | CBaseWidget::AltPressed)
      << "Shift of a mouse message comes from the message, Alt from the keyboard";
  SDL_SetModState(KMOD_LCTRL);
  EXPECT_EQ(CWidgetManager::GetKeyboardState(), CBaseWidget::ControlPressed);
  EXPECT_EQ(CWidgetManager::GetMessageModifiers(MK_SHIFT), CBaseWidget::ShiftPressed);
  // Key messages take their modifiers from the held keys, so Control alone is logged as m2.
  Send(WM_KEYDOWN, 'S', 0);
  EXPECT_EQ(m_Log, EventLog{"keydown 83 m2"});
}

TEST_F(WidgetManagerTest, PositionsWithoutAUsableTransformStayFinite) {
  struct Case {
    Rect<float> rect;
    Vector<float> scale;
    EventLog calls;
  };
  const Case cases[] = {
      // Before the renderer set its transform: moves clamp to (0, 0), clicks keep their place.
      {Rect<float>(), Vector<float>(1, 1), {"move 0,0", "move 0,0 bc", "down0 300,250", "down0 300,250 bc"}},
      // A scale of 0 leaves the positions unscaled.
      {Rect<float>(100, 50, 0, 0), Vector<float>(0, 0),
       {"move 0,0", "move 0,0 bc", "down0 200,200", "down0 200,200 bc"}},
  };
  for (const Case& c : cases) {
    m_Log.clear();
    // Each case replaces the fixture's transform. Clicks have the rectangle's corner subtracted,
    // as in (300-100, 250-50) = (200, 200), while moves are clamped into a logical screen of size
    // 0 and land on (0, 0).
    m_Manager.SetScreenTransform(c.rect, c.scale);
    Send(WM_MOUSEMOVE, 0, MakeLParam(300, 250));
    Send(WM_LBUTTONDOWN, 0, MakeLParam(300, 250));
    EXPECT_EQ(m_Log, c.calls);
  }
}

TEST_F(WidgetManagerTest, GuiPositionsAreInTheMainWindowsOwnCoordinates) {
  m_Main->SetOffset(10, 20);
  // (300, 250) maps to (400, 400) under the fixture's transform, and the main window's offset (10,
  // 20) is then subtracted.
  EXPECT_EQ(m_Manager.ScreenToGui({300, 250}), Vector<int>(390, 380));
  CWidgetManager empty;
  EXPECT_EQ(empty.ScreenToGui({300, 250}), Vector<int>(300, 250)) << "unchanged without a main window";
}

TEST_F(WidgetManagerTest, OnlyTheLastPendingMainWindowOpensAtTheNextFrame) {
  const boost::intrusive_ptr<CLoggingWindow> a(new CLoggingWindow("a", &m_Log));
  const boost::intrusive_ptr<CLoggingWindow> b(new CLoggingWindow("b", &m_Log));
  // Both calls only record a pending window. The second replaces the first, so a is never opened
  // or closed.
  m_Manager.SetMainWindow(a);
  m_Manager.SetMainWindow(b);
  EXPECT_EQ(m_Manager.GetMainWindow(), m_Main);
  // The swap happens here: the old main window is closed before the new one opens.
  m_Manager.Update();
  EXPECT_EQ(m_Manager.GetMainWindow(), b);
  EXPECT_EQ(m_Log, (EventLog{"main close", "b open"}));
  // Only the fixture's own reference is left.
  EXPECT_EQ(m_Main->GetRefCount(), 1u) << "the manager let the old window go";
  m_Manager.Clear();
  EXPECT_EQ(m_Manager.GetMainWindow(), nullptr);
  EXPECT_EQ(m_Log, (EventLog{"main close", "b open"})) << "clearing closes nothing";
}

TEST_F(WidgetManagerTest, DisabledMainWindowIsSkippedAndADeadOneDropped) {
  CRecordingRenderer frame;
  // A 10 by 10 probe with a non-zero fill draws one filled polygon per frame, which gives the
  // renderer exactly one draw to count.
  const auto probe = Probe("probe", 0, 0, 10, 10);
  probe->Fill = 0xFFFFFFFFu;
  m_Main->AddWidget(probe);

  m_Manager.Update();
  m_Manager.Draw(frame.Renderer());
  EXPECT_EQ(probe->Updates, 1);
  EXPECT_EQ(frame.Draws().size(), 1u);

  // From here on the disabled main window is neither updated nor drawn, and the mouse and key
  // messages below reach no handler.
  m_Main->AddFlags(CBaseWidget::FlagDisabled);
  frame.ClearDraws();
  m_Manager.Update();
  m_Manager.Draw(frame.Renderer());
  Send(WM_LBUTTONDOWN, 0, 0);
  Send(WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(probe->Updates, 1);
  EXPECT_TRUE(frame.Draws().empty());
  EXPECT_TRUE(m_Log.empty());

  // SetFlags replaces the whole flag word, so the window is now dead and no longer disabled; the
  // next Update drops it.
  m_Main->SetFlags(CBaseWidget::FlagDead);
  m_Manager.Update();
  EXPECT_EQ(m_Manager.GetMainWindow(), nullptr);
  EXPECT_TRUE(m_Log.empty()) << "a dead main window is dropped without OnClose";
  // With no main window left, these messages, the update and the draw have nothing to reach; they
  // carry no expectations and only have to run.
  Send(WM_LBUTTONDOWN, 0, 0);
  m_Manager.Update();
  m_Manager.Draw(frame.Renderer());
}

// What lies under a still pointer changes when a window opens or closes over it, or the main
// window is replaced: the frame routes a move again at the pointer's last place, once. Nothing
// is routed before the pointer first moved, nor at a frame where nothing changed.
TEST_F(WidgetManagerTest, AFrameRoutesAStillPointerAgainWhenTheWindowsOverItChanged) {
  // Every window logs into the same log, so a step's expected lines interleave opens, closes and
  // routed moves in the order they happen.
  const boost::intrusive_ptr<CLoggingWindow> dialog(new CLoggingWindow("dialog", &m_Log));
  const boost::intrusive_ptr<CLoggingWindow> next(new CLoggingWindow("next", &m_Log));
  const struct Step {
    const char* what;
    std::function<void()> act;
    EventLog calls;
  } steps[] = {
      {"a dialog opens before the pointer moved", [&] { m_Main->AddChildWindow(dialog); }, {"dialog open"}},
      {"the pointer moves", [&] { Send(WM_MOUSEMOVE, 0, MakeLParam(300, 250)); }, {"move 400,400", "move 400,400 bc"}},
      {"nothing changes", [] {}, {}},
      {"the dialog closes", [&] { m_Main->RemoveChildWindow(); }, {"dialog close", "move 400,400", "move 400,400 bc"}},
      {"nothing changes", [] {}, {}},
      {"the dialog opens again", [&] { m_Main->AddChildWindow(dialog); },
       {"dialog open", "move 400,400", "move 400,400 bc"}},
      {"another main window", [&] { m_Manager.SetMainWindow(next); },
       {"main close", "next open", "move 400,400", "move 400,400 bc"}},
      {"asked", [&] { m_Manager.RoutePointerAgain(); }, {"move 400,400", "move 400,400 bc"}},
  };
  // Each step acts and then runs one frame, and the expected log covers both. The step where the
  // pointer moves logs its pair only once, so the frame after a real move does not route it again.
  for (const Step& step : steps) {
    m_Log.clear();
    step.act();
    m_Manager.Update();
    EXPECT_EQ(m_Log, step.calls) << step.what;
  }
}

TEST_F(WidgetManagerTest, AMainWindowThatDisablesItselfInTheFirstPassGetsNoBroadcast) {
  // The hit pass disables the window before the broadcast pass runs, and that pass then skips it,
  // so only the first line is logged.
  m_Main->DisableInHitPass = true;
  Send(WM_LBUTTONDOWN, 0, MakeLParam(300, 250));
  EXPECT_EQ(m_Log, EventLog{"down0 400,400"});
}

}  // namespace
