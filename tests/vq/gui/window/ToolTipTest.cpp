// Tool tip helpers: a balloon after more than 500 ms of rest, at the pointer plus (0, 30) in
// window coordinates, only in the top window, hidden when the pointer leaves.
#include "WindowTestSupport.h"

#include "vq/gui/ToolTipWidget.h"

namespace {

using namespace k47test;

// Each test starts with a 400 x 300 main window whose template gives the balloon label its font,
// and which holds the probe target at (100, 100), 80 x 40, with the tip "Tip".
class ToolTipTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    m_Window = LoadWindow("<window window_template='tips' width='400' height='300'/>",
                          "<label_template id='tip_label' font='sans12'/>"
                          "<window_template id='tips' label_template='tip_label'/>");
    m_Target->AddToolTip(u"Tip");
    m_Window->AddWidget(m_Target);
    MakeMain(m_Window);
  }
  void Move(int _x, int _y) { Manager().OnMouseMove(Vector<int>(_x, _y), 0); }
  // Shown reads the hidden flag of the window's tool tip label.
  bool Shown() const { return !(m_Window->GetToolTipLabel()->GetFlags() & CBaseWidget::FlagHidden); }
  // Where the balloon's top middle is, in window coordinates.
  Vector<float> BalloonAt() const {
    const vq::gui::CLabelWidget& label = *m_Window->GetToolTipLabel();
    return Vector<float>(label.GetOffset().x + label.GetSize().x / 2, label.GetOffset().y);
  }

  CWindowPtrT m_Window;
  boost::intrusive_ptr<CProbeWidget> m_Target = Probe("target", 100, 100, 80, 40);
};

// AddToolTip puts a hidden helper of the target's size first among its children, and tool_tip_text
// in settings gives the same helper.
TEST_F(ToolTipTest, AddToolTipCoversTheWidgetWithAHiddenHelper) {
  const auto* helper = dynamic_cast<vq::gui::CToolTipHelperWidget*>(m_Target->GetChildWidgets().front().get());
  ASSERT_NE(helper, nullptr);
  EXPECT_STREQ(helper->GetId().c_str(), "ToolTipHelperWidget");
  EXPECT_EQ(helper->GetToolTipText(), u"Tip");
  EXPECT_TRUE(helper->GetFlags() & CBaseWidget::FlagHidden);
  EXPECT_EQ(helper->GetBroadcastMask(), vq::u32(CWidget::BroadcastOnMouseMove));
  EXPECT_EQ(helper->GetSize(), Vector<float>(80, 40));
  m_Target->SetSize(120, 60);
  EXPECT_EQ(helper->GetSize(), Vector<float>(120, 60)) << "it follows its widget's size";

  const CWindowPtrT loaded = LoadWindow("<window><label_widget tool_tip_text='From settings' width='50'/></window>");
  ASSERT_EQ(loaded->GetChildWidgets().size(), 2u);
  const CWidget& label = *loaded->GetChildWidgets().front();
  ASSERT_EQ(label.GetChildWidgets().size(), 1u);
  const auto* fromSettings = dynamic_cast<vq::gui::CToolTipHelperWidget*>(label.GetChildWidgets().front().get());
  ASSERT_NE(fromSettings, nullptr);
  EXPECT_EQ(fromSettings->GetToolTipText(), u"From settings");
}

// Rest of 400 and then 100 ms makes exactly 500, which is not enough; 20 more shows the balloon,
// its top at the pointer's y 110 + 30 = 140.
TEST_F(ToolTipTest, RestingMoreThanTheDelayShowsTheBalloonBelowThePointer) {
  Move(110, 110);
  Frame(400);
  EXPECT_FALSE(Shown());
  Frame(100);
  EXPECT_FALSE(Shown()) << "500 ms is not more than the delay";
  Frame(20);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(m_Window->GetToolTipLabel()->GetText(), u"Tip");
  EXPECT_NEAR(BalloonAt().x, 110, 0.5f);
  EXPECT_EQ(BalloonAt().y, 140);
}

// The delay counts from the first move: 300 + 250 = 550 ms passes even though the pointer moved at
// 300.
TEST_F(ToolTipTest, MovesInsideKeepTheDelayAndTheBalloonShowsAtTheLastPosition) {
  Move(110, 110);
  Frame(300);
  Move(150, 120);
  Frame(250);
  ASSERT_TRUE(Shown());
  EXPECT_NEAR(BalloonAt().x, 150, 0.5f);
  EXPECT_EQ(BalloonAt().y, 150);
  // Shown once: moving inside does not show it again until the pointer has left.
  m_Window->HideToolTip();
  Move(160, 120);
  Frame(600);
  EXPECT_FALSE(Shown());
}

// Leaving hides the balloon at once, without a frame; coming back waits the full delay again.
TEST_F(ToolTipTest, LeavingHidesTheBalloonAndComingBackStartsANewDelay) {
  Move(110, 110);
  Frame(600);
  ASSERT_TRUE(Shown());
  Move(50, 50);
  EXPECT_FALSE(Shown());
  Move(120, 120);
  Frame(300);
  EXPECT_FALSE(Shown());
  Frame(250);
  EXPECT_TRUE(Shown());
  EXPECT_NEAR(BalloonAt().x, 120, 0.5f);
}

// While a child window covers it, the main window shows nothing, and the helper counts that turn
// as used until the pointer leaves the target and returns.
TEST_F(ToolTipTest, AWindowUnderAChildWindowShowsNoBalloon) {
  Move(110, 110);
  m_Window->AddChildWindow(CWindowPtrT(new CWindow()));
  Frame(600);
  EXPECT_FALSE(Shown());
  m_Window->RemoveChildWindow();
  Frame(600);
  EXPECT_FALSE(Shown()) << "the helper had its turn: the pointer must move again";
  Move(111, 110);
  Frame(600);
  EXPECT_FALSE(Shown()) << "it still counts as shown until the pointer leaves";
  Move(10, 10);
  Move(111, 110);
  Frame(600);
  EXPECT_TRUE(Shown());
}

// At x 398 a centred balloon would pass the window's right edge at 400, so it moves left until its
// right side ends exactly there.
TEST_F(ToolTipTest, NearTheRightEdgeTheBalloonMovesLeftToFit) {
  m_Target->SetOffset(350, 100);
  m_Target->SetSize(50, 40);
  Move(398, 110);
  Frame(600);
  ASSERT_TRUE(Shown());
  const vq::gui::CLabelWidget& label = *m_Window->GetToolTipLabel();
  EXPECT_EQ(label.GetOffset().x + label.GetSize().x, 400);
}

// Stopping cancels the pending show; only a new move starts a new delay.
TEST_F(ToolTipTest, StopShowToolTipCancelsAPendingShow) {
  Move(110, 110);
  Frame(300);
  auto* helper = static_cast<vq::gui::CToolTipHelperWidget*>(m_Target->GetChildWidgets().front().get());
  helper->StopShowToolTip();
  Frame(600);
  EXPECT_FALSE(Shown());
  Move(112, 110);
  Frame(600);
  EXPECT_TRUE(Shown());
}

}  // namespace
