// Key-point animation of one clip object: once, loop and ping-pong, forward and backward,
// interpolated or held, custom flags as events, the shorter way round a closed path, and
// key-point sounds started late through the real audio manager. One table drives an object
// kind that records what the animation applies.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ClipFixtures.h"
#include "vq/misc/animation/ClipSounds.h"
#include "vq/misc/animation/PathObject.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::misc::anim;
using Vec = misc::Vector<float>;

// Keeps what the animation applies; non-zero custom flags are kept as events.
class CRecordingObject : public CClipObject {
 public:
  // Only what the animation sets is kept; drawing and blending do nothing.
  void Draw(graphics::CRenderer*) override {}
  Vec GetPos() const override { return m_Pos; }
  void SetPoly(const misc::Poly<4>& _poly) override { m_Poly = _poly; }
  misc::Poly<4> GetPoly() const override { return m_Poly; }
  void ResetPoly() override {}
  void SetAngle(float _angle) override { m_Angle = _angle; }
  float GetAngle() const override { return m_Angle; }
  void SetColor(const graphics::Color& _color) override { m_Color = _color; }
  graphics::Color GetColor() const override { return m_Color; }
  void SetAdditiveBlend(bool) override {}
  bool IsAdditiveBlend() const override { return false; }
  u32 GetFlipFlags() const override { return m_Flips; }
  void SetFlipFlags(u32 _flags) override { m_Flips = _flags; }
  u32 GetCustomFlags() const override { return m_Custom; }
  // Only a non-zero set is recorded as an event, so m_Events counts the flagged key points
  // reached, while a zero still clears m_Custom.
  void SetCustomFlags(u32 _flags) override {
    m_Custom = _flags;
    if (_flags) m_Events.push_back(_flags);
  }
  const char* GetType() const override { return "recorder"; }
  // The copy constructor takes the recorded state along too, so a copy starts with the original's
  // events and apply count.
  CClipObject* Clone() const override { return new CRecordingObject(*this); }
  // Each call is counted, so the Applied checks can tell whether a step placed the object at all.
  void ApplyPos(const Vec& _pos) override {
    m_Pos = _pos;
    ++m_Applied;
  }

  Vec m_Pos;
  misc::Poly<4> m_Poly;
  float m_Angle = 0;
  graphics::Color m_Color;
  u32 m_Flips = 0;
  u32 m_Custom = 0;
  std::vector<u32> m_Events;
  int m_Applied = 0;
};

// The finder hands out its one path only when the id matches, and gives null for any other id or
// when no path is set.
class PathFinder : public CClipObject::LoadPathHelper {
 public:
  CPathObject* FindPath(const CClipObject::Id& _id) const override {
    return m_Path && m_Path->GetId() == _id ? m_Path : nullptr;
  }
  CPathObject* m_Path = nullptr;
};

// The square loop (0, 0) - (100, 100), closed, as a clip's path object "loop".
const char* kLoopPath =
    "<path id='loop' closed='1' p='0 0' py='0 0 100 0 100 100 0 100'><p a='0 0' p1='0 0' p2='0 0'/>"
    "<p a='1 0' p1='1 0' p2='1 0'/><p a='1 1' p1='1 1' p2='1 1'/><p a='0 1' p1='0 1' p2='0 1'/></path>";

// How the clock reaches a check: by 50 ms frames, or by one MoveTime or SetTime.
enum class Drive { Frames, Move, Set };

// A field left empty is not checked. at is both the time the clock is driven to and the elapsed
// time expected there.
struct Check {
  int at = 0;
  Drive drive = Drive::Frames;
  std::optional<float> x, coef, soundMs;
  std::optional<int> events, flags, sounds, time, applied;

