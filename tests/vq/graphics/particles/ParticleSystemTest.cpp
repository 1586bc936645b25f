// A particle system's emission, pool and movement, driven update by update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ParticleFixtures.h"
#include "support/SteppedClock.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;
using Vec = misc::Vector<float>;
using Particle = CParticleSystem::Particle;

constexpr float kPi = 3.14159265f;

// Each test restarts the shared random sequence, so seeded outcomes do not depend on test order.
class ParticleSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { CParticleRandom::SetSeed(CParticleRandom::InitialSeed); }

  CParticleSystem m_System{NewTimer()};
};

// The first value after start is ((7 * 16807 mod 2^32) >> 16 & 0x7FFF) / 32767.
TEST(ParticleRandom, StartsFromSevenAndRepeats) {
  CParticleRandom::SetSeed(CParticleRandom::InitialSeed);
  // 7 * 16807 = 117649, and 117649 >> 16 is 1, which gives 1/32767.
  EXPECT_FLOAT_EQ(CParticleRandom::Next(), 1.0f / 32767);
  EXPECT_EQ(CParticleRandom::GetSeed(), 7u * 16807u);
  std::vector<float> first;
  for (int i = 0; i < 100; ++i) first.push_back(CParticleRandom::Range(-2, 6));
  for (float r : first) {
    EXPECT_GE(r, -2.0f);
    EXPECT_LE(r, 6.0f);
  }
  // Seeding with the state after that first draw replays the same Range values, showing that the
  // sequence depends on the seed alone.
  CParticleRandom::SetSeed(7u * 16807u);
  for (float r : first) EXPECT_EQ(CParticleRandom::Range(-2, 6), r);
}

TEST_F(ParticleSystemTest, ContinuousEmissionCarriesTheRemainderOver) {
  ParticleDesc d = StillPoint();
  d.emission = 10;
  m_System.LoadDefinition(d);
  u32 before = 0;
  // 10 per second over 250 ms is 2.5 particles. The fraction carries over: 2 (0.5 left), then 3.0
  // gives 3, then 2 again, then 3.
  for (u32 expected : {2u, 3u, 2u, 3u}) {
    m_System.Update(250);
    EXPECT_EQ(m_System.GetLifeParticlesCount() - before, expected);
    before = m_System.GetLifeParticlesCount();
  }
}

TEST_F(ParticleSystemTest, BurstEmitsOncePerReset) {
  ParticleDesc d = StillBurst(20);
  m_System.LoadDefinition(d);
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 20);
  // Before the first update nothing lives, so the system counts as dead.
  EXPECT_TRUE(m_System.IsDead());
  m_System.Update(10);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 20);
  EXPECT_FALSE(m_System.IsDead());
  // A burst emits only on its first update; later updates add nothing.
  m_System.Update(10);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 20);
  m_System.Update(2000);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 0);
  EXPECT_TRUE(m_System.IsDead());
  // RestartBurst re-arms the burst. Reset also re-arms it and sets the timer back to 0, as the two
  // updates after it show.
  m_System.RestartBurst();
  m_System.Update(10);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 20);
  m_System.Reset();
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 0);
  EXPECT_EQ(m_System.GetTimer()->GetTime(), 0);
  m_System.Update(10);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 20);
  m_System.Update(10);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 20);
}

