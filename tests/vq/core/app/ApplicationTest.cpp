#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "support/AppTestSupport.h"
#include "vq/core/AudioManager.h"
#include "vq/core/TimeManager.h"
#include "vq/core/WindowMessages.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/sys/SingleInstanceLock.h"

using namespace vq::core;
using k47test::CFrameCountingApp;
using k47test::CWorkingFolder;

namespace {

const char* kGameXml =
    "<?xml version='1.0' encoding='utf-8'?>"
    "<settings debug='1' company='Maker' product='Game' version='203'/>";

// Lines the whole start-up, frame loop and shutdown must write, in this order. The log opens
// once no other instance owns it; the lines written before are kept for it.
const char* kExpectedLines[] = {
    "[app][1]: app created",          "[app][1]: app init...",
    "[log][1]: log created",          "[app][1]: app init complete...",
    "[app][1]: change screen mode...", "[app][1]: screen mode changed",
    "[app][1]: change screen mode complete", "[app][0]: shutdown...",
    "[app][1]: shutdown complete...",  "[app][1]: app destroyed",
};

// The processors a thread of this process may run on (0: the calling thread); none when the
// thread cannot be asked.
cpu_set_t ProcessorsOf(pid_t _thread) {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(_thread, sizeof set, &set) != 0) CPU_ZERO(&set);
  return set;
}

// Taken before any test runs: every adapter a test makes must leave it as it was.
const cpu_set_t g_StartProcessors = ProcessorsOf(0);

}  // namespace

TEST(Application, RunsPacedFramesHeadlessUntilStoppedAndShutsDownInOrder) {
  CWorkingFolder folder(kGameXml);
  int frames = 0;
  double seconds = 0;
  {
    CFrameCountingApp app(10);
    ASSERT_NE(k47test::StartWindowed(app), nullptr);
    EXPECT_EQ(app.GetWindowTitle(), u"Game 2.3");
    EXPECT_EQ(app.GetRenderer()->GetWidth(), 1024u);
    app.LimitFPS(50);
    const auto start = std::chrono::steady_clock::now();
    app.Run();
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frames = app.Frames();
    app.DoShutdown();
    delete app.GetSystemIntegration();
  }
  EXPECT_EQ(frames, 10);
  EXPECT_GE(seconds, 9 * 0.020) << "frames are paced at 50 per second";

  const std::string data = folder.DataFolder("Maker", "Game");
  struct stat info {};
  ASSERT_EQ(::stat(data.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u) << "the user data folder is the user's alone";
  const std::string log = k47test::ReadFile(data + "/log.vqlog");
  std::size_t at = 0;
  for (const char* line : kExpectedLines) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << log;
    at = found;
  }
  EXPECT_EQ(log.find("shutdown..."), log.rfind("shutdown...")) << "shutdown runs once";
}

