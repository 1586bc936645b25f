// What a particle system hands to the render device: one textured quad per particle, in
// the blend mode of its flags, under the renderer's matrix, colour and clip region.
#include <gtest/gtest.h>

#include <cmath>

#include "ParticleFixtures.h"
#include "support/AppTestSupport.h"
#include "support/RecordingRenderer.h"
#include "vq/graphics/RenderStatistics.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GeometryFunctions.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;
using Vec = misc::Vector<float>;

class ParticleRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { DeclareParticleTextures(); }
  void SetUp() override { CParticleRandom::SetSeed(CParticleRandom::InitialSeed); }
  void TearDown() override { core::CTextureManager::Instance()->ReleaseAllSurfaces(); }

  // _count particles of the given size standing at (100, 50), just born.
  void Load(int _count, float _size, u32 _flags = 0, const char* _texture = "spark") {
    ParticleDesc d = StillBurst(float(_count), _flags);
    d.pos = Vec(100, 50);
    d.life_time_min = d.life_time_max = 1000;
    for (float& s : d.size) s = _size;
    d.size[ParticleCurveVariation] = d.size[ParticleCurveBaseVariation] = 0;
    d.start_color = d.mid_color = Color(0xFF804020u);
    d.end_color = Color(0x00804020u);
    d.var_color = d.base_var_color = Color(0u);
    d.tex_id = _texture;
    d.tex_id.UpdateHash();
    m_System.Reset();
    m_System.LoadDefinition(d);
    m_System.Update(0);
  }
  std::vector<ScreenVertex> Draw() {
    m_Frame.ClearDraws();
    m_System.Render(&m_Frame.Renderer());
    return m_Frame.Vertices();
  }

  CRecordingRenderer m_Frame;
  CParticleSystem m_System{NewTimer()};
};

TEST_F(ParticleRenderTest, EachParticleIsATexturedQuadAroundItsPosition) {
  Load(3, 2);
  const auto v = Draw();
  ASSERT_EQ(v.size(), 18u);
  ASSERT_EQ(m_Frame.Draws().size(), 1u);
  const RecordedDraw& draw = m_Frame.Draws()[0];
  EXPECT_EQ(draw.Type, PrimitiveTriangleList);
  EXPECT_EQ(draw.Texture, m_System.GetTexture()->GetSurface()->GetDeviceTexture());
  EXPECT_EQ(draw.DestBlend, u32(BlendFactorInvSrcAlpha));
  // An 8x8 texture at size 2 covers 16x16 around the particle; corners in the fixed order.
  const float xs[6] = {92, 108, 92, 92, 108, 108}, ys[6] = {42, 42, 58, 58, 42, 58};
  const float us[6] = {0, 1, 0, 0, 1, 1}, vs[6] = {0, 0, 1, 1, 0, 1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, xs[i]) << i;
    EXPECT_FLOAT_EQ(v[i].y, ys[i]) << i;
    EXPECT_FLOAT_EQ(v[i].u, us[i]) << i;
    EXPECT_FLOAT_EQ(v[i].v, vs[i]) << i;
    EXPECT_EQ(v[i].diffuse, 0xFF804020u) << i;
  }
}

TEST_F(ParticleRenderTest, BlendModeFollowsTheAdditiveFlag) {
  for (const bool additive : {true, false}) {
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillBurst(1, additive ? ParticleFlagAdditive : 0u);
    d.tex_id = "spark";
    d.tex_id.UpdateHash();
    system.LoadDefinition(d);
    system.Update(0);
    m_Frame.ClearDraws();
    system.Render(&m_Frame.Renderer());
    ASSERT_EQ(m_Frame.Draws().size(), 1u) << additive;
    EXPECT_EQ(m_Frame.Draws()[0].DestBlend, u32(additive ? BlendFactorOne : BlendFactorInvSrcAlpha)) << additive;
    EXPECT_EQ(m_Frame.Draws()[0].SrcBlend, u32(BlendFactorSrcAlpha)) << additive;
  }
}