// The system lives 1000 ms; its elapsed time counts the update that is running.
TEST_F(ParticleSystemTest, EmissionEndsWithTheSystemLifeUnlessContinuousOrStopped) {
  // Live counts after four updates of 250 ms. For the plain case, the updates emit 2, 3 and 2, and
  // the fourth, whose elapsed time reaches the 1000 ms life, emits none: 7 in all.
  const struct {
    const char* name;
    u32 flags;
    float emission;
    u32 afterOneSecond;
  } cases[] = {
      {"runs for its life time", 0, 10, 7},
      {"continuous", ParticleFlagContinuous, 10, 10},
      {"stopped", ParticleFlagContinuous | ParticleFlagStopEmit, 10, 0},
      {"no emission", ParticleFlagContinuous, 0, 0},
      {"negative emission", ParticleFlagContinuous, -10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillPoint();
    d.flags = c.flags;
    d.emission = c.emission;
    d.system_life_time = 1000;
    d.life_time_min = d.life_time_max = 1500;
    system.LoadDefinition(d);
    for (int quarter = 0; quarter < 4; ++quarter) system.Update(250);
    EXPECT_EQ(system.GetLifeParticlesCount(), c.afterOneSecond);
    // Lives of 1500 ms keep any emitted particles alive at 1 s. A continuous system is never dead,
    // even with no particles, while the others die once their particles end.
    EXPECT_FALSE(system.IsDead());
    system.Update(5000);
    EXPECT_EQ(system.IsDead(), !(c.flags & ParticleFlagContinuous)) << system.GetLifeParticlesCount();
  }
}

// The pool maximum is the expected life × 1.5 × emission per second. For example, 2000 ms gives 3
// s × 100 = 300; a 1000 ms system life bounds the life, giving 150; a continuous system ignores
// that bound. The declared maximum caps the result, a burst needs only its emission, 512 is the
// ceiling, a negative declaration means 512, and 0 means 0.
TEST_F(ParticleSystemTest, PoolIsSizedFromEmissionAndExpectedLife) {
  const struct {
    const char* name;
    u32 flags;
    float emission, life, systemLife;
    s32 declared;
    int expected;
  } cases[] = {
      {"life x 1.5 x emission", 0, 100, 2000, 5000, 1000, 300},
      {"a shorter system life bounds the life", 0, 100, 2000, 1000, 1000, 150},
      {"continuous: the particle life alone", ParticleFlagContinuous, 100, 2000, 1000, 1000, 300},
      {"the declared maximum bounds it", 0, 100, 2000, 5000, 120, 120},
      {"burst: one burst", ParticleFlagBurst, 40, 2000, 5000, 1000, 40},
      {"never above 512", ParticleFlagContinuous, 1000, 2000, 0, 100000, 512},
      {"a negative declared maximum means the limit", 0, 100, 2000, 5000, -5, 512},
      {"nothing declared", 0, 100, 2000, 5000, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillPoint();
    d.flags = c.flags;
    d.emission = c.emission;
    d.life_time_max = c.life;
    d.system_life_time = c.systemLife;
    d.max_life_particles = c.declared;
    system.LoadDefinition(d);
    EXPECT_EQ(system.GetMaxLifeParticles(), c.expected);
  }
  // A higher emission grows the maximum while the pool was sized from the life.
  ParticleDesc d = StillPoint();
  d.emission = 10;
  d.life_time_max = 2000;
  d.system_life_time = 5000;
  d.max_life_particles = 1000;
  m_System.LoadDefinition(d);
  // 2 s × 1.5 × 10 = 30.
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 30);
  // Raising the emission resizes to 300. Lowering it never shrinks the maximum, a huge emission
  // stops at 512, and a negative emission is stored as 0.
  m_System.SetEmission(100);
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 300);
  m_System.SetEmission(50);
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 300);
  m_System.SetEmission(100000);
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 512);
  m_System.SetEmission(-4);
  EXPECT_EQ(m_System.GetEmission(), 0);
  // SetMaxLifeParticles clamps to the range 0..512.
  m_System.SetMaxLifeParticles(100000);
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 512);
  m_System.SetMaxLifeParticles(-1);
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 0);
}

TEST_F(ParticleSystemTest, EmissionStopsAtTheMaximumForTheFrame) {
  ParticleDesc d = StillPoint();
  // An unbounded emission fills the 512 slots in the first 20 ms frame. The next update adds
  // nothing because the pool is full.
  d.emission = 1e30f;
  d.max_life_particles = 1000;
  m_System.LoadDefinition(d);
  EXPECT_EQ(m_System.GetMaxLifeParticles(), 512);
  m_System.Update(20);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 512);
  EXPECT_EQ(m_System.GetPoolSize(), 512u);
  m_System.Update(20);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 512);
  // A life shorter than a frame's spread: only the first particles of the frame are born.
  ParticleDesc shortLived = StillPoint();
  shortLived.emission = 1e30f;
  // With a zero life, births spread back in time over the frame are already past their life. Only
  // the first one, born at age 0, is kept.
  shortLived.life_time_min = shortLived.life_time_max = 0;
  CParticleSystem system(NewTimer());
  system.LoadDefinition(shortLived);
  system.SetMaxLifeParticles(512);
  system.Update(20);
  EXPECT_EQ(system.GetLifeParticlesCount(), 1);
}