  // The comma operator sets the field and then returns *this, so checks chain, as in
  // At(250).X(25).Time(250).
  Check& X(float _x) { return x = _x, *this; }
  Check& Coef(float _c) { return coef = _c, *this; }
  Check& Events(int _n) { return events = _n, *this; }
  Check& Flags(int _f) { return flags = _f, *this; }
  Check& Sounds(int _n) { return sounds = _n, *this; }
  Check& Time(int _t) { return time = _t, *this; }
  // How many positions were applied so far (loading places the object once).
  Check& Applied(int _n) { return applied = _n, *this; }
  // Where the first sound the test started stands, in milliseconds.
  Check& SoundAt(float _ms) { return soundMs = _ms, *this; }
};

Check At(int _ms, Drive _drive = Drive::Frames) {
  Check check;
  check.at = _ms;
  check.drive = _drive;
  return check;
}

struct AnimationCase {
  const char* name;
  std::string object;  // the object element; its clip also holds the loop path
  std::vector<Check> checks;
};

// Failures name the case instead of dumping its bytes.
void PrintTo(const AnimationCase& _case, std::ostream* _out) { *_out << _case.name; }

// The table is built once, on first use. Worked examples follow. Once: at 250 ms x is 25, a
// quarter of 0 to 100; at 1500 ms the time stays at 1000. Loop: 2500 ms reads as time 500, so x is
// 50. Ping-pong: at 1500 ms the object is on its way back, with time 500 and x 50. Closed path: at
// 750 ms the coefficient is 0.9 + 0.75 × 0.2 = 1.05, which wraps to 0.05. Before the first key
// point: SetTime(100) gives 3 + 97 × 0.1 = 12.7.
const std::vector<AnimationCase>& Cases() {
  static const std::vector<AnimationCase> cases = {
      {"once, interpolating",
       "<image id='o'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0'/></image>",
       {At(250).X(25).Time(250), At(950).X(95), At(1000).X(100), At(1500).X(100).Time(1000)}},
      {"once, held until the next key point",
       "<image id='o'><kp t='0' p='0 0'/><kp t='1000' p='100 0'/></image>",
       {At(250).X(0), At(950).X(0), At(1000).X(100)}},
      {"loop: the first key point and its sound fire again every period",
       "<image id='o' at='1'><kp t='0' p='0 0' cf='1' itpl='true'/><kp t='1000' p='100 0'/>"
       "<sd k='0' id='hum'/></image>",
       {At(0).X(0).Events(1).Sounds(1), At(950).X(95).Events(1).Sounds(1), At(1000).X(0).Events(2).Sounds(2),
        At(2000).Events(3).Sounds(3), At(2500).X(50).Events(3).Sounds(3).Time(500)}},
      {"ping-pong: there and back in a period of twice the last key time",
       "<image id='o' at='2'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0' itpl='true'/></image>",
       {At(500).X(50), At(1000).X(100), At(1500).X(50).Time(500), At(2000).X(0), At(2500).X(50).Time(500)}},
      {"backward once: starts at the last key point, ends at the first",
       "<image id='o' ad='1'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0' itpl='true'/></image>",
       {At(0).X(100), At(500).X(50).Time(500), At(1000).X(0), At(1500).X(0).Time(0)}},
      {"custom flags are seen only on their key point",
       "<image id='o'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0' cf='4' itpl='true'/>"
       "<kp t='2000' p='200 0'/></image>",
       {At(950).Flags(0).Events(0), At(1000).Flags(4).Events(1), At(1050).Flags(0).X(105)}},
      {"round a closed path the shorter way, through 1.0",
       "<image id='o' path='loop' snap='true'><kp t='0' k='0.9' itpl='true'/><kp t='1000' k='0.1'/></image>",
       {At(250).Coef(0.95f), At(750).Coef(0.05f), At(1000).Coef(0.1f)}},
      {"a key point passed 300 ms ago starts its sound 300 ms in",
       "<image id='o'><kp t='0' p='0 0'/><kp t='1000' p='100 0'/><sd k='1000' id='tone'/></image>",
       {At(1300, Drive::Move).X(100).Sounds(1).SoundAt(300)}},
      {"a sound shorter than the delay is not started",
       "<image id='o'><kp t='0' p='0 0'/><kp t='1000' p='100 0'/><sd k='1000' id='blip'/></image>",
       {At(1300, Drive::Move).X(100).Sounds(0)}},
      {"a single key point and its sound start once",
       "<image id='o'><kp t='0' p='7 0' cf='1'/><sd k='0' id='hum'/></image>",
       {At(0).X(7).Events(1).Sounds(1), At(500).X(7).Events(1).Sounds(1)}},
      {"a loop of no length plays once",
       "<image id='o' at='1'><kp t='0' p='0 0' cf='2'/><kp t='0' p='5 0' cf='1'/></image>",
       {At(0).X(5).Events(2), At(200).X(5).Events(2).Time(0)}},
      {"a clock before the first key point applies nothing",
       "<image id='o' at='1'><kp t='0' p='3 0' itpl='true'/><kp t='1000' p='100 0'/></image>",
       {At(-500, Drive::Set).X(3).Applied(2), At(100, Drive::Set).X(12.7f).Applied(3)}},
  };
  return cases;
}

