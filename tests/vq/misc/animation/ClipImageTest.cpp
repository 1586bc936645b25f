// Whole clips drawn on OpenGL (Mesa's software rasteriser), compared with expected images:
// an image, a text on its background and a nested clip, mirrored; a particle burst halfway.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClipFixtures.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/ParticleRandom.h"
#include "vq/graphics/PngImage.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ParticleObject.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;
using vq::misc::anim::CClip;
using vq::misc::anim::CClipObject;

constexpr u32 WindowWidth = 160;
constexpr u32 WindowHeight = 120;

// Every test in this suite shares one hidden 160x120 window, opened once for the suite, and each
// test gets its own renderer.
class ClipImageTest : public HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  // Clip media is declared before the base suite setup runs, so the declarations exist by the time
  // the window is opened.
  static void SetUpTestSuite() {
    DeclareClipMedia();
    HiddenWindowSuite::SetUpTestSuite();
  }
  // Texture surfaces are released before the base teardown, the reverse of the order used in
  // setup.
  static void TearDownTestSuite() {
    core::CTextureManager::Instance()->ReleaseAllSurfaces();
    HiddenWindowSuite::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer));
    m_Clock.Frames(20);
  }

  // Draws the clip over a dark ground and compares the frame with the expected image.
  void ExpectFrame(CClip& _clip, const char* _expected) {
    m_Renderer->Clear(Color(0xFF202838u));
    _clip.Draw(m_Renderer.get());
    m_Renderer->Flush();
    u32* pixels = nullptr;
    Image frame;
    // ASSERT_TRUE inside this void helper returns only from ExpectFrame, so the test itself goes
    // on. The pixel array comes back through the out parameter and is freed with delete[] once it
    // has been copied into frame.
    ASSERT_TRUE(m_Renderer->CaptureBackBuffer(pixels, frame.Width, frame.Height, misc::Rect<int>()));
    frame.Pixels.assign(pixels, pixels + frame.Width * frame.Height);
    delete[] pixels;
    m_Renderer->EndScene();
    // CompareWithExpected returns an empty string on a match; otherwise the text it returns
    // becomes the failure message.
    EXPECT_EQ(CompareWithExpected(frame, DataPath(std::string("graphics/") + _expected), 8), "");
  }

  ClipWorld m_World;
  CSteppedClock m_Clock;
  // The fixture is built anew for each test, so no renderer state carries over from one test to
  // the next.
  std::unique_ptr<CRenderer> m_Renderer = std::make_unique<CRenderer>();
};

TEST_F(ClipImageTest, AnImageATextAndANestedClipMirroredMatchTheExpectedImage) {
  m_World.Clips(
      "<Clips><Clip id='scene' x='0' y='0' w='160' h='120'>"
      "<image id='quarters' i_id='quarters' vis='true'><kp t='0' p='40 40' py='-20 -20 20 -20 20 20 -20 20' c='-1'/>"
      "</image>"
      "<text id='label' ft='sans' tx='Clip' tx_fl='146' bnd='0 0 50 16' bk='panel' bk_c='-8355712' ins='3 2 3 2' "
      "vis='true'><kp t='0' p='105 30' py='-25 -8 25 -8 25 8 -25 8' c='-256'/></text>"
      "<clip id='view' clip_id='inner' vis='true'><kp t='0' p='110 85' py='-25 -25 25 -25 25 25 -25 25' a='0.4' "
      "c='-1'/></clip></Clip>"
      "<Clip id='inner' x='0' y='0' w='40' h='40'><image id='red' i_id='red' vis='true'>"
      "<kp t='0' p='20 20' py='-16 -8 16 -8 16 8 -16 8' a='0.8' c='-1'/></image></Clip></Clips>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("scene"), true));
  // Loading with true resets the placement, so the position is set after Load. The view's centre
  // lands on the position, and (80, 60) is the window's centre, so the 160x120 clip fills the
  // window.
  clip.SetPos(misc::Vector<float>(80, 60));
  clip.SetFlipFlags(CClipObject::FlipHorizontal);
  // One Update applies the key points at t=0 before the frame is drawn.
  clip.Update();
  ExpectFrame(clip, "clip_mirrored_scene.png");
}

TEST_F(ClipImageTest, AParticleObjectHalfwayThroughItsBurstMatchesTheExpectedImage) {
  m_World.Particles(
      "<particle id='burst' spread='6.29' start_speed_min='20' start_speed_max='60' life_time_min='1500' "
      "life_time_max='2000' max_life_particles='24' emission='24' flags='4608' size='1.5 2.5 1 0.5 0.5' "
      "start_color='4294934560' mid_color='3237003328' end_color='16711680' var_color='0' base_var_color='0' "
      "tex_id='spark'/>");
  m_World.Clips(
      "<Clip id='fx' x='0' y='0' w='160' h='120'><particle id='p' p_id='burst' fix_emit='true' vis='true' p='80 60' py='-25 -25 25 -25 25 25 -25 25'>"
      "<kp t='0' p='80 60' py='-25 -25 25 -25 25 25 -25 25' c='-1'/></particle></Clip>");
  // Reseeding makes the burst come out the same on every run, which a comparison with a fixed
  // image needs.
  CParticleRandom::SetSeed(CParticleRandom::InitialSeed);
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("fx"), true));
  clip.SetPos(misc::Vector<float>(80, 60));
  // Ten 50 ms frames make 500 ms, which is shorter than the 1500 to 2000 ms life time, so no
  // particle has died yet.
  for (int i = 0; i < 10; ++i) {
    m_Clock.Frame(50);
    clip.Update();
  }
  // The cast takes "p" to be a particle object. All 24 particles are checked to be alive before
  // the image is compared.
  ASSERT_EQ(static_cast<vq::misc::anim::CParticleObject&>(*clip.FindObject("p")).GetSystem().GetLifeParticlesCount(), 24);
  ExpectFrame(clip, "clip_particle_burst.png");
}

}  // namespace
