// However the process ends, the audio update thread is joined and the OpenAL device closed
// before OpenAL's own exit-time cleanup, which otherwise reports "device not closed" and may
// abort the program. Each road out runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"
#include "vq/core/AudioManager.h"
#include "vq/lua/Lua.h"

using k47test::CChildProcess;
using k47test::CWorkingFolder;

namespace {

const char* kGameXml = "<?xml version='1.0'?><settings company='Maker' product='Game'/>";
constexpr double kChildSeconds = 60;

// Leaves the process from inside a frame, as Xlib's fatal-error handler does.
class CExitingApp : public k47test::CFrameCountingApp {
 public:
  static constexpr int kExitCode = 4;
  CExitingApp() : CFrameCountingApp(1000) {}
  void OnUpdate() override {
    if (Frames() == 3) std::exit(kExitCode);
    CFrameCountingApp::OnUpdate();
  }
};

// The application started windowed: its audio manager has opened the device and runs the
// update thread.
bool StartWithAudio(vq::core::CApplication& _app) {
  return k47test::StartWindowed(_app) != nullptr && _app.GetAudioManager()->IsAudioAvailable();
}

}  // namespace

K47_CHILD_SCENARIO(ReturnFromMain) {
  k47test::CFrameCountingApp app(3);
  if (!StartWithAudio(app)) return 2;
  app.Run();
  app.DoShutdown();
  return 0;
}

K47_CHILD_SCENARIO(ScriptCallsOsExit) {
  k47test::CFrameCountingApp app(3);
  if (!StartWithAudio(app)) return 2;
  vq::lua::CLua lua("main", false);
  lua.Run("os.exit(3)");
  return 1;
}

K47_CHILD_SCENARIO(ExitInsideAFrame) {
  CExitingApp app;
  if (!StartWithAudio(app)) return 2;
  app.Run();
  return 1;
}

TEST(ProgramEnd, EveryRoadOutClosesTheAudioDevice) {
  const struct {
    const char* scenario;
    int exitCode;
  } cases[] = {{"ReturnFromMain", 0}, {"ScriptCallsOsExit", 3}, {"ExitInsideAFrame", CExitingApp::kExitCode}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    CWorkingFolder folder(kGameXml);
    CChildProcess child(k47test::ScenarioCommand(c.scenario));
    const k47test::ProcessEnd end = child.Wait(kChildSeconds);
    const std::string errors = child.Errors();
    EXPECT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << errors;
    EXPECT_EQ(end.ExitCode, c.exitCode) << errors;
    EXPECT_EQ(errors.find("not closed"), std::string::npos) << errors;
  }
}
