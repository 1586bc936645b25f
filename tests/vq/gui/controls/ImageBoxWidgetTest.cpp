// Image boxes: sized from the frame texture or stretched to a loaded size, moves, wheel turns
// and presses taken by the box itself, and a content widget centred, kept alive, updated and
// drawn over the frame within the insets.
#include "ControlTestSupport.h"
#include "vq/gui/ButtonWidget.h"
#include "vq/gui/ImageBoxWidget.h"

namespace {

using namespace k47test;
using vq::gui::CImageBoxWidget;
using vq::gui::CImageBoxWidgetPtrT;

// The frame picture, 40 by 30; a box that gives no size of its own takes this one.
const CTextureDeclaration g_Frame(SolidTexture("box_frame", 40, 30, 0xFF806040u));
const CTextureDeclaration g_Button(BandsTexture("box_button", 40, 20, {0xFF2060C0u, 0xFF40A0FFu, 0xFF103060u, 0xFF808080u}));

// The "framed" template puts 5-unit insets on every side; boxes without it have no insets.
const char* const Templates =
    "<imagebox_template id='framed'><insets left='5' top='5' right='5' bottom='5'/></imagebox_template>"
    "<button_template id='inner' image='box_button'/>";

class ImageBoxTest : public ControlTest {};

TEST_F(ImageBoxTest, TheFrameGivesTheSizeOrStretchesToTheLoadedOne) {
  m_Window = Show("<image_box_widget id='small' imagebox_template='framed' frame_image='box_frame'/>"
                  "<image_box_widget id='big' frame_image='box_frame' width='100' height='60' stretch='fill'/>"
                  "<image_box_widget id='none' stretch='sideways'/>",
                  Templates);
  const CImageBoxWidgetPtrT small = Find<CImageBoxWidget>(m_Window, "small");
  const CImageBoxWidgetPtrT big = Find<CImageBoxWidget>(m_Window, "big");
  const CImageBoxWidgetPtrT none = Find<CImageBoxWidget>(m_Window, "none");
  ASSERT_TRUE(small && big && none);
  EXPECT_EQ(small->GetSize(), Vector<float>(40, 30));
  EXPECT_EQ(small->GetFrameImage().GetRect(), vq::misc::Rect<float>(0, 0, 40, 30));
  EXPECT_EQ(small->GetFrameImage().GetFlags(), vq::graphics::CImage::FlagBoxImage);
  EXPECT_EQ(small->GetInsets().Left, 5.0f);
  EXPECT_EQ(small->GetInsets().Bottom, 5.0f);
  // With no stretch attribute the box is in StretchFit.
  EXPECT_EQ(small->GetStretchMode(), CImageBoxWidget::StretchFit);
  EXPECT_EQ(big->GetSize(), Vector<float>(100, 60));
  EXPECT_EQ(big->GetFrameImage().GetRect(), vq::misc::Rect<float>(0, 0, 100, 60));
  EXPECT_EQ(big->GetStretchMode(), CImageBoxWidget::StretchFill);
  EXPECT_EQ(big->GetInsets().Left, 0.0f) << "no template, no insets";
  EXPECT_EQ(none->GetSize(), Vector<float>(0, 0));
  EXPECT_EQ(none->GetStretchMode(), CImageBoxWidget::StretchFit) << "an unknown stretch keeps the mode";
  m_Renderer.ClearDraws();
  none->Draw(&m_Renderer.Renderer());
  EXPECT_TRUE(m_Renderer.Draws().empty()) << "no frame picture";

  // Set in turn: 0 is taken, 7 and 5 leave the previous 0, and 4 and -3 are taken as given.
  const struct {
    int set, mode;
  } modes[] = {{0, 0}, {7, 0}, {5, 0}, {4, 4}, {-3, -3}};
  for (const auto& m : modes) {
    big->SetStretchMode(m.set);
    EXPECT_EQ(big->GetStretchMode(), m.mode) << m.set;
    // Whatever the mode, the frame keeps filling the 100 by 60 loaded size.
    EXPECT_EQ(big->GetFrameImage().GetRect(), vq::misc::Rect<float>(0, 0, 100, 60)) << "the frame still fills";
  }
}

TEST_F(ImageBoxTest, TheBoxTakesMovesWheelsAndPressesItself) {
  const CImageBoxWidgetPtrT box = ShowWidget<CImageBoxWidget>(
      "box",
      "<image_box_widget id='box' frame_image='box_frame' x='100' y='100' width='200' height='100'>"
      "  <button_widget id='inside' button_template='inner' x='10' y='10'/></image_box_widget>",
      Templates);
  ASSERT_NE(box, nullptr);
  const auto button = boost::dynamic_pointer_cast<vq::gui::CButtonWidget>(box->GetWidget("inside"));
  ASSERT_NE(button, nullptr);
  m_Window->Events.clear();
  // Both return true, so the box reports the move and the wheel as taken.
  EXPECT_TRUE(box->OnMouseMove(Vector<int>(20, 20), 0, false));
  EXPECT_TRUE(box->OnMouseWheel(Vector<int>(20, 20), 1, 0, false));
  // Window point (120, 120) is (20, 20) in the box, inside the button that covers x 10 to 50 and y
  // 10 to 30.
  Press(120, 120);
  EXPECT_EQ(button->GetButtonState(), vq::gui::CButtonWidget::StateNormal) << "never offered the move or the press";
  Release(120, 120);
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"box on_mouse_down"})) << "and never pressed";

  // Sized from the named frame texture alone, with no template, XML or parent.
  const CImageBoxWidgetPtrT alone(new CImageBoxWidget("box_frame", "alone", 0, 0));
  EXPECT_EQ(alone->GetSize(), Vector<float>(40, 30));
  EXPECT_TRUE(alone->OnMouseDown(Vector<int>(1, 1), CBaseWidget::RightButton, 0, false)) << "even without a parent";
}

