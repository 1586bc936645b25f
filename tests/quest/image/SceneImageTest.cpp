// A scene drawn on OpenGL (Mesa's software rasteriser) and compared with an expected image:
// on the left its game view (a turned image, a clip, a state group halfway through a
// cross-fade, the areas the level shows), on the right its editor view (the frame, the leaves,
// a state hidden from the editor but selected, so drawn faintly with its outline, the area).
#include <memory>

#include "quest/Area.h"
#include "quest/ClipObject.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/QuestTestSupport.h"
#include "quest/Scene.h"
#include "quest/SceneEffects.h"
#include "quest/SceneGroup.h"
#include "support/SteppedClock.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/misc/GeometryFunctions.h"

namespace k47test {
namespace {

using qe::CBaseSceneObject;
using qe::CImageObject;
using vq::misc::Vector;

constexpr vq::u32 WindowWidth = 176;
constexpr vq::u32 WindowHeight = 104;

class SceneImageTest : public HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer)); }
  void TearDown() override { qe::CEffectsList::Instance().Clear(); }

  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
  CTestTexturesUse m_Textures;
  CQuestClips m_Clips;
};

TEST_F(SceneImageTest, GameAndEditorViewsMatchTheExpectedImage) {
  CSteppedClock clock;
  qe::CLevel level;
  qe::CScene scene;
  scene.SetParentLevel(&level);
  scene.SetSize({80, 96});
  scene.SetOffset({92, 4});
  CBaseSceneObject* last = nullptr;
  auto place = [&](const boost::intrusive_ptr<CBaseSceneObject>& _object) {
    scene.InsertObject(_object, last);
    last = _object.get();
  };
  place(TintedImage("floor", {40, 48}, {80, 96}, 0xFF203060u));
  place(TintedImage("rug", {28, 24}, {40, 20}, 0xFFD04030u, 0.4f));
  boost::intrusive_ptr<qe::CClipObject> beacon(new qe::CClipObject());
  beacon->SetClipId("beacon");
  beacon->SetPos({62, 22});
  beacon->SetSize({30, 30});
  place(beacon);
  boost::intrusive_ptr<qe::CSceneGroup> door(new qe::CSceneGroup());
  for (const auto& state : {TintedImage("open", {48, 62}, {24, 24}, 0xFF30C050u), TintedImage("shut", {56, 70}, {24, 24}, 0xFFF0E040u)}) {
    door->InsertChild(state, door->EnumChilds() ? door->GetStateById("open") : nullptr);
    state->SetParentGroup(door.get());
  }
  door->SetCurrentByNumber(1);
  place(door);
  boost::intrusive_ptr<qe::CArea> exit(new qe::CArea());
  for (const Vector<float>& corner : {Vector<float>(10, 90), Vector<float>(30, 90), Vector<float>(10, 66)})
    exit->InsertPoint(new qe::CAreaPoint(corner), nullptr);
  scene.InsertArea(exit, nullptr);
  scene.UpdateTotalChildList();

  // Halfway through the switch from "open" to "shut"; in the editor "open" is hidden from view
  // but selected.
  door->SetCurrent("shut", false, 500, nullptr);
  clock.Frames(250, 50);
  qe::CEffectsList::Instance().Update();
  ASSERT_FLOAT_EQ(door->GetStateById("open")->GetAlphaFactor(), 0.5f);
  door->GetStateById("open")->RaiseFlag(CBaseSceneObject::FlagInvisible);
  door->GetStateById("open")->SetSelected(true);

  m_Renderer->Clear(vq::graphics::Color(0xFF000000u));
  m_Renderer->PushState();
  m_Renderer->ApplyMatrix(vq::misc::MatrixTranslation(4, 4));
  scene.DrawGame(m_Renderer.get());
  m_Renderer->PopState();
  scene.DrawInEditor(m_Renderer.get());
  m_Renderer->Flush();
  const Image frame = Capture(*m_Renderer);
  m_Renderer->EndScene();
  EXPECT_EQ(CompareWithExpected(frame, DataPath("quest/scene_game_and_editor.png"), 8), "");
}

}  // namespace
}  // namespace k47test