TEST(Application, DeactivationPausesTimeAndIdlesUntilActivated) {
  CWorkingFolder folder(kGameXml);
  CFrameCountingApp app(1000);
  CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  CGroupTimer* root = CTimeManager::Instance()->GetRoot();

  adapter->WindowProc(win::WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(app.IsActive());
  EXPECT_TRUE(root->IsPaused());
  const auto start = std::chrono::steady_clock::now();
  app.Update();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_EQ(app.Frames(), 0) << "an inactive program runs no frame";

  adapter->WindowProc(win::WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(app.IsActive());
  EXPECT_FALSE(root->IsPaused());
  app.Update();
  EXPECT_EQ(app.Frames(), 1);

  adapter->WindowProc(win::WM_SIZE, win::SIZE_MINIMIZED, 0);
  EXPECT_FALSE(app.IsActive());
  EXPECT_TRUE(root->IsPaused());
  adapter->WindowProc(win::WM_SIZE, win::SIZE_RESTORED, 0);
  EXPECT_TRUE(app.IsActive());
  EXPECT_FALSE(root->IsPaused());

  app.DoShutdown();
  delete adapter;
}

TEST(Application, SecondInstanceOfTheProductFailsInitAndNotifiesTheFirst) {
  CWorkingFolder folder(kGameXml);
  vq::misc::sys::CSingleInstanceLock running;
  ASSERT_TRUE(running.Acquire(folder.Path() + "/run", "Game"));
  CFrameCountingApp app(1);
  auto* adapter = new CStandaloneApplicationWindows(false);
  app.SetSystemIntegration(adapter);
  EXPECT_FALSE(app.Init());
  EXPECT_TRUE(running.PollNotify());
  app.DoShutdown();
  delete adapter;
}

TEST(Application, CloseMessageStopsTheLoop) {
  CWorkingFolder folder(kGameXml);
  CFrameCountingApp app(1000);
  CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(adapter->GetWnd()));
  SDL_PushEvent(&close);
  app.Run();
  EXPECT_LT(app.Frames(), 1000);
  app.DoShutdown();
  delete adapter;
}

// Kept on one core, every thread of the game (the pacing thread, the audio mixer, the GL
// driver's) waited on whatever else ran there, and frames came late on a busy machine.
TEST(Application, PinningTheProcessToOneProcessorStarvesItsThreads) {
  const cpu_set_t given = g_StartProcessors;
  if (CPU_COUNT(&given) < 2) GTEST_SKIP() << "the program was started on one processor: nothing to narrow";
  // Whatever this test finds, the tests after it run on the processors the program was given.
  struct RestoreProcessors {
    cpu_set_t set;
    ~RestoreProcessors() { ::sched_setaffinity(0, sizeof set, &set); }
  } restore{given};

  CWorkingFolder folder(kGameXml);
  CFrameCountingApp app(3);
  ASSERT_NE(k47test::StartWindowed(app), nullptr);
  app.LimitFPS(50);
  app.Run();
  int threads = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    const pid_t thread = static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    const cpu_set_t set = ProcessorsOf(thread);
    if (CPU_COUNT(&set) == 0) continue;  // a thread that ended since the folder was read
    EXPECT_TRUE(CPU_EQUAL(&set, &given)) << "thread " << thread << " runs on " << CPU_COUNT(&set) << " of the "
                                         << CPU_COUNT(&given) << " processors the process was given";
    ++threads;
  }
  EXPECT_GT(threads, 2) << "the pacing thread and the audio threads run beside the main thread";
  app.DoShutdown();
  delete app.GetSystemIntegration();
}

TEST(Application, DebugLevelSetLaterReachesTheAudioStatistics) {
  CWorkingFolder folder(kGameXml);  // debug level 1: no statistics
  static vq::u32 s_Ticks = 1000;
  CAudioManager::SetTickSource([] { return s_Ticks; });
  {
    CFrameCountingApp app(1);
    CAudioManager* audio = app.GetAudioManager();
    audio->Update();
    app.SetDebugLevel(DebugHeavy);
    audio->Update();  // the first update at that level takes the tick count
    s_Ticks += CAudioManager::StatisticsPeriodMs + 1;
    audio->Update();
    struct stat info {};
    EXPECT_EQ(::stat((folder.Path() + "/sound_stat_A").c_str(), &info), 0) << "written in the working folder";
  }
  CAudioManager::SetTickSource(nullptr);
  CAudioManager::DestroyInstance();
}

TEST(Application, DefaultWindowTitle) {
  const struct {
    vq::u32 version;
    const char16_t* full;
    const char16_t* title;
  } cases[] = {{203, u"", u"Game 2.3"}, {203, u"2.3 beta", u"Game 2.3 beta"}, {0, u"", u"Game 0.0"},
               {1005, u"", u"Game 10.5"}};
  for (const auto& c : cases)
    EXPECT_EQ(CApplication::DefaultWindowTitle(u"Game", c.version, c.full), c.title);
}