TEST_F(ImageBoxTest, TheContentIsKeptCentredUpdatedAndDrawnOverTheFrameWithinTheInsets) {
  const CImageBoxWidgetPtrT box = ShowWidget<CImageBoxWidget>(
      "box", "<image_box_widget id='box' imagebox_template='framed' frame_image='box_frame' x='10' y='10'/>",
      Templates);
  ASSERT_NE(box, nullptr);
  boost::intrusive_ptr<CProbeWidget> content(new CProbeWidget("content"));
  content->SetSize(60, 40);
  content->Fill = 0xFF00FF00u;
  box->SetContent(content);
  // Centred in the 40 by 30 box: (40 - 60) / 2 = -10 and (30 - 40) / 2 = -5.
  EXPECT_EQ(content->GetOffset(), Vector<float>(-10, -5));
  EXPECT_EQ(content->GetParentWidget(), nullptr) << "not a child";
  CProbeWidget* held = content.get();
  // Drops the test's reference; only the box's remains.
  content.reset();
  ASSERT_EQ(box->GetContent().get(), held);
  EXPECT_EQ(held->GetRefCount(), 1u) << "the box keeps the content alive once its maker lets go";
  const int updates = held->Updates;
  // One frame steps the box, which updates its content once even though the content is not a
  // child.
  Frame(20);
  EXPECT_EQ(held->Updates, updates + 1);

  m_Renderer.ClearDraws();
  box->Draw(&m_Renderer.Renderer());
  const std::vector<RecordedDraw>& draws = m_Renderer.Draws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_NE(draws[0].Texture, nullptr) << "the frame first";
  EXPECT_EQ(DrawBounds(draws[0]), vq::misc::Rect<float>(10, 10, 40, 30));
  EXPECT_EQ(draws[1].Texture, nullptr) << "then the content";
  // The content spans x 0 to 60 and y 5 to 45; cut to the inset area x 15 to 45 and y 15 to 35,
  // that leaves (15, 15, 30, 20).
  EXPECT_EQ(DrawBounds(draws[1]), vq::misc::Rect<float>(15, 15, 30, 20)) << "cut at the insets";

  // With no content, only the frame is drawn.
  box->SetContent(nullptr);
  m_Renderer.ClearDraws();
  box->Draw(&m_Renderer.Renderer());
  EXPECT_EQ(m_Renderer.Draws().size(), 1u);
}

}  // namespace