TEST_F(ParticleRenderTest, ScaleRotationAndTheRendererMatrixShapeTheQuad) {
  Load(1, 1);
  m_System.SetScale(Vec(2, 0.5f));
  auto v = Draw();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 92);
  EXPECT_FLOAT_EQ(v[0].y, 48);
  EXPECT_FLOAT_EQ(v[5].x, 108);
  EXPECT_FLOAT_EQ(v[5].y, 52);

  m_Frame.Renderer().PushMatrix();
  m_Frame.Renderer().ApplyMatrix(misc::MatrixTranslation(10, -20));
  v = Draw();
  m_Frame.Renderer().PopMatrix();
  EXPECT_FLOAT_EQ(v[0].x, 102);
  EXPECT_FLOAT_EQ(v[0].y, 28);

  // A quarter turn about the particle: the top left corner goes to the top right.
  m_System.SetScale(Vec(1, 1));
  ParticleDesc d = m_System.GetDefinition();
  d.spin[ParticleCurveStart] = d.spin[ParticleCurveMiddle] = d.spin[ParticleCurveEnd] = 3.14159265f / 2;
  CParticleSystem turned(NewTimer());
  turned.LoadDefinition(d);
  turned.Update(0);
  m_Frame.ClearDraws();
  turned.Render(&m_Frame.Renderer());
  v = m_Frame.Vertices();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_NEAR(v[0].x, 104, 1e-4);
  EXPECT_NEAR(v[0].y, 46, 1e-4);
}

TEST_F(ParticleRenderTest, ColourRunsThroughTheLifeTimesTheRendererColour) {
  Load(1, 1);
  m_Frame.Renderer().SetColor(Color(0x80FF8000u));
  auto v = Draw();
  ASSERT_EQ(v.size(), 6u);
  // 0xFF804020 scaled by (A 128, R 255, G 128, B 0) / 255.
  EXPECT_EQ(v[0].diffuse, 0x80802000u);
  m_Frame.Renderer().SetColor(Color());
  // Half of the second half of the life: halfway from the middle colour to the end colour.
  m_System.Update(750);
  v = Draw();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].diffuse >> 24, 0x7Fu);
  EXPECT_EQ(v[0].diffuse & 0xFFFFFF, 0x804020u);
  // A current alpha of 0 draws nothing; channels past 255 count as 255.
  m_Frame.Renderer().SetColor(Color(0x00FFFFFFu));
  EXPECT_TRUE(Draw().empty());
  m_Frame.Renderer().SetColor(Color(s16(300), s16(400), s16(255), s16(1000)));
  v = Draw();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].diffuse & 0xFFFFFF, 0x804020u);
  m_Frame.Renderer().SetColor(Color());
}

// Particles of one update are born up to that update's length old: those past their life
// show their end colour until the next update removes them.
TEST_F(ParticleRenderTest, ParticlesBornPastTheirLifeShowTheirEndColour) {
  ParticleDesc d = StillPoint();
  d.emission = 100;
  d.life_time_min = 0;
  d.life_time_max = 60;
  d.start_color = d.mid_color = Color(0xFFFFFFFFu);
  d.end_color = Color(0x40102030u);
  d.var_color = d.base_var_color = Color(0u);
  d.tex_id = "spark";
  d.tex_id.UpdateHash();
  m_System.LoadDefinition(d);
  m_System.Update(100);
  // Ten particles are due; those that would be born older than the longest life are not.
  const int count = m_System.GetLifeParticlesCount();
  EXPECT_GE(count, 6);
  EXPECT_LE(count, 7);
  const auto v = Draw();
  ASSERT_EQ(v.size(), 6u * count);
  int pastLife = 0;
  for (int i = 0; i < count; ++i) {
    const CParticleSystem::Particle& p = m_System.GetParticles()[i];
    if (p.age <= p.life) continue;
    ++pastLife;
    EXPECT_EQ(v[6 * i].diffuse, 0x40102030u) << "age " << p.age << ", life " << p.life;
  }
  EXPECT_GT(pastLife, 0);
}

