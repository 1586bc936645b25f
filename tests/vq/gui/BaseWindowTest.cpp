// The window base: a child window takes all input and is drawn and updated after its parent;
// keys go to the focused widget and then to the widgets that asked for them; the focus and the
// parent link never point at something that is gone.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "support/RecordingRenderer.h"
#include "support/TestSupport.h"

namespace {

using namespace k47test;
using vq::gui::CBaseWindow;
using vq::gui::CBaseWindowPtrT;
using Ptr = boost::intrusive_ptr<CProbeWidget>;

// CTestWindow writes "<id> open" and "<id> close" into the shared log, so a test can check when
// and how often a parent calls OnOpen and OnClose. Setting RefuseClose makes OnClose return false,
// which keeps the window attached.
class CTestWindow : public CBaseWindow {
 public:
  explicit CTestWindow(const char* _id, EventLog* _log) : CBaseWindow(_id), m_Log(_log) {}
  bool RefuseClose = false;
  void OnOpen() override { m_Log->push_back(std::string(GetId().c_str()) + " open"); }
  bool OnClose() override {
    m_Log->push_back(std::string(GetId().c_str()) + " close");
    return !RefuseClose;
  }

 private:
  // Not owned; it points at the fixture's m_Log, which outlives every window made by Window().
  EventLog* m_Log;
};

class BaseWindowTest : public ::testing::Test {
 protected:
  // Every window made here logs into the same m_Log, so one log shows the calls to parent and
  // child in order.
  boost::intrusive_ptr<CTestWindow> Window(const char* _id) { return new CTestWindow(_id, &m_Log); }
  EventLog m_Log;
};

TEST_F(BaseWindowTest, AChildWindowTakesEveryEventInItsOwnCoordinates) {
  const auto main = Window("main");
  const Ptr behind = Probe("behind", 0, 0, 1024, 768, 511, &m_Log);
  main->AddWidget(behind);
  const auto dialog = Window("dialog");
  dialog->SetOffset(100, 50);
  dialog->AddWidget(Probe("button", 0, 0, 200, 100, 0, &m_Log));
  main->AddChildWindow(dialog);
  // Clears whatever was logged while building the tree, so only the events sent below are
  // compared.
  m_Log.clear();

  // The dialog sits at (100, 50), so the click at (150, 60) reaches it as (50, 10), inside the
  // 200x100 button. "behind" covers the same spot yet logs nothing.
  EXPECT_TRUE(main->OnMouseDown({150, 60}, CBaseWidget::LeftButton, 0, false));
  // (900, 700) lies outside the dialog, yet the call still reports the event as taken and nothing
  // is logged.
  EXPECT_TRUE(main->OnMouseWheel({900, 700}, 1, 0, true)) << "outside the dialog too";
  EXPECT_TRUE(main->OnKeyDown('A', 0, 0, false));
  EXPECT_EQ(m_Log, (EventLog{"button down0 50,10"}));

  m_Log.clear();
  // Once the dialog is disabled, even the button gets nothing, while main still reports both
  // events as taken.
  dialog->AddFlags(CBaseWidget::FlagDisabled);
  EXPECT_TRUE(main->OnMouseDown({150, 60}, CBaseWidget::LeftButton, 0, false));
  EXPECT_TRUE(main->OnChar(u'x', 0, 0, false));
  EXPECT_TRUE(m_Log.empty()) << "a disabled child window swallows input";
}

TEST_F(BaseWindowTest, KeysGoToTheFocusedWidgetFirstThenToTheWidgetsThatAskedForThem) {
  const auto main = Window("main");
  const Ptr field = Probe("field", 0, 0, 10, 10, 0, &m_Log);
  const Ptr hotkeys = Probe("hotkeys", 500, 500, 10, 10, CWidget::BroadcastOnKeyDown, &m_Log);
  main->AddWidget(field);
  main->AddWidget(hotkeys);
  // The field focuses itself through its own SetChildFocused, and the window's focused widget
  // follows; later tests read that through GetFocusedWidget.
  field->SetChildFocused(field.get());

  // With Takes set, the focused field handles the key, and the broadcast to "hotkeys" still
  // follows, as the first two log lines show.
  field->Takes = true;
  EXPECT_TRUE(main->OnKeyDown(10000, CBaseWidget::AltPressed, 7, false));
  field->Takes = false;
  // When the field does not take the key, the broadcast still runs but the window reports the key
  // as not handled.
  EXPECT_FALSE(main->OnKeyDown(10001, 0, 7, false));
  EXPECT_EQ(m_Log, (EventLog{"field keydown 10000 mods4", "hotkeys keydown 10000 broadcast mods4",
                             "field keydown 10001", "hotkeys keydown 10001 broadcast"}));

  m_Log.clear();
  // A disabled focused widget is skipped, but the widgets that asked for broadcast keys still get
  // them.
  field->AddFlags(CBaseWidget::FlagDisabled);
  main->OnKeyDown(10002, 0, 0, false);
  EXPECT_EQ(m_Log, (EventLog{"hotkeys keydown 10002 broadcast"}));
}

TEST_F(BaseWindowTest, FocusMovedToADisabledOrDeadWidgetIsHeldWithoutTellingIt) {
  // The same steps run once for a disabled target and once for a dead one.
  for (const vq::u32 flag : {vq::u32(CBaseWidget::FlagDisabled), vq::u32(CBaseWidget::FlagDead)}) {
    const auto main = Window("main");
    const Ptr a = Probe("a", 0, 0, 10, 10);
    const Ptr b = Probe("b", 0, 0, 10, 10, 0, &m_Log);
    main->AddWidget(a);
    main->AddWidget(b);
    main->SetChildFocused(a.get());
    b->AddFlags(flag);
    // b is disabled or dead here. Focus still moves to it: a loses its focus, b is not told, and
    // GetFocusedWidget returns b.
    main->SetChildFocused(b.get());
    EXPECT_FALSE(a->IsFocused()) << flag;
    EXPECT_FALSE(b->IsFocused()) << flag;
    EXPECT_EQ(main->GetFocusedWidget(), b.get()) << flag;
    // The held focus delivers no key to b, so its log stays empty.
    main->OnKeyDown('K', 0, 0, false);
    EXPECT_TRUE(m_Log.empty()) << flag;
    main->SetChildFocused(nullptr);
    EXPECT_EQ(main->GetFocusedWidget(), nullptr);
  }
}

// The inner block drops the test's own pointer to field. After that, the window's focus must not
// be the only thing that still points at it.
TEST_F(BaseWindowTest, FocusIsClearedWhenTheFocusedWidgetOrItsAncestorLeavesTheTree) {
  const auto main = Window("main");
  const Ptr panel = Probe("panel", 0, 0, 100, 100);
  main->AddWidget(panel);
  {
    const Ptr field = Probe("field", 0, 0, 10, 10, 0, &m_Log);
    panel->AddWidget(field);
    field->SetChildFocused(field.get());
    main->RemoveWidget(panel);
    // Detaching the panel alone is not shown to clear the focus. The check comes after Update,
    // which clears a focus whose widget is no longer in the tree.
    main->Update();
    EXPECT_EQ(main->GetFocusedWidget(), nullptr) << "its panel was detached";
  }
  const Ptr other = Probe("other", 0, 0, 10, 10, 0, &m_Log);
  main->AddWidget(other);
  other->SetChildFocused(other.get());
  // RemoveAllWidgets clears the focus at once, without waiting for an Update.
  main->RemoveAllWidgets();
  EXPECT_EQ(main->GetFocusedWidget(), nullptr);
  main->OnKeyDown(2, 0, 0, false);
  EXPECT_TRUE(m_Log.empty());
}

TEST_F(BaseWindowTest, AddingANullChildWindowIsReportedAndChangesNothing) {
  const auto main = Window("main");
  const auto dialog = Window("dialog");
  main->AddChildWindow(dialog);
  // While the recorder lives, it collects failed assertions, so the null check can be seen without
  // ending the test.
  AssertionRecorder assertions;
  main->AddChildWindow(nullptr);
  EXPECT_TRUE(assertions.Saw("_window"));
  EXPECT_EQ(main->GetChildWindow(), dialog);
}

TEST_F(BaseWindowTest, ChildWindowsOpenCloseAndReplaceOneAnother) {
  const auto main = Window("main");
  const auto a = Window("a");
  const auto b = Window("b");
  main->AddChildWindow(a);
  main->AddChildWindow(b);
  // Adding b in place of a calls b's OnOpen but never a's OnClose.
  EXPECT_EQ(m_Log, (EventLog{"a open", "b open"})) << "a replaced child window is not asked";
  EXPECT_EQ(a->GetParentWindow(), main.get()) << "the replaced window's link is left as it was";

  b->RefuseClose = true;
  // RemoveChildWindow asks b through OnClose, and b's refusal leaves it attached. This is the
  // first "b close".
  main->RemoveChildWindow();
  EXPECT_EQ(main->GetChildWindow(), b);
  b->AddFlags(CBaseWidget::FlagDead);
  // A dead child is asked to close again on each Update. It refuses here, giving the second "b
  // close"; the next Update, with RefuseClose off, gives the third and detaches it.
  main->Update();
  EXPECT_EQ(main->GetChildWindow(), b) << "a dead child window that refuses to close stays";
  b->RefuseClose = false;
  main->Update();
  EXPECT_EQ(main->GetChildWindow(), nullptr);
  EXPECT_EQ(m_Log, (EventLog{"a open", "b open", "b close", "b close", "b close"}));
}

TEST_F(BaseWindowTest, ChildWindowIsUpdatedAfterItsParentUnlessTheParentIsDisabled) {
  const auto main = Window("main");
  const auto dialog = Window("dialog");
  const Ptr inDialog = Probe("inDialog", 0, 0, 1, 1);
  dialog->AddWidget(inDialog);
  main->AddChildWindow(dialog);
  // The parent's Update reaches the child window's widgets.
  main->Update();
  EXPECT_EQ(inDialog->Updates, 1);
  main->AddFlags(CBaseWidget::FlagDisabled);
  // A disabled parent skips its child window's update as well, so the count stays at 1.
  main->Update();
  EXPECT_EQ(inDialog->Updates, 1);
}

TEST_F(BaseWindowTest, AHiddenWindowDrawsOnlyItsChildWindowOverItsPlace) {
  CRecordingRenderer frame;
  const auto main = Window("main");
  main->SetOffset(10, 10);
  const Ptr own = Probe("own", 0, 0, 50, 50);
  own->Fill = 0xFFFF0000u;
  main->AddWidget(own);
  const auto dialog = Window("dialog");
  dialog->SetOffset(5, 5);
  const Ptr button = Probe("button", 0, 0, 20, 20);
  button->Fill = 0xFF00FF00u;
  dialog->AddWidget(button);
  main->AddChildWindow(dialog);

  main->Draw(&frame.Renderer());
  std::vector<vq::u32> colours;
  // Runs of equal vertex colours are collapsed to one entry, so the list shows the order of fills:
  // main's red first, then the dialog's green over it.
  for (const auto& v : frame.Vertices())
    if (colours.empty() || colours.back() != v.diffuse) colours.push_back(v.diffuse);
  EXPECT_EQ(colours, (std::vector<vq::u32>{0xFFFF0000u, 0xFF00FF00u}));

  frame.ClearDraws();
  // Hiding main drops its own widget, but its child window is still drawn.
  main->AddFlags(CBaseWidget::FlagHidden);
  main->Draw(&frame.Renderer());
  const auto v = frame.Vertices();
  ASSERT_FALSE(v.empty());
  for (const auto& vertex : v) EXPECT_EQ(vertex.diffuse, 0xFF00FF00u);
  // The recorded x is 14.5, so adding 0.5 gives 15: main's offset 10 plus the dialog's 5.
  EXPECT_EQ(v.front().x + 0.5f, 15) << "in the parent's coordinates";
}

TEST_F(BaseWindowTest, AChildWindowThatOutlivesItsParentHasNoParent) {
  const auto dialog = Window("dialog");
  dialog->SetOffset(7, 8);
  {
    const auto main = Window("main");
    main->SetOffset(100, 100);
    main->AddChildWindow(dialog);
    // GetAbsPos(true) adds the parent's offset (100 + 7, 100 + 8). With false the result is (0,
    // 0).
    EXPECT_EQ(dialog->GetAbsPos(true), Vector<float>(107, 108));
    EXPECT_EQ(dialog->GetAbsPos(false), Vector<float>(0, 0));
  }
  // When main is destroyed, the dialog's parent link is cleared and its position falls back to its
  // own offset.
  EXPECT_EQ(dialog->GetParentWindow(), nullptr);
  EXPECT_EQ(dialog->GetAbsPos(true), Vector<float>(7, 8));
}

}  // namespace