// Each parameter gets a new fixture, so the world, clock and audio manager start afresh for each
// case.
class ClipObjectAnimationTest : public ::testing::TestWithParam<AnimationCase> {
 protected:
  ClipWorld m_World;
  CSteppedClock m_Clock;
};

TEST_P(ClipObjectAnimationTest, AppliesTheExpectedStates) {
  const AnimationCase& c = GetParam();
  // The audio manager is updated every frame along with the object, so started sounds move on and
  // can end.
  core::CAudioManager* audio = m_World.Audio();
  m_Clock.Frames(20);  // the time manager's first tick only takes its offset
  // The path comes before the object in the clip, so records[0] is the path and records[1] the
  // object.
  CompiledClips clips("<Clip id='c' w='100' h='100'>" + std::string(kLoopPath) + c.object + "</Clip>");
  const auto records = clips.Objects("c");
  ASSERT_EQ(records.size(), 2u);
  // The path is loaded first so that the finder can give it to the object while the object loads.
  CPathObject path;
  PathFinder finder;
  finder.m_Path = &path;
  path.Load(records[0], finder);
  {
    CRecordingObject object;
    object.Load(records[1], finder);
    object.Play();
    object.AnimateIfChanged();
    // clock follows the elapsed time. Frame checks must come in rising order and on multiples of
    // 50; otherwise the loop overshoots and the elapsed-time assertion fails.
    int clock = 0;
    for (const Check& check : c.checks) {
      if (check.drive == Drive::Frames) {
        for (; clock < check.at; clock += 50) {
          m_Clock.Frame(50);
          audio->Update();
          // Each frame runs Update and then AnimateIfChanged, in that order.
          object.Update();
          object.AnimateIfChanged();
        }
      } else {
        // Move and Set jump straight to the time in one call. The later Frame checks count on from
        // that time.
        clock = check.at;
        if (check.drive == Drive::Move)
          object.MoveTime(check.at, true);
        else
          object.SetTime(check.at, true);
      }
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(check.at) + " ms");
      // When the elapsed time is wrong, the remaining checks of the case would be read at the
      // wrong moment, so the case stops here.
      ASSERT_EQ(object.GetElapsedTime(), check.at);
      if (check.x) {
        EXPECT_NEAR(object.m_Pos.x, *check.x, 0.01f);
      }
      if (check.coef) {
        EXPECT_NEAR(object.GetState().coef, *check.coef, 0.01f);
      }
      if (check.events) {
        EXPECT_EQ(int(object.m_Events.size()), *check.events);
      }
      if (check.flags) {
        EXPECT_EQ(int(object.m_Custom), *check.flags);
      }
      if (check.sounds) {
        EXPECT_EQ(int(sounds::Count(&object)), *check.sounds);
      }
      if (check.time) {
        EXPECT_EQ(object.GetTime(), *check.time);
      }
      if (check.applied) {
        EXPECT_EQ(object.m_Applied, *check.applied);
      }
      if (check.soundMs) {
        // Sound id 1 is the first sound started in this world. The 50 ms tolerance is one frame
        // step.
        EXPECT_TRUE(audio->IsSound(1u));
        EXPECT_NEAR(audio->GetPosition(1u), *check.soundMs, 50.f);
      }
    }
  }
  // One more audio update runs after the object is destroyed, so that stopped sounds are no longer
  // counted as playing.
  audio->Update();
  EXPECT_EQ(audio->GetPlayingCount(), 0u) << "an object's end stops its sounds";
}

