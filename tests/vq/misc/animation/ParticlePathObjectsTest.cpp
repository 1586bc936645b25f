// Particle objects: how the contour resizes the emitter in each mode, tints, the emitter
// left in place or carried along, emission started, restarted and stopped by key points and
// run ahead by the advance time; path objects hit within three units.
#include <gtest/gtest.h>

#include <string>

#include "ClipFixtures.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ParticleObject.h"
#include "vq/misc/animation/PathObject.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::misc::anim;
using Vec = misc::Vector<float>;
using misc::Poly4FromRect;
using misc::Rect;

// "fire": 100 particles a second from a 100 x 50 emitter; "small": the same from 10 x 10;
// "still": from one point, standing still. All live a second and emit for ever.
const char* kEffects =
    "<particle id='fire' emission='100' emiter_size='100 50' life_time_min='1000' life_time_max='1000' "
    "max_life_particles='512' flags='2048' size='1 1 1 0 0' start_color='-1' mid_color='-1' end_color='-1' "
    "tex_id='spark'/>"
    "<particle id='small' emission='100' emiter_size='10 10' life_time_min='1000' life_time_max='1000' "
    "max_life_particles='512' flags='2048' tex_id='spark'/>"
    "<particle id='still' emission='100' emiter_type='2' life_time_min='1000' life_time_max='1000' "
    "max_life_particles='512' flags='2048' size='1 1 1 0 0' start_color='-1' mid_color='-1' end_color='-1' "
    "tex_id='spark'/>";

// A rect of the given size centred on the origin; Centred(200, 100) starts at (-100, -50) and is
// 200 by 100.
Rect<float> Centred(float _w, float _h) { return Rect<float>(-_w / 2, -_h / 2, _w, _h); }

class ParticlePathObjectsTest : public ClipDrawingTest {
 protected:
  // Declares the three effects before any test constructs an object by effect id.
  void SetUp() override {
    ClipDrawingTest::SetUp();
    m_World.Particles(kEffects);
  }

  // Runs the clock in 50 ms frames, updating the object after each; a time that is not a multiple
  // of 50 rounds up, so 70 ms runs two frames.
  void Frames(CParticleObject& _object, int _ms) {
    for (int done = 0; done < _ms; done += 50) {
      m_Clock.Frame(50);
      _object.Update();
    }
  }
};

// fire's emitter is 100 by 50, so its own contour has corner 2 at (50, 25). A 200 by 100 contour
// doubles both axes; by default the emitter takes the new size and the rate rises with the area,
// 100 × 2 × 2 = 400, while the particles keep scale 1.
TEST_F(ParticlePathObjectsTest, TheContourResizesTheEmitterByMode) {
  CParticleObject object("fire");
  graphics::CParticleSystem& system = object.GetSystem();
  EXPECT_EQ(object.GetResourceId(), CClipObject::Id("fire"));
  EXPECT_EQ(object.GetPoly().Point(2), Vec(50, 25)) << "the emitter's own size about the position";

  object.SetPoly(Poly4FromRect(Centred(200, 100)));
  EXPECT_EQ(object.GetScaleFactor(), Vec(2, 2));
  EXPECT_EQ(system.GetEmission(), 400.f) << "four times the rate to fill four times the area";
  EXPECT_EQ(system.GetEmiterSize(), Vec(200, 100));
  EXPECT_EQ(system.GetScale(), Vec(1, 1));

  // In scale mode the rate stays 100 and the particles grow by the factor instead; once the
  // emitter is carried along with SetFixEmit(false), the system keeps its own emitter size and
  // scale 1.
  CParticleObject scaled("fire");
  scaled.SetScale(true);
  scaled.SetPoly(Poly4FromRect(Centred(200, 100)));
  EXPECT_EQ(scaled.GetSystem().GetEmission(), 100.f) << "scale mode: the rate stays";
  EXPECT_EQ(scaled.GetSystem().GetScale(), Vec(2, 2)) << "with the emitter placed, the particles grow";
  EXPECT_EQ(scaled.GetSystem().GetEmiterSize(), Vec(200, 100));
  scaled.SetFixEmit(false);
  EXPECT_EQ(scaled.GetSystem().GetScale(), Vec(1, 1)) << "carried along, the drawing scales instead";
  EXPECT_EQ(scaled.GetSystem().GetEmiterSize(), Vec(100, 50));
  EXPECT_EQ(scaled.GetSystem().GetEmission(), 100.f);

  // small's 10 by 10 emitter counts as 50 by 50, so a 100 by 100 contour gives a factor of 100 /
  // 50 = 2 rather than 10; ResetPoly brings it back to 1.
  CParticleObject small("small");
  small.SetPoly(Poly4FromRect(Centred(100, 100)));
  EXPECT_EQ(small.GetScaleFactor(), Vec(2, 2)) << "an emitter under 50 counts as 50";
  EXPECT_EQ(small.GetPoly().Point(2), Vec(50, 50));
  small.ResetPoly();
  EXPECT_EQ(small.GetScaleFactor(), Vec(1, 1));
}

