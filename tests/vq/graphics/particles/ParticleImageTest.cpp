// A burst drawn with additive blending on OpenGL (Mesa's software rasteriser), compared with
// an expected image: overlapping particles add up towards white.
#include <gtest/gtest.h>

#include <memory>

#include "ParticleFixtures.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/PngImage.h"
#include "vq/graphics/Renderer.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;

// Size of the hidden window and of the captured frame; the burst's pos '64 48' is its centre.
constexpr u32 WindowWidth = 128;
constexpr u32 WindowHeight = 96;

class ParticleImageTest : public HiddenWindowSuite<WindowWidth, WindowHeight> {
 protected:
  // Particle textures are declared before the shared window is set up. Teardown releases every
  // texture surface before the window goes.
  static void SetUpTestSuite() {
    DeclareParticleTextures();
    HiddenWindowSuite::SetUpTestSuite();
  }
  static void TearDownTestSuite() {
    core::CTextureManager::Instance()->ReleaseAllSurfaces();
    HiddenWindowSuite::TearDownTestSuite();
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenRenderer(*m_Renderer));
  }

  std::unique_ptr<CRenderer> m_Renderer = std::make_unique<CRenderer>();
};

TEST_F(ParticleImageTest, AnAdditiveBurstMatchesTheExpectedImage) {
  DeclaredParticles declared(
      "<particle id='burst' pos='64 48' spread='6.29' start_speed_min='20' start_speed_max='70' "
      "life_time_min='1500' life_time_max='2000' max_life_particles='20' emission='20' flags='4608' "
      "size='1.5 2.5 1 0.5 0.5' start_color='4294934560' mid_color='3237003328' end_color='16711680' "
      "var_color='0' base_var_color='0' tex_id='spark'/>");
  CParticleRandom::SetSeed(CParticleRandom::InitialSeed);
  CParticleSystem system(NewTimer());
  ASSERT_TRUE(system.LoadById("burst"));
  // Update(0) emits the whole burst at age 0. The 400 ms update moves the particles outward, and
  // none reaches the 1500 ms minimum life, so all 20 remain.
  system.Update(0);
  system.Update(400);
  ASSERT_EQ(system.GetLifeParticlesCount(), 20);

  // A dark background keeps the additive sums visible. Flush draws the queued quads before the
  // capture; 8 is the tolerance passed to the comparison, and an empty string means a match.
  m_Renderer->Clear(Color(0xFF101830u));
  system.Render(m_Renderer.get());
  m_Renderer->Flush();
  const Image frame = Capture(*m_Renderer);
  m_Renderer->EndScene();
  EXPECT_EQ(CompareWithExpected(frame, DataPath("graphics/particles_additive_burst.png"), 8), "");
}

}  // namespace
