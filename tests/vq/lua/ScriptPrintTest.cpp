// A script's print reaches standard output at once, a line per call, also when the output is
// a file (as here) or a pipe, which the C library would otherwise hold in its buffer until it
// fills or the program ends. The child prints, then waits to be killed: a line still in the
// buffer then is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "LuaTestFixture.h"
#include "support/ChildProcess.h"

namespace {

using namespace k47test;

K47_CHILD_SCENARIO(PrintThenWaitToBeKilled) {
  CRecordingLua lua;
  lua.Run("print('found', 3, nil, true) print()");
  lua.Run("print(setmetatable({}, {__tostring = function() return 'the cup' end}))");
  lua.Run("print('never', setmetatable({}, {__tostring = function() return {} end}))");
  for (const std::string& error : lua.m_Errors) std::fprintf(stderr, "reported: %s\n", error.c_str());
  std::this_thread::sleep_for(std::chrono::seconds(120));
  return 0;
}

}  // namespace

TEST(ScriptPrint, EachCallIsOneLineOnStandardOutputAtOnce) {
  CChildProcess child(ScenarioCommand("PrintThenWaitToBeKilled"));
  const std::string expected = "found\t3\tnil\ttrue\n\nthe cup\n";
  const std::string refused = "]:1: 'tostring' must return a string to 'print'\n";
  const auto printed = [&] { return child.Errors().find(refused) != std::string::npos && child.Output() == expected; };
  EXPECT_TRUE(child.WaitUntil(printed, 30)) << child.Output() << child.Errors();
  child.Signal(SIGKILL);
  child.Wait(30);
  EXPECT_EQ(child.Output(), expected) << "a print whose tostring gives no text prints nothing";
}
