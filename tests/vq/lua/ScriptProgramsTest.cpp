// The scripts' os.execute and io.popen: Lua 5.1's results and file handles; what a script
// passes, whatever it is, reaches the shell as the one command text or is refused; nothing is
// left behind (no child, no descriptor); and a program a script starts in a process that blocks
// its quit signals, as the game does, has none of them blocked: SIGTERM ends it.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "LuaTestFixture.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/misc/sys/QuitSignals.h"

namespace {

using namespace k47test;

class ScriptPrograms : public LuaTest {
 protected:
  // Each chunk body against what it returns, as Lua's tostring gives it.
  void ExpectReturns(const std::vector<std::pair<std::string, std::string>>& _rows) {
    for (const auto& [body, result] : _rows) {
      Run("R = (function() " + body + " end)()");
      EXPECT_EQ(Eval("R"), result) << body;
      Run("R = nil");
    }
  }

  TempDir m_Dir;
};

}  // namespace

TEST_F(ScriptPrograms, OsExecuteGivesTheWaitStatusAsLuaFivePointOneDoes) {
  const std::string out = m_Dir.File("out");
  ExpectReturns({
      // Without a command: whether a shell can run one.
      {"return os.execute() ~= 0", "true"},
      {"return os.execute(nil) ~= 0", "true"},
      {"return os.execute('exit 0')", "0"},
      {"return os.execute('exit 3')", "768"},
      {"return os.execute('kill -TERM $$')", "15"},
      // The text is the shell's one command: a quote in it stays a quote, a
      // text that begins with '-' is a command (not found), not an option.
      {"return os.execute(\"exit 4 # the cup's\")", "1024"},
      {"return os.execute('-k47-no-such-command')", "32512"},
      // Longer than the system takes as one argument: no shell starts.
      {"return os.execute(string.rep(' ', 200000) .. 'exit 5')", "32512"},
      {"return os.execute(\"printf '%s' 'the key' > '" + out + "'\") .. ' ' .. io.open('" + out + "'):read('*a')",
       "0 the key"},
      {"return select(2, pcall(os.execute, 'exit 1\\0; exit 2'))",
       "bad argument #1 to '?' (a command holds no zero byte)"},
      {"return select(2, pcall(os.execute, {}))", "bad argument #1 to '?' (string expected, got table)"},
  });
}

TEST_F(ScriptPrograms, IoPopenGivesAFileHandleOfLuas) {
  const std::string out = m_Dir.File("out");
  ExpectReturns({
      {"local f = io.popen(\"printf 'cup\\\\nkey\\\\n'\") local t = {} for l in f:lines() do t[#t + 1] = l end "
       "return table.concat(t, ',') .. ' ' .. tostring(f:close())",
       "cup,key true"},
      {"local f = io.popen('echo 42 lamps', 'r') local n = f:read('*n') local rest = f:read('*l') f:close() "
       "return n .. rest",
       "42 lamps"},
      {"local f = io.popen('true') local before = io.type(f) f:close() return before .. ', ' .. io.type(f)",
       "file, closed file"},
      {"local f = io.popen('true') f:close() return select(2, pcall(f.close, f))", "attempt to use a closed file"},
      {"return io.close(io.popen('true'))", "true"},
      {"local f = io.popen(\"cat > '" + out +
           "'\", 'w') f:write('the ', 'lamp') f:close() "
           "local r = io.open('" +
           out + "') local t = r:read('*a') r:close() return t",
       "the lamp"},
      {"local f = io.popen('true', 're') local t = f:read('*a') f:close() return '[' .. t .. ']'", "[]"},
      {"local f = io.popen('true') local r = {f:seek('set', 0)} f:close() return tostring(r[1]) .. ' ' .. r[3]",
       "nil 29"},
      // A write to a command that reads nothing and ended fails, and the game goes on.
      {"local f = io.popen('exit 0', 'w') local r = {f:write(string.rep('x', 2 ^ 20))} f:close() "
       "return tostring(r[1]) .. ' ' .. r[2] .. ' ' .. r[3]",
       "nil Broken pipe 32"},
      {"local r = {io.popen('true', 'rw')} return tostring(r[1]) .. ' ' .. r[2] .. ' ' .. r[3]",
       "nil true: Invalid argument 22"},
      {"local r = {io.popen('true', 'x')} return tostring(r[1]) .. ' ' .. r[2] .. ' ' .. r[3]",
       "nil true: Invalid argument 22"},
      {"local r = {io.popen(string.rep(' ', 200000) .. 'true')} return tostring(r[1]) .. ' ' .. r[3]", "nil 7"},
      {"return select(2, pcall(io.popen, 'true\\0'))", "bad argument #1 to '?' (a command holds no zero byte)"},
      {"return select(2, pcall(io.popen))", "bad argument #1 to '?' (string expected, got no value)"},
      // What closes a pipe's handle takes only those: a file of io.open's is shorter.
      {"local f = io.popen('true') local r = select(2, pcall(debug.getfenv(f).__close, io.stdout)) f:close() "
       "return r",
       "bad argument #1 to '?' (not a handle io.popen made)"},
  });
}

