// The editing widgets drawn through Mesa's software OpenGL and compared with expected images:
// a timeline with two bars, an assigned span and a selected key point under the thumb, and a
// turned transformation gizmo with its handles and pivot.
#include <memory>

#include "TimeLineFixture.h"
#include "support/Sans12Font.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/gui/TransformationWidget.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;

// Both values go to HiddenWindowSuite as template arguments and equal the 420 x 200 windows the
// tests load, so the captured image has the window's size.
constexpr vq::u32 ImageWidth = 420;
constexpr vq::u32 ImageHeight = 200;

// The gizmo template in the second test names these two textures as its resize_point_image and
// pivot_point_image.
const CTextureDeclaration g_ImgHandle(SolidTexture("img_handle", 8, 8, 0xFFFFFFFFu));
const CTextureDeclaration g_ImgPivot(SolidTexture("img_pivot", 7, 7, 0xFFFF4040u));

class EditorImageTest : public HiddenWindowSuite<ImageWidth, ImageHeight> {
 protected:
  // Before any window loads its settings, the renderer must be open, the font 'sans12' that the
  // timeline settings name must exist, and the standard widget types must be registered;
  // ASSERT_NO_FATAL_FAILURE ends SetUp when OpenRenderer failed.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer));
    ASSERT_NE(Sans12Font(), nullptr);
    vq::gui::RegisterStandardWidgetTypes();
  }

  // The window drawn over a dark background, compared with the expected image _file.
  void ExpectDrawing(vq::gui::CBaseWindow& _window, const char* _file) {
    m_Renderer->Clear(vq::graphics::Color(0xFF101018u));
    _window.Draw(m_Renderer.get());
    // CompareWithExpected returns an empty string on a match; otherwise the text describes the
    // difference and is printed with the failed expectation.
    const std::string difference = CompareWithExpected(Capture(*m_Renderer), DataPath(_file), 8);
    EXPECT_TRUE(difference.empty()) << difference;
    // The scene is ended only after Capture has read the image.
    m_Renderer->EndScene();
  }

  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

TEST_F(EditorImageTest, ATimeLineWithTwoBarsAndASelectedKeyPointMatchesTheExpectedImage) {
  CTestTexturesUse textures;
  const CXmlSettings settings("<window width='420' height='200'>" +
                              TimeLineElement("x='10' y='10' width='400' height='180' length='8' font='sans12'") +
                              "</window>");
  const CXmlSettings templates(std::string("<GUITemplates>") + TimeLineTemplates + "</GUITemplates>");
  vq::gui::CBaseWindow window;
  window.Load(settings.Node(), templates.Node());
  const auto timeLine = boost::dynamic_pointer_cast<CTimeLineWidget>(window.GetWidget("timeline"));
  ASSERT_NE(timeLine, nullptr);
  // The user data 1 and 2 are the values the timeline can later look the bars up by.
  CBar* walk = timeLine->AddAnimationBar(u"walk", 1);
  CBar* jump = timeLine->AddAnimationBar(u"jump", 2);
  ASSERT_TRUE(walk && jump);
  // Only walk's key point at 20 interpolates, so walk's span from 20 to 45 is the one that takes
  // the assigned picture.
  for (int frame : {0, 20, 45}) walk->InsertKeyPoint(frame, frame == 20, 0);
  for (int frame : {10, 30}) jump->InsertKeyPoint(frame, false, 0);
  // As a press selects it: the bar, the timeline and its thumb follow.
  jump->GetKeyPointByFrame(30)->SetSelected(true, true);
  ASSERT_EQ(timeLine->GetCurrentFrame(), 30);
  // Two updates, as in the timeline fixture, so the new key points and spans are placed before
  // drawing.
  window.Update();
  window.Update();
  ExpectDrawing(window, "gui/timeline.png");
}

TEST_F(EditorImageTest, ATurnedGizmoMatchesTheExpectedImage) {
  CTestTexturesUse textures;
  const CXmlSettings settings(
      "<window width='420' height='200'>"
      "  <transformation_widget id='gizmo' transformation_template='gizmo' width='420' height='200'/>"
      "</window>");
  const CXmlSettings templates(
      "<GUITemplates><transformation_template id='gizmo' resize_point_image='img_handle' "
      "  pivot_point_image='img_pivot' color_lines='#255 255 220 0'/></GUITemplates>");
  vq::gui::CBaseWindow window;
  window.Load(settings.Node(), templates.Node());
  const auto gizmo = boost::dynamic_pointer_cast<vq::gui::CTransformationWidget>(window.GetWidget("gizmo"));
  ASSERT_NE(gizmo, nullptr);
  // A 100 x 50 box centred on its own origin.
  const vq::misc::Poly<4> box(Vector<float>(-50, -25), Vector<float>(50, -25), Vector<float>(50, 25),
                              Vector<float>(-50, 25));
  // (210, 100) is the middle of the 420 x 200 window.
  gizmo->SetLocation(vq::misc::Location(Vector<float>(210, 100), box, 0.5f));
  gizmo->PivotToCenter();
  window.Update();
  ExpectDrawing(window, "gui/gizmo_turned.png");
}

}  // namespace