// Test names may hold only letters, digits and underscores, and the case names contain spaces and
// commas, so each case is named by its index.
INSTANTIATE_TEST_SUITE_P(KeyPoints, ClipObjectAnimationTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<AnimationCase>& _info) {
                           return "Case" + std::to_string(_info.index);
                         });

class ClipObjectTest : public ::testing::Test {
 protected:
  ClipWorld m_World;
  CSteppedClock m_Clock;
};

// For the loop, the key points at 200 and 1000 give a period of 1000. For the ping-pong, the last
// key time of 1000 is doubled to 2000.
TEST_F(ClipObjectTest, PeriodsTypesAndDirectionsAsDeclared) {
  CompiledClips clips(
      "<Clip id='c'><image id='loop' at='1'><kp t='200'/><kp t='1000'/></image>"
      "<image id='pp' at='2' ad='1'><kp t='0'/><kp t='1000'/></image></Clip>");
  const auto records = clips.Objects("c");
  PathFinder none;
  CRecordingObject loop, pingPong;
  loop.Load(records[0], none);
  pingPong.Load(records[1], none);
  EXPECT_EQ(loop.GetPeriodTime(), 1000) << "the last key point's time, not the span";
  EXPECT_EQ(pingPong.GetPeriodTime(), 2000);
  EXPECT_EQ(pingPong.GetAnimationDirection(), CClipObject::AnimationDirectionBackward);
  EXPECT_EQ(loop.GetAnimationState(), CClipObject::AnimationStateStopped) << "loaded objects wait for Play";
  // After the out-of-range type 5 the type still reads Loop, and after direction 2 the direction
  // still reads Forward.
  loop.SetAnimationType(5);
  EXPECT_EQ(loop.GetAnimationType(), CClipObject::AnimationTypeLoop);
  loop.SetAnimationDirection(2);
  EXPECT_EQ(loop.GetAnimationDirection(), CClipObject::AnimationDirectionForward);
  loop.SetAnimationType(CClipObject::AnimationTypePingPong);
  // Switching the same object to ping-pong doubles its period from 1000 to 2000.
  EXPECT_EQ(loop.GetPeriodTime(), 2000);
  EXPECT_EQ(loop.GetKeyPointsCount(), 2u);
  // Key point 0 has no sound, so its id is empty. FindKeyPoint matches exact times only, so 1000
  // finds a key point and 999 does not.
  EXPECT_EQ(loop.GetSound(0), CClipObject::Id(""));
  ASSERT_NE(loop.FindKeyPoint(1000), nullptr);
  EXPECT_EQ(loop.FindKeyPoint(999), nullptr);
}