TEST_F(ParticleRenderTest, TinyParticlesAndSystemsWithoutTextureDrawNothing) {
  Load(4, 0.09f);
  EXPECT_TRUE(Draw().empty());
  Load(4, 0.1f);
  EXPECT_EQ(Draw().size(), 24u);
  LogCapture log;
  Load(4, 1, 0, "no_such_texture");
  EXPECT_TRUE(log.Contains("texture not found: no_such_texture"));
  // The texture of the earlier load stays; a fresh system has none and draws nothing.
  EXPECT_EQ(Draw().size(), 24u);
  CParticleSystem fresh(NewTimer());
  ParticleDesc d = m_System.GetDefinition();
  fresh.LoadDefinition(d);
  fresh.Update(0);
  ASSERT_EQ(fresh.GetLifeParticlesCount(), 4);
  m_Frame.ClearDraws();
  fresh.Render(&m_Frame.Renderer());
  EXPECT_TRUE(m_Frame.Draws().empty());
  EXPECT_FALSE(fresh.SetTexture("still_no_texture"));
  EXPECT_TRUE(fresh.SetTexture("spark"));
  EXPECT_STREQ(fresh.GetTextureId().c_str(), "spark");
}

TEST_F(ParticleRenderTest, AnimatedTexturesShowTheFrameOfEachParticlesAge) {
  Load(1, 1, 0, "flipbook");
  auto v = Draw();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].u, 0);
  EXPECT_FLOAT_EQ(v[5].u, 0.5f);
  m_System.Update(150);
  v = Draw();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);
  EXPECT_FLOAT_EQ(v[5].u, 1);
}

TEST_F(ParticleRenderTest, TheClipRegionCutsQuads) {
  Load(1, 4);  // 32x32 around (100, 50)
  m_Frame.Renderer().SetClipPoly(misc::Poly4FromRect(misc::Rect<float>(0, 0, 100, 768)));
  const auto v = Draw();
  ASSERT_GE(v.size(), 3u);
  for (const ScreenVertex& vertex : v) EXPECT_LE(vertex.x, 100.001f);
  float left = 1000;
  for (const ScreenVertex& vertex : v) left = std::min(left, vertex.x);
  EXPECT_FLOAT_EQ(left, 84);
}

TEST_F(ParticleRenderTest, ManyParticlesGoOutInFewBatches) {
  ParticleDesc d = StillBurst(512);
  d.start_speed_max = 100;
  d.spread = 6.29f;
  d.tex_id = "spark";
  d.tex_id.UpdateHash();
  m_System.LoadDefinition(d);
  m_System.Update(0);
  m_System.Update(100);
  ASSERT_EQ(m_System.GetLifeParticlesCount(), 512);
  const auto v = Draw();
  EXPECT_EQ(v.size(), 512u * 6);
  EXPECT_EQ(m_Frame.Draws().size(), 1u);
}

// Particle costs reach the render statistics only at debug level 2 and above.
TEST_F(ParticleRenderTest, StatisticsAreFedFromDebugLevelTwo) {
  CWorkingFolder folder("<?xml version='1.0'?><settings product='particles'/>");
  core::CApplication app;
  Load(2, 2);
  CRenderStatistics& stats = CRenderStatistics::Instance();
  for (const u32 level : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(level);
    app.SetDebugLevel(level);
    const float fill = stats.GetAverageFillRate(), source = stats.GetAverageSourcePixels();
    Draw();
    const bool fed = level >= 2;
    // Two particles of 16x16 on screen from an 8x8 texture, averaged over 32 frames.
    EXPECT_FLOAT_EQ(stats.GetAverageFillRate() - fill, fed ? 2 * 256 / 32.0f : 0);
    EXPECT_FLOAT_EQ(stats.GetAverageSourcePixels() - source, fed ? 2 * 64 / 32.0f : 0);
  }
}

}  // namespace