// With a 3000 ms system life, the 2000 ms life bounds the pool: 2 s × 1.5 × 100 = 300.
TEST_F(ParticleSystemTest, SteadyEmissionKeepsItsPoolAndTheLastDeathReleasesIt) {
  ParticleDesc d = StillPoint();
  d.emission = 100;
  d.life_time_min = 200;
  d.life_time_max = 2000;
  d.system_life_time = 3000;
  d.flags = 0;
  d.max_life_particles = 512;
  m_System.LoadDefinition(d);
  m_System.Update(20);
  const Particle* pool = m_System.GetParticles();
  const std::size_t size = m_System.GetPoolSize();
  EXPECT_EQ(size, 300u);
  // Throughout steady emission the pool pointer stays the same, so it is never reallocated, and
  // the live count never exceeds the pool.
  for (int frame = 0; frame < 140; ++frame) {
    m_System.Update(20);
    ASSERT_EQ(m_System.GetParticles(), pool) << frame;
    ASSERT_LE(m_System.GetLifeParticlesCount(), 300);
  }
  EXPECT_GT(m_System.GetLifeParticlesCount(), 50);
  // Emission ends at the 3000 ms system life. Up to 2400 ms more is enough for the longest 2000 ms
  // life to end, after which the last death frees the pool.
  for (int frame = 0; frame < 120 && m_System.GetLifeParticlesCount() > 0; ++frame) m_System.Update(20);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 0);
  EXPECT_EQ(m_System.GetPoolSize(), 0u);
  EXPECT_TRUE(m_System.IsDead());
}

// Removing a dead particle moves the last live one into its slot, so the order of survivors is
// predictable.
TEST_F(ParticleSystemTest, TheLastLiveParticleTakesTheSlotOfOneThatDied) {
  ParticleDesc d = StillBurst(6);
  d.life_time_min = 100;
  d.life_time_max = 900;
  d.start_speed_min = 10;
  d.start_speed_max = 10;
  d.spread = 6;
  m_System.LoadDefinition(d);
  m_System.Update(0);
  ASSERT_EQ(m_System.GetLifeParticlesCount(), 6);
  std::vector<Particle> expected(m_System.GetParticles(), m_System.GetParticles() + 6);
  // 500 ms lies between the 100 and 900 ms lives, so with this seed some particles die and some
  // survive.
  const u32 age = 500;
  // What the rule asks: a dead entry is replaced by the last live one, which is looked at next.
  for (std::size_t i = 0; i < expected.size();) {
    if (expected[i].life < age) {
      expected[i] = expected.back();
      expected.pop_back();
    } else {
      ++i;
    }
  }
  ASSERT_GT(expected.size(), 0u);
  ASSERT_LT(expected.size(), 6u) << "the seed should give lives on both sides of " << age;
  // A single 500 ms step ages every particle by 500. Those whose life is below that age are
  // removed by the swap rule.
  m_System.Update(age);
  ASSERT_EQ(m_System.GetLifeParticlesCount(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(m_System.GetParticles()[i].life, expected[i].life) << i;
    EXPECT_EQ(m_System.GetParticles()[i].age, age) << i;
  }
}

TEST_F(ParticleSystemTest, OneUpdatesParticlesAreSpreadBackAlongTheEmittersPath) {
  ParticleDesc d = StillPoint();
  d.emission = 40;
  m_System.LoadDefinition(d);
  // From (0,0) to (100,20) at 40 per second over 100 ms gives 4 births. Particle i is born 25·i ms
  // earlier and i/4 of the way back along the path; for example, i = 1 sits at (75,15) with age
  // 25.
  m_System.SetLocation(0, 0);
  m_System.SetLocation(100, 20);
  m_System.Update(100);
  ASSERT_EQ(m_System.GetLifeParticlesCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const Particle& p = m_System.GetParticles()[i];
    EXPECT_FLOAT_EQ(p.position.x, 100 - 100 * i / 4.0f) << i;
    EXPECT_FLOAT_EQ(p.position.y, 20 - 20 * i / 4.0f) << i;
    EXPECT_EQ(p.age, 25 * i) << i;
    // The origin holds the integer part of the birth position.
    EXPECT_EQ(p.origin_x, s16(p.position.x)) << i;
  }
  // Forgetting the old position: the next move starts a new path.
  m_System.Reset();
  // Without a previous position there is no path to spread along, so all four particles start at
  // 300.
  m_System.DropOldPos();
  m_System.SetLocation(300, 20);
  m_System.Update(100);
  ASSERT_EQ(m_System.GetLifeParticlesCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m_System.GetParticles()[i].position.x, 300) << i;
}

TEST_F(ParticleSystemTest, LivesAreCappedAndNeverWrapBackToYoung) {
  const struct {
    const char* name;
    float lifeMin, lifeMax;
    u16 expected;
  } cases[] = {{"70000 ms", 70000, 70000, 65500},
               {"negative", -300, -0.0f, 0},
               {"not a number", NAN, NAN, 0},
               {"1234.9 ms", 1234.9f, 1234.9f, 1234}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillBurst(1);
    d.life_time_min = c.lifeMin;
    d.life_time_max = c.lifeMax;
    system.LoadDefinition(d);
    system.Update(0);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    EXPECT_EQ(system.GetParticles()[0].life, c.expected);
  }
  // 655 steps of 100 ms reach 65500 ms; the next would wrap a 16-bit age to 64.
  ParticleDesc d = StillBurst(1);
  d.life_time_min = d.life_time_max = 70000;
  m_System.LoadDefinition(d);
  m_System.Update(0);
  // 655 × 100 = 65500 equals the life, and a particle whose age equals its life is still kept. The
  // next step removes it rather than letting its age wrap.
  for (int step = 0; step < 655; ++step) m_System.Update(100);
  ASSERT_EQ(m_System.GetLifeParticlesCount(), 1);
  EXPECT_EQ(m_System.GetParticles()[0].age, 65500);
  m_System.Update(100);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 0);
}