// The advance time is set before SetParticle so it applies when the system is created. At 100
// particles a second, running 90 ms ahead emits 9, in steps of 20, 20, 20, 20 and 10 ms.
TEST_F(ParticlePathObjectsTest, TheAdvanceTimeRunsANewSystemAheadInTwentyMillisecondSteps) {
  CParticleObject object("");
  object.SetAdvanceTime(90);
  object.SetParticle("fire");
  EXPECT_EQ(object.GetSystem().GetTimer()->GetTime(), 90);
  EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), 9) << "four steps of 20 and one of 10 ms";
  LogCapture log;
  // 4000000000 ms is beyond MaximumAdvanceTime, so it is cut to that and logged.
  object.SetAdvanceTime(4000000000u);
  EXPECT_EQ(object.GetAdvanceTime(), CParticleObject::MaximumAdvanceTime) << "no particle lives longer";
  EXPECT_TRUE(log.Contains("Particle advance time 4000000000 ms is cut to 65500 ms"));
}

// A zero-alpha tint skips drawing but not updating: the particle count still rises over the next
// 100 ms.
TEST_F(ParticlePathObjectsTest, ATransparentTintDrawsNothingWhileTheSystemRuns) {
  CParticleObject object("fire");
  object.Play();
  Frames(object, 100);
  object.SetColor(graphics::Color(0x00FFFFFFu));
  object.Draw(&m_Frame.Renderer());
  EXPECT_TRUE(m_Frame.Vertices().empty());
  const u16 before = object.GetSystem().GetLifeParticlesCount();
  Frames(object, 100);
  EXPECT_GT(object.GetSystem().GetLifeParticlesCount(), before);
  object.SetColor(graphics::Color(0x80FFFFFFu));
  object.Draw(&m_Frame.Renderer());
  const auto vertices = m_Frame.Vertices();
  ASSERT_FALSE(vertices.empty());
  // The top byte of the diffuse colour carries the tint's 0x80.
  EXPECT_EQ(vertices[0].diffuse >> 24, 0x80u) << "tinted";
}

// still emits 100 a second from one point, 5 per 50 ms frame, and its particles stand still. With
// the emitter placed, moving the object from x = 100 to 300 leaves the first five at 100 and emits
// the next five further along.
TEST_F(ParticlePathObjectsTest, APlacedEmitterLeavesItsParticlesBehindACarriedOneTakesThemAlong) {
  CParticleObject placed("still");
  placed.Play();
  placed.ApplyPos(Vec(100, 100));
  Frames(placed, 50);
  ASSERT_EQ(placed.GetSystem().GetLifeParticlesCount(), 5);
  placed.ApplyPos(Vec(300, 100));
  Frames(placed, 50);
  const auto* particles = placed.GetSystem().GetParticles();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(particles[i].position.x, 100.f) << i;
  for (int i = 5; i < 10; ++i) EXPECT_GT(particles[i].position.x, 100.f) << "new ones come along the way " << i;

  CParticleObject carried("still");
  // Carried along, the system is drawn relative to the object, so moving it 200 to the right moves
  // the first drawn vertex 200 too, with no frame in between.
  carried.SetFixEmit(false);
  carried.Play();
  carried.ApplyPos(Vec(100, 100));
  Frames(carried, 50);
  carried.Draw(&m_Frame.Renderer());
  const float first = m_Frame.Vertices().at(0).x;
  // Clearing the recorded draws keeps the second read to the second draw only.
  m_Frame.ClearDraws();
  carried.ApplyPos(Vec(300, 100));
  carried.Draw(&m_Frame.Renderer());
  EXPECT_FLOAT_EQ(m_Frame.Vertices().at(0).x, first + 200.f) << "the whole system moves with the object";
}

