// Modal windows on the real SDL adapter: DoModal runs the application's nested message loop
// (input and frames go on inside it) until EndModal, nested modals return to the right caller,
// and EndModal with no modal running stops the application the orderly way.
#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/AppTestSupport.h"
#include "support/TestSupport.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/Widget.h"

namespace {

using vq::gui::CBaseWidget;
using vq::gui::CBaseWindow;
using vq::gui::CBaseWindowPtrT;

// Settings text for the fixture's working folder. That member is declared before the application,
// so the folder is in place when the application is built and started.
const char* kGameXml = "<?xml version='1.0'?><settings product=''/>";

// A window that runs a step of the test at each of its frames and may refuse to close.
class CScriptedWindow : public CBaseWindow {
 public:
  explicit CScriptedWindow(const char* _id) : CBaseWindow(_id) {}
  // Called at each update after Frames has been counted, so a step can act on its own frame
  // number: the first call sees Frames == 1.
  std::function<void(CScriptedWindow&)> OnFrame;
  // When true, OnClose refuses. EndModal still ends the loop and returns its value, but the dialog
  // stays the parent's child window.
  bool RefuseClose = false;
  int Frames = 0;
  // Counts every OnClose call, whether or not it refused.
  int Closes = 0;

  // The scripted step runs before the base update. A step that calls DoModal therefore runs a
  // whole nested loop inside this one frame.
  void DoUpdate() override {
    ++Frames;
    if (OnFrame) OnFrame(*this);
    CBaseWindow::DoUpdate();
  }
  bool OnClose() override {
    ++Closes;
    return !RefuseClose;
  }
};

// A button that ends the modal loop of the window it sits in.
class CEndButton : public vq::gui::CWidget {
 public:
  // The value this button hands to EndModal, which then comes back from the caller's DoModal.
  explicit CEndButton(int _result) : CWidget("end"), m_Result(_result) {}
  // A broadcast press returns false without ending anything, so only a press aimed at this button
  // ends the modal. The cast relies on the button being added directly to a CBaseWindow.
  bool OnMouseDown(const vq::misc::Vector<int>&, MouseButtons, int, bool _broadcast) override {
    if (_broadcast) return false;
    static_cast<CBaseWindow*>(GetParentWidget())->EndModal(m_Result);
    return true;
  }

 private:
  int m_Result;
};

// Counts the application's OnStop calls, so a test can tell an orderly stop from no stop at all.
class CStopRecordingApp : public k47test::CFrameCountingApp {
 public:
  using CFrameCountingApp::CFrameCountingApp;
  int Stops = 0;
  void OnStop() override { ++Stops; }
};

class ModalWindowTest : public ::testing::Test {
 protected:
  // One Update after setting the main window puts it in place before any test body calls DoModal
  // on it.
  void SetUp() override {
    m_Adapter = k47test::StartWindowed(m_App);
    ASSERT_NE(m_Adapter, nullptr);
    m_App.SetMainWindow(m_Main);
    m_App.Update();
  }
  // The application is shut down before the adapter it started on is deleted.
  void TearDown() override {
    m_App.DoShutdown();
    delete m_Adapter;
  }
  // Queues a left press and release at the given point. They wait in the SDL queue until a loop
  // pumps events, so a click pushed before DoModal is read only by the nested loop. A failed push
  // returns from this function only.
  static void PushClick(int _x, int _y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event event{};
      event.button.type = type;
      event.button.button = SDL_BUTTON_LEFT;
      event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      event.button.clicks = 1;
      event.button.x = _x;
      event.button.y = _y;
      ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
  }

  k47test::CWorkingFolder m_Folder{kGameXml};
  CStopRecordingApp m_App{1000};
  vq::core::CStandaloneApplicationWindows* m_Adapter = nullptr;
  boost::intrusive_ptr<CScriptedWindow> m_Main{new CScriptedWindow("main")};
};

// The 50 x 20 button sits at the dialog's origin, and the dialog is at (100, 100). So the button
// covers (100..150, 100..120), and the click at (120, 110) lands inside it.
TEST_F(ModalWindowTest, AClickInsideTheNestedLoopEndsTheDialogWithItsValue) {
  const boost::intrusive_ptr<CScriptedWindow> dialog(new CScriptedWindow("dialog"));
  dialog->SetOffset(100, 100);
  boost::intrusive_ptr<CEndButton> button(new CEndButton(3));
  button->SetSize(50, 20);
  dialog->AddWidget(button);
  PushClick(120, 110);
  EXPECT_EQ(m_Main->DoModal(dialog), 3);
  // Ending the modal asked the dialog to close once, and the close was accepted, so the main
  // window has no child left.
  EXPECT_EQ(m_Main->GetChildWindow(), nullptr);
  EXPECT_EQ(dialog->Closes, 1);
  EXPECT_GE(dialog->Frames, 1) << "frames ran inside the nested loop";
  // Ending a modal must not stop the application.
  EXPECT_EQ(m_App.Stops, 0);
}

TEST_F(ModalWindowTest, NestedModalsReturnToTheRightCaller) {
  const boost::intrusive_ptr<CScriptedWindow> a(new CScriptedWindow("a"));
  const boost::intrusive_ptr<CScriptedWindow> b(new CScriptedWindow("b"));
  int innerResult = -1;
  // a opens b from inside its own frame, takes b's result, and then ends itself with 1.
  a->OnFrame = [&](CScriptedWindow& _self) {
    // While b is running, or once b has returned, a's later frames do nothing, so b is opened only
    // once.
    if (innerResult != -1 || _self.GetChildWindow()) return;
    innerResult = _self.DoModal(b);
    _self.EndModal(1);
  };
  b->OnFrame = [](CScriptedWindow& _self) {
    // b ends at its second frame, so the inner loop runs exactly two of b's frames.
    if (_self.Frames == 2) _self.EndModal(2);
  };
  EXPECT_EQ(m_Main->DoModal(a), 1);
  EXPECT_EQ(innerResult, 2);
  EXPECT_EQ(b->Frames, 2);
  EXPECT_EQ(m_Main->GetChildWindow(), nullptr);
  EXPECT_EQ(a->GetChildWindow(), nullptr);
}

TEST_F(ModalWindowTest, ADialogThatRefusesToCloseStaysTheChildWindow) {
  const boost::intrusive_ptr<CScriptedWindow> dialog(new CScriptedWindow("dialog"));
  dialog->RefuseClose = true;
  dialog->OnFrame = [](CScriptedWindow& _self) { _self.EndModal(7); };
  EXPECT_EQ(m_Main->DoModal(dialog), 7);
  EXPECT_EQ(m_Main->GetChildWindow(), dialog);
}

// The main window is not running modally here. Its EndModal at frame 3 goes down the application's
// stop path and writes a log line.
TEST_F(ModalWindowTest, EndModalWithNoModalRunningStopsTheApplication) {
  // Capture starts before Run so that the line written during Run is caught.
  k47test::LogCapture log;
  m_Main->OnFrame = [](CScriptedWindow& _self) {
    if (_self.Frames == 3) _self.EndModal(5);
  };
  m_App.Run();
  EXPECT_EQ(m_App.Stops, 1) << "the same stop as closing the window";
  // Fewer than 10 frames shows that the stop came soon after frame 3.
  EXPECT_LT(m_App.Frames(), 10);
  EXPECT_TRUE(log.Contains("EndModal without a modal window")) << log.Text();
}

}  // namespace