// One particle born at the emitter with speed 100 to the right, then two seconds of moving
// under each acceleration alone.
TEST_F(ParticleSystemTest, ParticlesMoveUnderTheirAccelerations) {
  // Direction π/2 points along +x. Each 1000 ms step changes velocity before position, and radial
  // and tangential pushes are zero while the particle still sits on its origin. So for radial 50,
  // step 1 gives v 100, x 100 and step 2 gives v 150, x 250. For gravity 30, y becomes 30 then 90.
  // With size 2, "times size" doubles the push per step and "over size" halves it. Wind acts only
  // with its flag.
  const struct {
    const char* name;
    u32 flags;
    float radial, tangential, gravity, wind, size;
    Vec velocity, position;
  } cases[] = {
      {"speed alone", 0, 0, 0, 0, 0, 1, {100, 0}, {200, 0}},
      {"radial, away from the origin", 0, 50, 0, 0, 0, 1, {150, 0}, {250, 0}},
      {"tangential, turning clockwise", 0, 0, 50, 0, 0, 1, {100, 50}, {200, 50}},
      {"gravity", 0, 0, 0, 30, 0, 1, {100, 60}, {200, 90}},
      {"gravity times size", ParticleFlagGravityBySize, 0, 0, 30, 0, 2, {100, 120}, {200, 180}},
      {"gravity over size", ParticleFlagGravityBySize | ParticleFlagGravityDividedBySize, 0, 0, 30, 0, 2,
       {100, 30}, {200, 45}},
      {"gravity on a vanishing size", ParticleFlagGravityBySize, 0, 0, 30, 0, 0, {100, 0}, {200, 0}},
      {"wind off", 0, 0, 0, 0, 20, 1, {100, 0}, {200, 0}},
      {"wind", ParticleFlagWind, 0, 0, 0, 20, 1, {140, 0}, {260, 0}},
      {"wind times size", ParticleFlagWind | ParticleFlagWindBySize, 0, 0, 0, 20, 2, {180, 0}, {320, 0}},
      {"wind over size", ParticleFlagWind | ParticleFlagWindBySize | ParticleFlagWindDividedBySize, 0, 0, 0, 20, 2,
       {120, 0}, {230, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillBurst(1, c.flags);
    d.life_time_min = d.life_time_max = 60000;
    d.direction = kPi / 2;
    d.start_speed_min = d.start_speed_max = 100;
    d.rad_acc_min = d.rad_acc_max = c.radial;
    d.tang_acc_min = d.tang_acc_max = c.tangential;
    d.grav_min = d.grav_max = c.gravity;
    d.wind_min = d.wind_max = c.wind;
    // Wind direction 0 points along +x.
    d.wind_direction = 0;
    for (float& s : d.size) s = c.size;
    d.size[ParticleCurveVariation] = d.size[ParticleCurveBaseVariation] = 0;
    system.LoadDefinition(d);
    system.Update(0);
    system.Update(1000);
    system.Update(1000);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    const Particle& p = system.GetParticles()[0];
    EXPECT_NEAR(p.velocity.x, c.velocity.x, 1e-3);
    EXPECT_NEAR(p.velocity.y, c.velocity.y, 1e-3);
    EXPECT_NEAR(p.position.x, c.position.x, 1e-3);
    EXPECT_NEAR(p.position.y, c.position.y, 1e-3);
  }
}

TEST_F(ParticleSystemTest, MovingTheEmitterMovesOriginsAndCarriesParticlesWhenAsked) {
  for (const bool carry : {false, true}) {
    SCOPED_TRACE(carry ? "carried" : "left behind");
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillBurst(1, carry ? ParticleFlagCarryParticles : 0u);
    system.LoadDefinition(d);
    // Moving the emitter always moves the origins, truncated toward zero (30.7 to 30, -5.2 to -5).
    // Positions follow only with the carry flag.
    system.SetLocation(10, 10);
    system.Update(0);
    system.SetLocation(30.7f, -5.2f);
    const Particle& p = system.GetParticles()[0];
    EXPECT_EQ(p.origin_x, 30);
    EXPECT_EQ(p.origin_y, -5);
    EXPECT_FLOAT_EQ(p.position.x, carry ? 30.7f : 10);
    EXPECT_FLOAT_EQ(p.position.y, carry ? -5.2f : 10);
    EXPECT_FLOAT_EQ(system.GetLocation().x, 30.7f);
  }
  // Radial acceleration pushes from the particle's origin, or from the emitter with 0x2000000.
  for (const bool fromEmitter : {false, true}) {
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillBurst(1, fromEmitter ? ParticleFlagAccelerateFromEmitter : 0u);
    d.rad_acc_min = d.rad_acc_max = 10;
    d.emiter_type = ParticleEmitterRectangle;
    system.LoadDefinition(d);
    system.SetLocation(0, 0);
    system.Update(0);
    system.SetLocation(0, 0.5f);  // the origin keeps its integer place
    // Dropping the old position keeps the update from spreading the birth back along the 0.5 px
    // move.
    system.DropOldPos();
    // The particle sits at (0, 0): from its origin there is no direction, from the emitter
    // (0, 0.5) the push points up.
    system.Update(1000);
    // A push of 10 per second over one second, away from (0, 0.5), gives velocity -10 in y.
    EXPECT_FLOAT_EQ(system.GetParticles()[0].velocity.y, fromEmitter ? -10 : 0) << fromEmitter;
  }
}

// With no angle the cone points up, (0,-100). The owner's angle π/2 turns it to +x. With the
// follow flag the cone points against the motion: moving right gives -x, moving up gives +y.
// Without the flag the motion is ignored.
TEST_F(ParticleSystemTest, TheConeAndTheEmitterTurnWithTheOwnerAndTheMotion) {
  const struct {
    const char* name;
    u32 flags;
    float extraAngle;
    Vec move;
    Vec velocity;
  } cases[] = {
      {"up by default", 0, 0, {0, 0}, {0, -100}},
      {"turned by the owner", 0, kPi / 2, {0, 0}, {100, 0}},
      {"moving right, cone follows", ParticleFlagFollowMotion, 0, {50, 0}, {-100, 0}},
      {"moving down, cone follows", ParticleFlagFollowMotion, 0, {0, 50}, {0, -100}},
      {"moving up, cone follows", ParticleFlagFollowMotion, 0, {0, -50}, {0, 100}},
      {"moving right without the flag", 0, 0, {50, 0}, {0, -100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillBurst(1, c.flags);
    d.start_speed_min = d.start_speed_max = 100;
    system.LoadDefinition(d);
    system.SetAngle(c.extraAngle);
    system.SetLocation(0, 0);
    system.SetLocation(c.move.x, c.move.y);
    // The move is already known from the two SetLocation calls, so dropping the old position here
    // still leaves the cone turned.
    system.DropOldPos();
    system.Update(0);
    ASSERT_EQ(system.GetLifeParticlesCount(), 1);
    EXPECT_NEAR(system.GetParticles()[0].velocity.x, c.velocity.x, 1e-3);
    EXPECT_NEAR(system.GetParticles()[0].velocity.y, c.velocity.y, 1e-3);
  }
}

TEST_F(ParticleSystemTest, EmitterShapesPlaceParticlesInsideOrOnTheirOutline) {
  const struct {
    const char* name;
    s32 type;
    u32 flags;
    float angle;
  } cases[] = {
      {"rectangle", ParticleEmitterRectangle, 0, 0},
      {"rectangle outline", ParticleEmitterRectangle, ParticleFlagOnOutline, 0},
      {"ellipse", ParticleEmitterEllipse, 0, 0},
      {"ellipse outline", ParticleEmitterEllipse, ParticleFlagOnOutline, 0},
      {"turned rectangle", ParticleEmitterRectangle, ParticleFlagOnOutline, kPi / 2},
      {"point", 7, 0, 0},
  };
  // Bounds are 80 by 40 around (500,300).
  const float w = 80, h = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSystem system(NewTimer());
    ParticleDesc d = StillBurst(200, c.flags);
    d.emiter_type = c.type;
    d.emiter_size = Vec(w, h);
    d.emiter_angle = c.angle;
    d.pos = Vec(500, 300);
    system.LoadDefinition(d);
    system.Update(0);
    ASSERT_EQ(system.GetLifeParticlesCount(), 200);
    const bool turned = c.angle != 0;
    // A quarter turn swaps the half extents, so the turned rectangle has a half-width of 20 and a
    // half-height of 40.
    const float hw = (turned ? h : w) / 2, hh = (turned ? w : h) / 2;
    for (int i = 0; i < 200; ++i) {
      const Vec o = system.GetParticles()[i].position - d.pos;
      const bool outline = c.flags & ParticleFlagOnOutline;
      // Type 7 is neither rectangle nor ellipse, and every particle lands on the emitter position.
      if (c.type == 7) {
        ASSERT_EQ(o, Vec(0, 0));
      } else if (c.type == ParticleEmitterRectangle) {
        ASSERT_LE(std::fabs(o.x), hw + 1e-3f);
        ASSERT_LE(std::fabs(o.y), hh + 1e-3f);
        if (outline) {
          ASSERT_TRUE(std::fabs(std::fabs(o.x) - hw) < 1e-3f || std::fabs(std::fabs(o.y) - hh) < 1e-3f) << o.x << " " << o.y;
        }
      } else {
        // The normalised ellipse equation gives 1 on the outline and below 1 inside.
        const float r = o.x * o.x / (hw * hw) + o.y * o.y / (hh * hh);
        if (outline) {
          ASSERT_NEAR(r, 1, 1e-3);
        } else {
          ASSERT_LE(r, 1 + 1e-3);
        }
      }
    }
  }
}

TEST_F(ParticleSystemTest, SizeSpinAndColoursStartFromTheirCurves) {
  ParticleDesc d = StillBurst(1);
  d.life_time_min = d.life_time_max = 1000;
  const float size[5] = {1, 2, 0.5f, 0, 0};
  const float spin[5] = {0.5f, 1.5f, 3.5f, 0, 0};
  std::copy(size, size + 5, d.size);
  std::copy(spin, spin + 5, d.spin);
  d.start_color = Color(0xFF102030u);
  d.mid_color = Color(0x80405060u);
  d.end_color = Color(0x00708090u);
  d.var_color = Color(0u);
  d.base_var_color = Color(0u);
  m_System.LoadDefinition(d);
  m_System.SetAngle(0.25f);
  m_System.Update(0);
  const Particle& p = m_System.GetParticles()[0];
  EXPECT_FLOAT_EQ(p.size, 1);
  // Over a 1000 ms life the two size speeds cover each half of 500 ms: (2 - 1) / 500 toward the
  // middle and (0.5 - 2) / 500 toward the end.
  EXPECT_FLOAT_EQ(p.size_speed1, 1.0f / 500);
  EXPECT_FLOAT_EQ(p.size_speed2, -1.5f / 500);
  // The spin starts turned by the owner's angle.
  EXPECT_FLOAT_EQ(p.rotation, 0.75f);
  EXPECT_FLOAT_EQ(p.rotation_speed1, 1.0f / 500);
  EXPECT_FLOAT_EQ(p.rotation_speed2, 2.0f / 500);
  const u8 expected[3][4] = {{0x10, 0x20, 0x30, 0xFF}, {0x40, 0x50, 0x60, 0x80}, {0x70, 0x80, 0x90, 0x00}};
  for (int ch = 0; ch < 4; ++ch) {
    EXPECT_EQ(p.start_color[ch], expected[0][ch]) << ch;
    EXPECT_EQ(p.mid_color[ch], expected[1][ch]) << ch;
    EXPECT_EQ(p.end_color[ch], expected[2][ch]) << ch;
  }
  m_System.Update(100);
  // 1 + 100 × (1/500) = 1.2.
  EXPECT_NEAR(m_System.GetParticles()[0].size, 1.2f, 1e-5);
  // Four steps at 1/500 reach 1.8. The fifth step, ending at age 500, uses -1.5/500 × 100 = -0.3.
  for (int step = 0; step < 4; ++step) m_System.Update(100);
  // From half of the life on (500 ms) the second speed applies.
  EXPECT_NEAR(m_System.GetParticles()[0].size, 1.8f - 0.3f, 1e-5);
  // Base variation adds the same amount to every colour of a particle; a sum past 255 stays 255.
  ParticleDesc varied = d;
  varied.base_var_color = Color(0xFFFFFFFFu);
  CParticleSystem system(NewTimer());
  system.LoadDefinition(varied);
  system.Update(0);
  const Particle& q = system.GetParticles()[0];
  // The added amount is read from the middle red byte and checked against the start and end reds.
  const int added = q.mid_color[0] - 0x40;
  EXPECT_GT(added, 0);
  EXPECT_EQ(q.start_color[0], 0x10 + added);
  EXPECT_EQ(q.end_color[0], std::min(255, 0x70 + added));
  // The start alpha is 0xFF, so any addition clamps at 255.
  EXPECT_EQ(q.start_color[3], 255);
}

TEST_F(ParticleSystemTest, TheSystemsTimerDrivesUpdateAndAdvanceTime) {
  CSteppedClock clock;
  ParticleDesc d = StillPoint();
  d.emission = 10;
  m_System.LoadDefinition(d);
  clock.Frame(100);
  // Update() with no argument takes the time elapsed on the system's own timer. While paused, that
  // time does not advance and nothing is emitted.
  m_System.Update();
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 1);
  m_System.Pause(true);
  EXPECT_TRUE(m_System.IsPaused());
  clock.Frame(100);
  m_System.Update();
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 1);
  m_System.Pause(false);
  clock.Frame(100);
  m_System.Update();
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 2);

  // Running ahead: 450 ms in steps of 100 end with the timer 450 ms on and 4 more particles.
  const int start = m_System.GetTimer()->GetTime();
  // 450 ms at 10 per second is 4.5 particles: 4 are born and 0.5 carries over.
  m_System.AdvanceTime(450, 100);
  EXPECT_EQ(m_System.GetTimer()->GetTime(), start + 450);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 6);
  // Zero time does nothing. A step of 0 still runs the 100 ms, and 0.5 + 1.0 = 1.5 gives one more
  // particle.
  m_System.AdvanceTime(0, 100);
  EXPECT_EQ(m_System.GetTimer()->GetTime(), start + 450);
  m_System.AdvanceTime(100, 0);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 7);
  m_System.Reset();
  EXPECT_EQ(m_System.GetTimer()->GetTime(), 0);
  EXPECT_EQ(m_System.GetLifeParticlesCount(), 0);
}