// Every key point has the same position and a 100 by 50 contour, the size of fire's own emitter,
// so the scale stays 1 and the rate 100 a second. The key points at 0, 500, 1000 and 1500 ms carry
// the cf values whose effects the checks below name.
TEST_F(ParticlePathObjectsTest, KeyPointFlagsStartStopAndRestartTheEmission) {
  const std::string place = "p='100 100' py='-50 -25 50 -25 50 25 -50 25' c='-1'";
  m_World.Clips("<Clip id='fx' w='200' h='200'><particle id='p' p_id='fire' adv_time='100' vis='true' " + place +
                "><kp t='0' cf='1' " + place + "/><kp t='500' cf='4' " + place + "/><kp t='1000' cf='1' " + place +
                "/><kp t='1500' cf='2' " + place + "/><kp t='2000' " + place + "/></particle></Clip>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("fx"), true));
  auto& object = static_cast<CParticleObject&>(*clip.FindObject("p"));
  EXPECT_TRUE(object.GetSystem().IsPaused()) << "emission waits for the key point that starts it";
  EXPECT_EQ(object.GetAdvanceTime(), 100u);
  // Counts worked at 100 a second with one-second lives: starting 100 ms ahead gives 10, and nine
  // more 50 ms frames add 9 × 5 = 45 for 55; no particle reaches the end of its life in these
  // spans.
  const struct {
    int at;
    int count;
    const char* what;
  } checks[] = {
      {0, 10, "started, 100 ms ahead"},
      {450, 55, "five more a frame"},
      {500, 0, "stopped and cleared"},
      {950, 0, "stays stopped"},
      {1000, 10, "started again, 100 ms ahead"},
      {1450, 55, "running"},
      {1500, 10, "restarted"},
  };
  int clock = 0;
  // The first Update at clock 0 applies the key point at t = 0 before any frame passes.
  clip.Update();
  for (const auto& c : checks) {
    // The clock carries on from the previous check's time, so the frames between rows add up.
    for (; clock < c.at; clock += 50) {
      m_Clock.Frame(50);
      clip.Update();
    }
    EXPECT_EQ(object.GetSystem().GetLifeParticlesCount(), c.count) << c.what;
  }
  clip.Stop();
  EXPECT_FALSE(object.GetSystem().IsPaused()) << "a stopped object leaves its system's timer running";
}

// The curve runs from (0, 50) to (100, 50): key points at quad coordinates (0, 0) and (1, 0) on a
// contour 100 wide placed at (0, 50). Points 2 and 2.9 units away hit, as does one 2 before the
// start; 4 units above or past the end miss.
TEST_F(ParticlePathObjectsTest, APathObjectIsHitWithinThreeUnitsOfItsCurve) {
  m_World.Clips(
      "<Clip id='c' w='100' h='100'><path id='line' closed='0' p='0 50' py='0 0 100 0 100 10 0 10' vis='true'>"
      "<p a='0 0' p1='0 0' p2='0 0'/><p a='1 0' p1='1 0' p2='1 0'/></path></Clip>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("c"), true));
  CPathObject* path = clip.FindPathObject(CClip::Id("line"));
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path->GetType(), "path");
  const struct {
    Vec p;
    bool hit;
  } cases[] = {{{50, 52}, true}, {{50, 47.1f}, true}, {{50, 54}, false}, {{-2, 50}, true}, {{104, 50}, false}};
  for (const auto& c : cases) EXPECT_EQ(path->IsContains(c.p), c.hit) << c.p.x << " " << c.p.y;
  // A default path object has no key points, so there is nothing to hit.
  EXPECT_FALSE(CPathObject().IsContains(Vec(0, 0))) << "no curve, no hit";

  path->Draw(&m_Frame.Renderer());
  const auto vertices = m_Frame.Vertices();
  ASSERT_FALSE(vertices.empty());
  // Every drawn vertex uses DrawColor; after SetVisible(false) nothing is drawn.
  for (const auto& v : vertices) EXPECT_EQ(v.diffuse, CPathObject::DrawColor);
  m_Frame.ClearDraws();
  path->SetVisible(false);
  path->Draw(&m_Frame.Renderer());
  EXPECT_TRUE(m_Frame.Vertices().empty());
}

}  // namespace