TEST_F(ClipObjectTest, PausedObjectsStandStoppedOnesShowStillFramesWithoutSound) {
  core::CAudioManager* audio = m_World.Audio();
  m_Clock.Frames(20);
  CompiledClips clips(
      "<Clip id='c'><image id='o'><kp t='0' p='0 0' cf='1' itpl='true'/><kp t='1000' p='100 0' itpl='true'/>"
      "<kp t='2000' p='0 0'/><sd k='0' id='hum'/></image></Clip>");
  PathFinder none;
  CRecordingObject object;
  object.Load(clips.Objects("c")[0], none);
  object.Play();
  // Unlike the table test, this lambda runs only AnimateIfChanged each frame, without Update.
  auto frames = [&](int _ms) {
    for (int done = 0; done < _ms; done += 50) {
      m_Clock.Frame(50);
      audio->Update();
      object.AnimateIfChanged();
    }
  };
  object.AnimateIfChanged();
  // 500 ms into a linear move from 0 to 100 over 1000 ms puts x at 50, and the sound of key point
  // 0 is playing.
  frames(500);
  ASSERT_EQ(sounds::Count(&object), 1u);

  object.Pause();
  EXPECT_EQ(object.GetAnimationState(), CClipObject::AnimationStatePaused);
  frames(500);
  EXPECT_EQ(object.GetElapsedTime(), 500) << "the clock stands";
  EXPECT_NEAR(object.m_Pos.x, 50.f, 0.01f);
  object.Play();
  frames(250);
  EXPECT_NEAR(object.m_Pos.x, 75.f, 0.01f) << "goes on from where it stood";

  object.Stop();
  EXPECT_EQ(sounds::Count(&object), 0u) << "Stop ends the object's sounds";
  EXPECT_EQ(object.GetElapsedTime(), 0);
  object.SetTime(1500, true);
  // 1500 ms lies halfway between 100 at 1000 ms and 0 at 2000 ms, which gives 50.
  EXPECT_NEAR(object.m_Pos.x, 50.f, 0.01f) << "a still frame at 1500 ms";
  object.SetTime(0, true);
  EXPECT_EQ(object.m_Custom, 1u) << "a still frame on a key point shows its flags";
  object.SetTime(2500, true);
  EXPECT_EQ(object.m_Pos.x, 0.f) << "past the end: the last key point";
  EXPECT_EQ(object.m_Custom, 0u);
  EXPECT_EQ(sounds::Count(&object), 0u) << "still frames start no sound";
}

// The loop restarts at 1000 ms and reaches key point 0 and its sound again. While sounds are
// disabled, that start is skipped and the running sound is silenced instead.
TEST_F(ClipObjectTest, DisabledSoundsAreMutedAndNotStarted) {
  core::CAudioManager* audio = m_World.Audio();
  m_Clock.Frames(20);
  CompiledClips clips(
      "<Clip id='c'><image id='o' at='1'><kp t='0' p='0 0'/><kp t='1000' p='1 0'/><sd k='0' id='hum'/></image>"
      "</Clip>");
  PathFinder none;
  CRecordingObject object;
  object.Load(clips.Objects("c")[0], none);
  object.Play();
  object.AnimateIfChanged();
  ASSERT_TRUE(audio->IsSound(1u));
  object.DisableSounds(true);
  EXPECT_EQ(audio->GetVolume(1u), 0.f);
  object.MoveTime(1000, true);
  EXPECT_EQ(sounds::Count(&object), 1u) << "the key point at 1000 ms starts no sound";
  object.DisableSounds(false);
  // Enabling sounds again puts the sound back at its full volume rather than leaving it at 0.
  EXPECT_EQ(audio->GetVolume(1u), audio->GetMaxVolume(1u));
}

// A MoveTime to an earlier time raises the assertion that is recorded below. The object still goes
// on to reach its last key point when moved forward afterwards.
TEST_F(ClipObjectTest, MovingTheTimeBackIsReportedAndSurvived) {
  CompiledClips clips("<Clip id='c'><image id='o'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0'/></image></Clip>");
  PathFinder none;
  CRecordingObject object;
  object.Load(clips.Objects("c")[0], none);
  object.Play();
  object.MoveTime(800, true);
  EXPECT_NEAR(object.m_Pos.x, 80.f, 0.01f);
  AssertionRecorder asserts;
  object.MoveTime(200, true);
  EXPECT_TRUE(asserts.Saw("time >= m_LastInterpolateTime"));
  object.MoveTime(1000, true);
  EXPECT_EQ(object.m_Pos.x, 100.f) << "forward from there the animation ends as declared";
}

