// A framed scene widget drawn on OpenGL (Mesa's software rasteriser) and compared with an
// expected image: the boxed background around the insets, black under the scene, the scene's
// objects, and an object reaching past the scene's edge cut off there.
#include <memory>

#include "quest/ImageObject.h"
#include "quest/QuestTestSupport.h"
#include "quest/Scene.h"
#include "quest/SceneWidget.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/gui/WidgetTestSupport.h"

namespace k47test {
namespace {

using vq::misc::Vector;

constexpr vq::u32 WindowWidth = 100;
constexpr vq::u32 WindowHeight = 90;

class SceneWidgetImageTest : public HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer)); }

  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
  CTestTexturesUse m_Textures;
};

TEST_F(SceneWidgetImageTest, AFramedSceneMatchesTheExpectedImage) {
  const qe::ScenePtrT scene(new qe::CScene());
  scene->SetSize({80, 60});
  qe::CBaseSceneObject* last = nullptr;
  for (const auto& object : {TintedImage("floor", {20, 45}, {30, 20}, 0xFF203060u),
                             TintedImage("lamp", {40, 20}, {16, 16}, 0xFFF0E040u),
                             TintedImage("shelf", {75, 30}, {30, 20}, 0xFFD04030u)}) {
    scene->InsertObject(object, last);
    last = object.get();
  }
  scene->UpdateTotalChildList();

  const CXmlSettings settings("<scene_widget id='sw' x='4' y='2' show_border='true' scene_widget_template='framed'/>");
  const CXmlSettings templates(
      "<GUITemplates><scene_widget_template id='framed' background='opaque'>"
      "<insets left='6' top='8' right='6' bottom='10'/></scene_widget_template></GUITemplates>");
  const qe::CSceneWidgetPtrT widget(new qe::CSceneWidget());
  widget->Load(settings.Node(), templates.Node());
  widget->SetColor(vq::graphics::Color(0xFF80A0A0u));
  widget->SetScene(scene.get());
  ASSERT_EQ(widget->GetSize(), Vector<float>(92, 78));

  m_Renderer->Clear(vq::graphics::Color(0xFF404040u));
  widget->Draw(m_Renderer.get());
  m_Renderer->Flush();
  const Image frame = Capture(*m_Renderer);
  m_Renderer->EndScene();
  EXPECT_EQ(CompareWithExpected(frame, DataPath("quest/scene_widget_framed.png"), 8), "");
}

}  // namespace
}  // namespace k47test