TEST_F(ParticleSystemTest, UpdateWithoutATimerReportsOnceAndDoesNothing) {
  LogCapture log;
  AssertionRecorder asserts;
  // Built without a timer, the system asserts and does not emit on Update.
  CParticleSystem system;
  ParticleDesc d = StillPoint();
  d.emission = 1000;
  system.LoadDefinition(d);
  system.Update();
  system.Update();
  EXPECT_EQ(system.GetLifeParticlesCount(), 0);
  EXPECT_TRUE(asserts.Saw("m_LocalTimer && \"You should set a timer for CParticleSystem\""));
  const std::string text = log.Text();
  const std::string line = "[particle][3]: particle system 'still' is updated without a timer";
  ASSERT_NE(text.find(line), std::string::npos) << text;
  // The log line appears only once across both updates. 'still' is the id of the definition the
  // test loads.
  EXPECT_EQ(text.find(line, text.find(line) + 1), std::string::npos) << text;
  EXPECT_FALSE(system.IsPaused());
  system.SetTimer(NewTimer());
  EXPECT_NE(system.GetTimer(), nullptr);
}

TEST_F(ParticleSystemTest, ACopyRunsOnItsOwnTimerFromTheSameState) {
  ParticleDesc d = StillPoint();
  d.emission = 50;
  d.start_speed_min = 10;
  d.start_speed_max = 60;
  d.spread = 2;
  m_System.LoadDefinition(d);
  m_System.Update(200);
  // The copy gets a timer of its own, distinct from the source's, but starts with the same
  // particles.
  CParticleSystem copy(m_System);
  ASSERT_NE(copy.GetTimer(), nullptr);
  EXPECT_NE(copy.GetTimer(), m_System.GetTimer());
  ASSERT_EQ(copy.GetLifeParticlesCount(), m_System.GetLifeParticlesCount());
  const u32 seed = CParticleRandom::GetSeed();
  m_System.Update(100);
  // Replaying the same seed makes both systems take identical draws, so their positions stay
  // equal.
  CParticleRandom::SetSeed(seed);
  copy.Update(100);
  ASSERT_EQ(copy.GetLifeParticlesCount(), m_System.GetLifeParticlesCount());
  for (u16 i = 0; i < copy.GetLifeParticlesCount(); ++i)
    EXPECT_EQ(copy.GetParticles()[i].position, m_System.GetParticles()[i].position) << i;
}