namespace {

int OpenDescriptors() {
  int count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (::readdir(folder)) ++count;
    ::closedir(folder);
  }
  return count;
}

}  // namespace

// Every road a script's program takes to its end: waited for by os.execute, closed by the
// script, by io.close, by the collector, and when the state closes; failed starts too.
TEST_F(ScriptPrograms, LeaveNoChildAndNoDescriptorBehind) {
  const int descriptors = OpenDescriptors();
  Run("os.execute('true') os.execute('exit 3') os.execute()\n"
      "io.popen('echo cup'):close() io.close(io.popen('cat', 'w'))\n"
      "do local f = io.popen('echo key') f:read('*l') end\n"
      "do local f = io.popen(\"cat > '" +
      m_Dir.File("sink") +
      "'\", 'w') f:write('x') end\n"
      "io.popen('true', 'x') io.popen(string.rep(' ', 200000))\n"
      "collectgarbage() collectgarbage()\n"
      "Kept = io.popen('echo lamp')");
  m_Host.reset();
  EXPECT_EQ(OpenDescriptors(), descriptors);
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD) << "a child of the script's is left";
}

namespace {

// A script run as the game runs it: its quit signals blocked to be read (the program's first
// act, before any thread), the script from K47_SCRIPT, what it reports on stderr.
K47_CHILD_SCENARIO(ScriptOfAGameThatReadsItsQuitSignals) {
  vq::misc::sys::CQuitSignals quit;
  CRecordingLua lua;
  const char* script = std::getenv("K47_SCRIPT");
  lua.Run(script ? script : "");
  for (const std::string& error : lua.m_Errors) std::fprintf(stderr, "reported: %s\n", error.c_str());
  return 0;
}

struct ProgramCase {
  const char* name;
  // A script that starts a program which writes its process id to "PID" and then waits a
  // minute, or until SIGTERM ends it.
  const char* script;
  const char* printed;  // what the script prints once the program ended
};

std::string Replaced(std::string _text, const std::string& _what, const std::string& _with) {
  for (std::size_t at = _text.find(_what); at != std::string::npos; at = _text.find(_what, at + _with.size()))
    _text.replace(at, _what.size(), _with);
  return _text;
}

}  // namespace

TEST(ScriptProgramsOfTheGame, HaveNoSignalBlockedAndEndOnSIGTERM) {
  const ProgramCase cases[] = {
      {"os.execute in the background", "print('status ' .. os.execute(\"sleep 60 & echo $! > 'PID'\"))", "status 0\n"},
      {"os.execute of exec", "print('status ' .. os.execute(\"echo $$ > 'PID'; exec sleep 60\"))", "status 15\n"},
      {"io.popen that reads",
       "local f = io.popen(\"echo $$ > 'PID'; exec sleep 60\") print('read [' .. f:read('*a') .. '] closed ' .. "
       "tostring(f:close()))",
       "read [] closed true\n"},
      {"io.popen that writes",
       "local f = io.popen(\"echo $$ > 'PID'; exec sleep 60\", 'w') print('closed ' .. tostring(f:close()))",
       "closed true\n"},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string pidFile = dir.File("pid");
    const std::string script = Replaced(c.script, "PID", pidFile);
    CChildProcess game(ScenarioCommand("ScriptOfAGameThatReadsItsQuitSignals"), {{"K47_SCRIPT", script.c_str()}});
    pid_t program = -1;
    ASSERT_TRUE(PollUntil([&] { return (program = WrittenPid(pidFile)) > 0; }, 30)) << game.Errors();
    EXPECT_EQ(StatusField(program, "SigBlk"), "0000000000000000");
    ::kill(program, SIGTERM);
    const bool ended = PollUntil([&] { return HasEnded(program); }, 30);
    if (!ended) ::kill(program, SIGKILL);
    EXPECT_TRUE(ended) << "SIGTERM did not end the program";
    const ProcessEnd end = game.Wait(30);
    EXPECT_TRUE(end.Exited && end.ExitCode == 0) << end.Signal << " " << end.ExitCode << game.Errors();
    EXPECT_EQ(game.Output(), c.printed) << game.Errors();
  }
}
