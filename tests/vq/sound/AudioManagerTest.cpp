/*
 * Exercises the audio manager singleton on sound files generated into a working folder and
 * declared through properties/sounds.xml. SetUp writes a 2 s stereo tone, a 0.1 s mono tone and a
 * copy of the latter cut to its header pages; StartManager then takes the instance, and Declare
 * loads the declarations and hands them to AddItem. Game time comes from a stepped clock: Frames
 * advances it in 20 ms steps with an Update after each, while RealFrames also sleeps so that the
 * device, which mixes at its own pace, really plays. A loopback subclass renders the mix to
 * measure how volumes reach the output.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/AudioManager.h"
#include "vq/core/TimeManager.h"
#include "vq/diag/Message.h"
#include "vq/sound/OggFixture.h"
#include "vq/sound/OpenAlPool.h"
#include "vq/sound/SoundDeclarationsLoader.h"
#include "vq/sound/SoundTestSupport.h"

using vq::core::CAudioManager;

namespace {


// Each entry tests one feature: tone sets every per-sound value, the three short entries differ
// only in repeat, missing names a file that is never written, and mute_loop loops the header-only
// file.
const char* kSounds = R"(<?xml version="1.0" encoding="UTF-8"?>
<sounds>
  <sound id="tone" file="sounds/tone.ogg" group_template="sfx" volume="60" balance="0.5"
         priority="3" repeat="2" speed="1.25"/>
  <sound id="loop" file="sounds/short.ogg" group_template="music" repeat="-1"/>
  <sound id="short3" file="sounds/short.ogg" repeat="3"/>
  <sound id="short1" file="sounds/short.ogg" repeat="1"/>
  <sound id="short0" file="sounds/short.ogg" repeat="0"/>
  <sound id="limited" file="sounds/tone.ogg" max_concurrent_sound_play="2"/>
  <sound id="delayed" file="sounds/tone.ogg" concurrent_sound_play_delay="300"/>
  <sound id="missing" file="sounds/none.ogg"/>
  <sound id="mute_loop" file="sounds/headers_only.ogg" repeat="-1"/>
</sounds>)";

class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vq::diag::message::Supress(true);
    k47test::ToneParams tone;
    tone.seconds = 2.0;
    // At 22050 Hz for 2 s, the tone later reports a length of 2000 ms.
    tone.rate = 22050;
    m_Folder.Put("sounds/tone.ogg", k47test::MakeTone(tone));
    k47test::ToneParams shortTone;
    shortTone.channels = 1;
    shortTone.rate = 22050;
    shortTone.seconds = 0.1;
    // The bytes are kept so the header-only file can be cut from them: everything before the third
    // page, found by searching for the page marker again past the second one.
    const std::string shortBytes = k47test::MakeTone(shortTone);
    m_Folder.Put("sounds/short.ogg", shortBytes);
    // Valid headers and no audio: it opens, but never delivers a sample.
    m_Folder.Put("sounds/headers_only.ogg",
                 shortBytes.substr(0, shortBytes.find("OggS", shortBytes.find("OggS", 1) + 1)));
    m_Folder.Put("properties/sounds.xml", kSounds);
    StartManager();
  }

  virtual void StartManager() {
    m_Audio = CAudioManager::Instance();
    // A failed assertion here returns from this function and, being fatal during SetUp, keeps the
    // test body from running.
    ASSERT_TRUE(m_Audio->IsAudioAvailable());
    Declare();
  }

  void Declare() {
    vq::sound::CSoundDeclarations declarations;
    declarations.Load();
    m_Audio->AddItem(declarations);
    declarations.Release();
    Frames(20);  // the time manager's first tick only takes its offset
  }

  void TearDown() override {
    CAudioManager::DestroyInstance();
    vq::diag::message::Supress(false);
  }

  // Frames of 20 ms of game time, ticked as the application does.
  void Frames(vq::u32 _ms) {
    for (vq::u32 done = 0; done < _ms; done += 20) {
      // The last step is shorter when _ms is not a multiple of 20: Frames(50) ticks 20, 20 and 10
      // ms, and Frames(0) ticks nothing.
      m_Clock.Frame(std::min<vq::u32>(20, _ms - done));
      m_Audio->Update();
    }
  }

  // Real-time frames, for what the null device plays at its own pace.
  void RealFrames(int _ms) {
    // Each step sleeps 10 ms before ticking, so _ms rounds up to whole steps: RealFrames(15) takes
    // two.
    for (int done = 0; done < _ms; done += 10) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      m_Clock.Frame(10);
      m_Audio->Update();
    }
  }

  // Game time and the tick count both follow the test's own clock.
  k47test::CSteppedClock m_Clock;

  k47test::LogCapture m_Log;
  k47test::WorkingFolder m_Folder;
  CAudioManager* m_Audio = nullptr;
};

TEST_F(AudioManagerTest, PlayIdsStartAtOneAndAreNeverReused) {
  // -2 in every parameter plays with the declared values, as the next test shows; an undeclared or
  // empty name returns 0 without using an id.
  EXPECT_EQ(m_Audio->Play("nothing", -2, -2, -2, -2, -2), 0u) << "undeclared: takes no id";
  EXPECT_EQ(m_Audio->Play("", -2, -2, -2, -2, -2), 0u);
  EXPECT_EQ(m_Audio->Play("missing", -2, -2, -2, -2, -2), 0u) << "its file was not found";
  EXPECT_FALSE(m_Audio->IsSound("missing"));
  // Ids count from 1; 0 means the start was refused.
  EXPECT_EQ(m_Audio->Play("loop", -2, -2, -2, -2, -2), 1u);
  for (vq::u32 id = 2; id <= 32; ++id) EXPECT_EQ(m_Audio->Play("loop", -2, -2, -2, -2, -2), id);
  EXPECT_EQ(m_Audio->Play("loop", -2, -2, -2, -2, -2), 0u) << "no 33rd source";
  EXPECT_TRUE(m_Log.Contains("exceeded allowed maximum (32)."));
  EXPECT_EQ(m_Audio->GetPlayingCount(), 32u);
  EXPECT_TRUE(m_Audio->Stop(5u, 0));
  Frames(20);
  EXPECT_EQ(m_Audio->Play("loop", -2, -2, -2, -2, -2), 34u) << "the failed start used 33";
}

TEST_F(AudioManagerTest, KeepValuesPlayWithTheDeclaredParameters) {
  const vq::u32 id = m_Audio->Play("tone", -2, -2, -2, -2, -2);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(m_Audio->GetVolume(id), 60.f);
  EXPECT_EQ(m_Audio->GetBalance(id), 0.5f);
  EXPECT_EQ(m_Audio->GetPriority(id), 3);
  EXPECT_EQ(m_Audio->GetRepeatCount(id), 2);
  EXPECT_EQ(m_Audio->GetSpeed(id), 1.0f) << "speed has no effect";
  EXPECT_EQ(m_Audio->GetMaxVolume(id), 60.f);

  // Given values: balance before volume, as the manager's own order has it.
  const vq::u32 given = m_Audio->Play("tone", -1.f, 30.f, 1, 5, 2.f);
  // After the name, the parameters run balance, volume, priority, repeat count and speed, and each
  // given value replaces the declared one.
  EXPECT_EQ(m_Audio->GetBalance(given), -1.f);
  EXPECT_EQ(m_Audio->GetVolume(given), 30.f);
  EXPECT_EQ(m_Audio->GetPriority(given), 1);
  EXPECT_EQ(m_Audio->GetRepeatCount(given), 5);
}

// Out-of-range and NaN values are clamped; unknown ids and names answer false, 0 or 0.0.
TEST_F(AudioManagerTest, BadValuesAreClampedAndUnknownIdsAnswerNothing) {
  // Balance 7 is clamped to 1, volume 250 to 100 and priority -9 to 0, while repeat -9 reads back
  // as -1.
  const vq::u32 id = m_Audio->Play("tone", 7.f, 250.f, -9, -9, -2);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(m_Audio->GetBalance(id), 1.f);
  EXPECT_EQ(m_Audio->GetVolume(id), 100.f);
  EXPECT_EQ(m_Audio->GetPriority(id), 0);
  EXPECT_EQ(m_Audio->GetRepeatCount(id), -1);
  const struct {
    float in, out;
  } volumes[] = {{-5.f, 0.f}, {NAN, 0.f}, {1e30f, 100.f}, {-INFINITY, 0.f}, {42.f, 42.f}};
  // Each input goes through the per-sound, master and group setters, which clamp alike: negatives,
  // NaN and -infinity become 0, and 1e30 becomes 100.
  for (const auto& v : volumes) {
    m_Audio->SetVolume(id, v.in, 0, 0);
    EXPECT_EQ(m_Audio->GetVolume(id), v.out) << v.in;
    m_Audio->SetGlobalVolume(v.in);
    EXPECT_EQ(m_Audio->GetGlobalVolume(), v.out) << v.in;
    m_Audio->SetGroupVolume("sfx", v.in);
    EXPECT_EQ(m_Audio->GetGroupVolume("sfx"), v.out) << v.in;
  }
  // Unlike volume, a NaN balance lands at the low end, -1.
  m_Audio->SetBalance(id, NAN, 0, 0);
  EXPECT_EQ(m_Audio->GetBalance(id), -1.f);
  // NaN for the duration and delay does not hold the change back: two frames later the volume is
  // 50.
  m_Audio->SetVolume(id, 50.f, NAN, NAN);
  Frames(40);
  EXPECT_EQ(m_Audio->GetVolume(id), 50.f);

  const vq::u32 unknown = 999;
  EXPECT_FALSE(m_Audio->Stop(unknown, 0));
  EXPECT_FALSE(m_Audio->Stop("nothing", 0));
  EXPECT_FALSE(m_Audio->Pause(unknown, true));
  EXPECT_FALSE(m_Audio->IsSound(unknown));
  EXPECT_FALSE(m_Audio->SetVolume(unknown, 10, 0, 0));
  EXPECT_FALSE(m_Audio->SetVolume("nothing", 10, 0, 0));
  EXPECT_FALSE(m_Audio->SetPosition(unknown, 1.f));
  EXPECT_FALSE(m_Audio->SetPlayDelay("", 1.f));
  EXPECT_EQ(m_Audio->GetVolume(unknown), 0.f);
  EXPECT_EQ(m_Audio->GetSpeed("nothing"), 0.f);
  EXPECT_EQ(m_Audio->GetLength("nothing"), 0.0);
  EXPECT_EQ(m_Audio->GetPosition(unknown), 0.f);
  EXPECT_EQ(m_Audio->GetItemName(nullptr), nullptr);
}

TEST_F(AudioManagerTest, GroupsAndMasterVolumeMultiplyIntoTheGain) {
  // An unknown group reads 100, and setting a group's volume creates it with that value.
  EXPECT_EQ(m_Audio->GetGroupVolume("unknown group"), 100.f);
  m_Audio->SetGroupVolume("new group", 40.f);
  EXPECT_EQ(m_Audio->GetGroupVolume("new group"), 40.f);

  vq::sound::CSoundType type;
  ASSERT_TRUE(type.Init("sounds/tone.ogg", -1, false));
  const struct {
    float master, group, volume;
    int percent;
  } cases[] = {{50, 50, 100, 25}, {33, 100, 10, 3}, {100, 100, 100, 100}, {0, 100, 100, 0},
               {100, 0, 100, 0},  {80, 50, 30, 12}};
  // Effective volume is master times group times volume as a percentage, cut to a whole number: 33
  // × 100 × 10 / 10000 = 3.3 gives 3, and 80 × 50 × 30 / 10000 gives 12.
  for (const auto& c : cases) {
    m_Audio->SetGlobalVolume(c.master);
    m_Audio->SetGroupVolume("g", c.group);
    type.SetGroup("g");
    type.SetVolume(c.volume, 0, 0);
    vq::sound::CSound sound(&type);
    ASSERT_TRUE(sound.Play(-2, -2, -2, -2, -2));
    EXPECT_EQ(sound.GetEffectiveVolume(), c.percent) << c.master << " " << c.group << " " << c.volume;
  }
}

TEST_F(AudioManagerTest, StoppedSoundsLeaveTheRepositoryAtTheNextUpdate) {
  const vq::u32 a = m_Audio->Play("loop", -2, -2, -2, -2, -2);
  const vq::u32 b = m_Audio->Play("tone", -2, -2, -2, -2, -2);
  const vq::u32 c = m_Audio->Play("tone", -2, -2, -2, -2, -2);
  EXPECT_TRUE(m_Audio->Stop(a, 0));
  EXPECT_EQ(m_Audio->GetVolume(a), 0.f) << "silent at once";
  EXPECT_TRUE(m_Audio->IsSound(a)) << "until the next update";
  m_Audio->Update();
  EXPECT_FALSE(m_Audio->IsSound(a));
  // Stopping by name stops both tone instances; StopAll then finds nothing left, and after one
  // Update neither an entry nor a source remains.
  EXPECT_TRUE(m_Audio->Stop("tone", 0));
  m_Audio->StopAll(0);
  m_Audio->Update();
  EXPECT_FALSE(m_Audio->IsSound(b) || m_Audio->IsSound(c));
  EXPECT_EQ(m_Audio->GetPlayingCount(), 0u);
  EXPECT_EQ(vq::sound::CAlSourcePool::Instance().GetRunningSourcesCount(), 0u);
}

TEST_F(AudioManagerTest, StopGroupWaitsAtFullVolumeWhereStopByIdFades) {
  const vq::u32 grouped = m_Audio->Play("loop", -2, 100, -2, -2, -2);
  const vq::u32 faded = m_Audio->Play("tone", -2, 100, -2, -2, -2);
  // Both stops get 2000 ms: the group stop holds full volume and ends when the time is up, while
  // the stop by id fades linearly, reaching 50 at the midpoint within frame granularity; by 2100
  // ms both are gone.
  m_Audio->StopGroup("music", 2000);
  m_Audio->Stop(faded, 2000);
  Frames(1000);
  EXPECT_EQ(m_Audio->GetVolume(grouped), 100.f);
  EXPECT_NEAR(m_Audio->GetVolume(faded), 50.f, 1.5f);
  EXPECT_TRUE(m_Audio->IsSound(grouped) && m_Audio->IsSound(faded));
  Frames(1100);
  EXPECT_FALSE(m_Audio->IsSound(grouped));
  EXPECT_FALSE(m_Audio->IsSound(faded));
}

TEST_F(AudioManagerTest, TimedVolumeChangesWaitTheirDelayAndMoveLinearly) {
  const vq::u32 ramp = m_Audio->Play("loop", -2, 100, -2, -2, -2);
  const vq::u32 jump = m_Audio->Play("loop", -2, 100, -2, -2, -2);
  const vq::u32 both = m_Audio->Play("loop", -2, 100, -2, -2, -2);
  // SetVolume takes target, duration and delay: ramp waits 500 ms and then goes from 100 to 40
  // over 1000 ms (70 at 1000 ms), jump waits 500 ms and changes at once, and the two ChangeVolume
  // calls on both run together, -30 over 200 ms, giving 85 after 100 ms.
  m_Audio->SetVolume(ramp, 40, 1000, 500);
  m_Audio->SetVolume(jump, 40, 0, 500);
  m_Audio->ChangeVolume(both, -10, 200, 0);
  m_Audio->ChangeVolume(both, -20, 200, 0);
  const struct {
    vq::u32 at;
    float ramp, jump, both;
  } steps[] = {{100, 100, 100, 85}, {200, 100, 100, 70}, {480, 100, 100, 70},
               {500, 100, 40, 70},  {1000, 70, 40, 70},  {1500, 40, 40, 70},
               {2000, 40, 40, 70}};
  vq::u32 now = 0;
  for (const auto& s : steps) {
    Frames(s.at - now);
    now = s.at;
    EXPECT_NEAR(m_Audio->GetVolume(ramp), s.ramp, 0.01f) << s.at;
    EXPECT_NEAR(m_Audio->GetVolume(jump), s.jump, 0.01f) << s.at;
    EXPECT_NEAR(m_Audio->GetVolume(both), s.both, 0.01f) << s.at;
  }
  // A later SetVolume drops what is still pending.
  m_Audio->SetVolume(ramp, 0, 1000, 0);
  m_Audio->SetVolume(ramp, 90, 0, 0);
  Frames(1000);
  EXPECT_EQ(m_Audio->GetVolume(ramp), 90.f);
}

TEST_F(AudioManagerTest, PausesNestAndTimedChangesStandStillWhilePaused) {
  const vq::u32 id = m_Audio->Play("loop", -2, 100, -2, -2, -2);
  // A 1000 ms ramp from 100 to 0 reads 50 after 500 ms; each later check shows how much more of
  // that ramp has run.
  m_Audio->SetVolume(id, 0, 1000, 0);
  Frames(500);
  EXPECT_NEAR(m_Audio->GetVolume(id), 50.f, 0.01f);
  m_Audio->Pause(id, true);
  // Two pauses need two resumes: the ramp stands still through the 500 ms paused and the 200 ms
  // after the first resume.
  m_Audio->Pause(id, true);
  Frames(500);
  m_Audio->Pause(id, false);
  Frames(200);
  EXPECT_NEAR(m_Audio->GetVolume(id), 50.f, 0.01f) << "one resume of two";
  m_Audio->Pause(id, false);
  Frames(250);
  EXPECT_NEAR(m_Audio->GetVolume(id), 25.f, 0.01f);
  // PauseAll pauses it once more and PauseGroup on music, its group, resumes it, so the last 250
  // ms take the ramp to 0.
  m_Audio->PauseAll(true);
  m_Audio->PauseGroup("music", false);
  Frames(250);
  EXPECT_NEAR(m_Audio->GetVolume(id), 0.f, 0.01f);
}

TEST_F(AudioManagerTest, ConcurrencyLimitsAndPlayDelayRefuseStarts) {
  const vq::u32 first = m_Audio->Play("limited", -2, -2, -2, -2, -2);
  const vq::u32 second = m_Audio->Play("limited", -2, -2, -2, -2, -2);
  EXPECT_NE(first, 0u);
  EXPECT_NE(second, 0u);
  EXPECT_EQ(m_Audio->Play("limited", -2, -2, -2, -2, -2), 0u);
  m_Audio->Pause(first, true);  // a paused instance does not count
  const vq::u32 third = m_Audio->Play("limited", -2, -2, -2, -2, -2);
  EXPECT_NE(third, 0u);
  m_Audio->Pause(first, false);  // over the limit: stopped instead of resumed
  m_Audio->Update();
  EXPECT_FALSE(m_Audio->IsSound(first));

  // The 300 ms play delay counts from the previous start: 200 ms later a start is refused, and 300
  // ms later it succeeds.
  EXPECT_NE(m_Audio->Play("delayed", -2, -2, -2, -2, -2), 0u);
  Frames(200);
  EXPECT_EQ(m_Audio->Play("delayed", -2, -2, -2, -2, -2), 0u);
  Frames(100);
  EXPECT_NE(m_Audio->Play("delayed", -2, -2, -2, -2, -2), 0u);
}

TEST_F(AudioManagerTest, RepeatCountsPlayTheFileThatOftenAndLoopingGoesOn) {
  const struct {
    const char* id;
    std::vector<int> counts;  // the repeat counts seen while it plays
  } cases[] = {{"short3", {3, 2, 1}}, {"short1", {1}}, {"short0", {0}}};
  for (const auto& c : cases) {
    const vq::u32 id = m_Audio->Play(c.id, -2, -2, -2, -2, -2);
    ASSERT_NE(id, 0u) << c.id;
    std::vector<int> seen;
    // Up to 150 steps of 10 ms in real time, far longer than the 0.1 s file played three times,
    // because the null device consumes audio at its own pace.
    for (int i = 0; i < 150 && m_Audio->IsSound(id); ++i) {
      const int count = m_Audio->GetRepeatCount(id);
      if (seen.empty() || seen.back() != count) seen.push_back(count);
      RealFrames(10);
    }
    EXPECT_FALSE(m_Audio->IsSound(id)) << c.id;
    // Zeros are dropped from both lists, since whether a count of 0 is seen before the sound ends
    // depends on timing.
    seen.erase(std::remove(seen.begin(), seen.end(), 0), seen.end());
    std::vector<int> expected = c.counts;
    expected.erase(std::remove(expected.begin(), expected.end(), 0), expected.end());
    EXPECT_EQ(seen, expected) << c.id;
  }
  const vq::u32 loop = m_Audio->Play("loop", -2, -2, -2, -2, -2);
  RealFrames(350);
  EXPECT_TRUE(m_Audio->IsSound(loop));
  const float position = m_Audio->GetPosition(loop);
  EXPECT_GE(position, 0.f);
  EXPECT_LE(position, m_Audio->GetLength("loop") + 0.001);
}

TEST_F(AudioManagerTest, LengthIsKnownOnceStartedAndPositionIsSecondsInMillisecondsOut) {
  // The length is -1 until an instance has opened the file; after that, both lookups give 2000 ms.
  EXPECT_EQ(m_Audio->GetLength("tone"), -1.0);
  const vq::u32 id = m_Audio->Play("tone", -2, -2, -2, -2, -2);
  EXPECT_NEAR(m_Audio->GetLength("tone"), 2000.0, 0.1);
  EXPECT_NEAR(m_Audio->GetLength(id), 2000.0, 0.1);
  // Position is set in seconds but read in milliseconds: 1.5 s reads as about 1500.
  EXPECT_TRUE(m_Audio->SetPosition(id, 1.5f));
  EXPECT_NEAR(m_Audio->GetPosition(id), 1500.f, 50.f);
  EXPECT_STREQ(m_Audio->GetItemName(nullptr), nullptr);
}

TEST_F(AudioManagerTest, SoundsStartedWhileTheAudioTimersArePausedStaySilent) {
  // With the audio group timer paused, the new sound stays at position 0 even in real time; the
  // timer is then resumed and the sound itself unpaused.
  m_Audio->GetGroupTimer()->Pause(true);
  const vq::u32 id = m_Audio->Play("tone", -2, -2, -2, -2, -2);
  ASSERT_NE(id, 0u);
  RealFrames(120);
  EXPECT_EQ(m_Audio->GetPosition(id), 0.f);
  m_Audio->GetGroupTimer()->Pause(false);
  m_Audio->Pause(id, false);
  // The device mixes on a thread of its own, which a loaded machine may hold back well past
  // 120 ms: wait for the sound to move (up to 1.5 s of its 2 s) rather than for a fixed time.
  for (int waited = 0; waited < 1500 && !(m_Audio->GetPosition(id) > 50.f); waited += 10) RealFrames(10);
  EXPECT_GT(m_Audio->GetPosition(id), 50.f);
}

TEST_F(AudioManagerTest, StatisticsAreWrittenEveryFiveSecondsFromDebugLevelThree) {
  m_Audio->Play("loop", -2, -2, -2, -2, -2);
  m_Audio->Play("loop", -2, -2, -2, -2, -2);
  m_Audio->Play("tone", -2, -2, -2, -2, -2);
  // At debug level 2 nothing is written, even over 6000 ms.
  m_Audio->SetDebugLevel(2);
  Frames(6000);
  EXPECT_FALSE(m_Folder.Exists("sound_stat_A"));
  m_Audio->SetDebugLevel(3);
  m_Audio->Update();  // the first call at this level only takes the tick count
  Frames(5000);
  EXPECT_FALSE(m_Folder.Exists("sound_stat_A")) << "not more than 5000 ms yet";
  // Another 20 ms takes the interval past 5000 ms; the file lists each playing name right-aligned
  // in 20 columns, followed by its instance count.
  Frames(20);
  ASSERT_TRUE(m_Folder.Exists("sound_stat_A"));
  EXPECT_EQ(k47test::ReadFile("sound_stat_A"),
            "                loop 2\n"
            "                tone 1\n");
  Frames(5020);
  EXPECT_TRUE(m_Folder.Exists("sound_stat_B"));
}

// A looping sound whose file can deliver nothing ends instead of holding a source for ever.
TEST_F(AudioManagerTest, ALoopThatCannotDeliverGivesItsSourceBack) {
  const vq::u32 id = m_Audio->Play("mute_loop", -2, -2, -2, -2, -2);
  ASSERT_NE(id, 0u);
  Frames(40);
  EXPECT_FALSE(m_Audio->IsSound(id));
  EXPECT_EQ(vq::sound::CAlSourcePool::Instance().GetRunningSourcesCount(), 0u);
}

// A negative attenuation of a priority lowers every sound below it while one of its
// sounds has been started.
TEST_F(AudioManagerTest, PriorityAttenuationLowersTheSoundsBelow) {
  vq::sound::CSoundType type;
  ASSERT_TRUE(type.Init("sounds/tone.ogg", -1, false));
  type.SetPriority(1);
  vq::sound::CSound low(&type);
  // The priority 1 sound plays directly at volume 100; the -50 attenuation set for priority 5 has
  // no effect until a priority 5 sound starts through the manager.
  ASSERT_TRUE(low.Play(-2, 100, -2, -2, -2));
  m_Audio->SetPriorityAttenuation(5, -50.f);
  EXPECT_EQ(m_Audio->GetPriorityAttenuation(1), 0.f) << "no sound of priority 5 started yet";
  EXPECT_EQ(low.GetEffectiveVolume(), 100);
  // The third value is the priority; once this sound has started, -50 applies to priority 1,
  // taking its effective volume from 100 to 50.
  ASSERT_NE(m_Audio->Play("tone", -2, -2, 5, -2, -2), 0u);
  EXPECT_EQ(m_Audio->GetPriorityAttenuation(1), -50.f);
  EXPECT_EQ(m_Audio->GetPriorityAttenuation(5), 0.f) << "only higher priorities count";
  EXPECT_EQ(low.GetEffectiveVolume(), 50);
}

// The same manager, rendered: group and master volumes reach what is heard.
class AudioManagerLoopbackTest : public AudioManagerTest {
 protected:
  void StartManager() override {
    // Opens the loopback device first, so the manager taken next plays into it.
    ASSERT_TRUE(vq::sound::InitOpenALLoopback(k47test::kLoopbackRate));
    m_Audio = CAudioManager::Instance();
    ASSERT_TRUE(m_Audio->IsAudioAvailable());
    Declare();
  }

  // Renders 40 periods of 20 ms (0.8 s) of interleaved stereo, updating the source pool and
  // ticking a frame after each so the sound keeps streaming, and returns the RMS of the first
  // channel's samples.
  double RenderedRms() {
    std::vector<vq::s16> out;
    std::vector<vq::s16> chunk(k47test::kFramesPer20Ms * 2);
    for (int i = 0; i < 40; ++i) {
      vq::sound::RenderLoopback(chunk.data(), k47test::kFramesPer20Ms);
      out.insert(out.end(), chunk.begin(), chunk.end());
      vq::sound::CAlSourcePool::Instance().UpdateAll();
      Frames(20);
    }
    double squares = 0;
    for (size_t i = 0; i < out.size(); i += 2) squares += double(out[i]) * out[i];
    return std::sqrt(squares / (out.size() / 2));
  }
};

TEST_F(AudioManagerLoopbackTest, GroupAndMasterVolumeScaleTheRenderedTone) {
  const vq::u32 id = m_Audio->Play("loop", -2, 100, -2, -2, -2);
  ASSERT_NE(id, 0u);
  const double full = RenderedRms();
  ASSERT_GT(full, 1000.0);
  m_Audio->SetGroupVolume("music", 50);
  const double half = RenderedRms();
  m_Audio->SetGlobalVolume(50);
  const double quarter = RenderedRms();
  // Amplitude follows volume linearly: the group at 50 halves it, and the master at 50 on top of
  // that quarters it.
  EXPECT_NEAR(half / full, 0.5, 0.03);
  EXPECT_NEAR(quarter / full, 0.25, 0.02);
  m_Audio->Stop(id, 0);
  // OpenAL ramps a gain change over a few milliseconds; after one period all is quiet.
  std::vector<vq::s16> ramp(k47test::kFramesPer20Ms * 2);
  // This period is rendered and discarded so the gain ramp does not count in the measurement.
  vq::sound::RenderLoopback(ramp.data(), k47test::kFramesPer20Ms);
  EXPECT_LT(RenderedRms(), full * 0.01) << "stopped sounds are silent at once";
}

}  // namespace