TEST_F(ParticleSystemTest, SettersKeepTheirValuesInRange) {
  m_System.LoadDefinition(StillPoint());
  // Direction and spread are given in degrees: 180 maps to 3.145 and 90 to 6.29/4, on a scale of
  // 6.29 per full turn.
  m_System.SetDirection(180);
  EXPECT_FLOAT_EQ(m_System.GetDefinition().direction, 3.145f);
  m_System.SetSpread(90);
  EXPECT_FLOAT_EQ(m_System.GetDefinition().spread, 6.29f / 4);
  m_System.SetLifeTimeMax(-5);
  m_System.SetLifeTimeMin(-5);
  EXPECT_EQ(m_System.GetDefinition().life_time_max, 0);
  EXPECT_EQ(m_System.GetDefinition().life_time_min, 0);
  // The first four size values are clamped at 0, while the fifth, -5, is stored unchanged.
  m_System.SetSize(-1, 2, -3, -4, -5);
  const float size[5] = {0, 2, 0, 0, -5};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m_System.GetDefinition().size[i], size[i]) << i;
  // The wind direction is in radians and becomes the unit vector (cos, sin), here (0, 1).
  m_System.SetWindDirection(kPi / 2);
  EXPECT_NEAR(m_System.GetDefinition().wind_vector.x, 0, 1e-6);
  EXPECT_FLOAT_EQ(m_System.GetDefinition().wind_vector.y, 1);
  m_System.SetEmiterSize(30, 40);
  EXPECT_EQ(m_System.GetEmiterSize(), Vec(30, 40));
  m_System.SetFlags(ParticleFlagAdditive);
  EXPECT_EQ(m_System.GetFlags(), u32(ParticleFlagAdditive));
  m_System.SetColors(Color(1, 2, 3), Color(4, 5, 6), Color(7, 8, 9));
  EXPECT_EQ(m_System.GetDefinition().end_color, Color(7, 8, 9));
}

}  // namespace