// Scripts can make objects without a declaration: they answer as empty objects.
TEST_F(ClipObjectTest, AnObjectWithoutADeclarationIsEmpty) {
  // An object that was never loaded is tested; every query still answers, and each control call
  // does nothing.
  CRecordingObject object;
  EXPECT_TRUE(object.GetId().empty());
  EXPECT_EQ(object.GetKeyPointsCount(), 0u);
  EXPECT_EQ(object.GetTime(), 0);
  EXPECT_EQ(object.GetPeriodTime(), 0);
  EXPECT_EQ(object.GetState().coef, 0.f);
  {
    AssertionRecorder asserts;
    // IsSnapToPath raises the assertion that is recorded here and still answers false.
    EXPECT_FALSE(object.IsSnapToPath());
    EXPECT_TRUE(asserts.Saw("m_Base != 0"));
  }
  object.SetPos(Vec(4, 5));
  EXPECT_EQ(object.m_Pos, Vec(4, 5));
  object.Play();
  object.SetTime(300, true);
  object.MoveTime(400, true);
  object.Pause();
  object.Stop();
  object.AnimateIfChanged();
  // m_Applied being 1 shows that SetPos reached ApplyPos, and that Play, the time calls and
  // AnimateIfChanged placed nothing.
  EXPECT_EQ(object.m_Applied, 1) << "nothing but SetPos placed it";
  EXPECT_EQ(object.FindKeyPointForWrite(0), nullptr);
}

// The original plays and is paused at once, so its elapsed time stays 0. The key point changed to
// 200 before Clone belongs to the copy, and the later change to 300 stays with the original.
TEST_F(ClipObjectTest, CopiesRunOnTheirOwnClockAndOwnKeyPoints) {
  m_Clock.Frames(20);
  CompiledClips clips("<Clip id='c'><image id='o'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0'/></image></Clip>");
  PathFinder none;
  CRecordingObject object;
  object.Load(clips.Objects("c")[0], none);
  object.Play();
  object.Pause();
  m_Clock.Frames(300);
  KeyPoint* own = object.FindKeyPointForWrite(1000);
  ASSERT_NE(own, nullptr);
  own->pos = Vec(200, 0);
  std::unique_ptr<CClipObject> copy(object.Clone());
  own->pos = Vec(300, 0);
  auto& recorded = static_cast<CRecordingObject&>(*copy);
  // The 300 ms that pass while paused do not count for the copy. After 500 ms of play it is
  // halfway from 0 to 200, at 100.
  copy->Play();
  m_Clock.Frames(500);
  copy->AnimateIfChanged();
  EXPECT_EQ(copy->GetElapsedTime(), 500);
  EXPECT_EQ(object.GetElapsedTime(), 0) << "the original stays paused";
  EXPECT_NEAR(recorded.m_Pos.x, 100.f, 0.01f) << "the copy's own key point of 200, halfway";
}

// A frame between two key points reads the way it keeps: a copy keeps its own key points,
// not the way into the original's, which go with it.
TEST_F(ClipObjectTest, ACopyMadeBetweenKeyPointsMovesOnItsOwnKeyPointsOnceTheOriginalIsGone) {
  // At 200 ms x is 20. After the original is changed and destroyed, the copy at 500 ms reads 50,
  // halfway towards its own key point of 100.
  m_Clock.Frames(20);
  CompiledClips clips("<Clip id='c'><image id='o'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0'/></image></Clip>");
  PathFinder none;
  auto object = std::make_unique<CRecordingObject>();
  object->Load(clips.Objects("c")[0], none);
  object->Play();
  ASSERT_NE(object->FindKeyPointForWrite(1000), nullptr);
  m_Clock.Frames(200);
  object->AnimateIfChanged();
  ASSERT_EQ(object->m_Pos.x, 20.f);
  std::unique_ptr<CClipObject> copy(object->Clone());
  object->FindKeyPointForWrite(1000)->pos = Vec(300, 0);
  object.reset();
  m_Clock.Frames(300);
  copy->AnimateIfChanged();
  ASSERT_EQ(copy->GetElapsedTime(), 500);
  EXPECT_EQ(static_cast<CRecordingObject&>(*copy).m_Pos.x, 50.f);
}

}  // namespace
