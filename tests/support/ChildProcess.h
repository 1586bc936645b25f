// A program run in a process of its own, for behaviour that ends the process or needs one
// (exit handlers, a second start, what a start-up writes on stderr): how it ended and what
// it wrote. Scenarios let a test program start itself again to run one named function.
#pragma once
#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace k47test {

struct ProcessEnd {
  bool Exited = false;  // returned from main or called exit
  int ExitCode = -1;
  int Signal = 0;  // the signal that ended it, 0 when it exited
  bool TimedOut = false;  // still running at the deadline: killed
};

class CChildProcess {
 public:
  // Environment changes for the child: a variable set to a value, or removed (null).
  using Environment = std::map<std::string, const char*>;

  // Starts _argv[0] in the current folder with this process's environment changed by _env;
  // its standard output and error go to files.
  explicit CChildProcess(const std::vector<std::string>& _argv, const Environment& _env = {});
  // A child still running is killed.
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  bool IsRunning();
  void Signal(int _signal);
  // Waits for the end, at most _seconds (stretched in sanitized builds); a child still
  // running then is killed.
  ProcessEnd Wait(double _seconds);
  // Polls _condition until it holds (true) or the child ends or _seconds (stretched as for
  // Wait) pass (false).
  bool WaitUntil(const std::function<bool()>& _condition, double _seconds);
  std::string Errors() const;
  // What it wrote on standard output so far.
  std::string Output() const;

 private:
  bool Reap(bool _block);

  TempDir m_Dir;
  pid_t m_Pid = -1;
  bool m_Reaped = false;
  int m_Status = 0;
};

// Polls _condition until it holds (true) or _seconds (stretched as for CChildProcess::Wait)
// pass (false): for what no child of the test's own ends, such as a program a child started.
bool PollUntil(const std::function<bool()>& _condition, double _seconds);

// A line of another process's /proc/<pid>/status after its "<_field>:\t" ("SigBlk" gives the
// blocked signals in hex), or "(not read)".
std::string StatusField(pid_t _pid, const std::string& _field);

// Whether _pid ended: it is gone, or it waits for its parent to take its end (a zombie).
bool HasEnded(pid_t _pid);

// The process id another program wrote on a line of its own in _file ("echo $$ > file"), or -1
// while the line is not whole.
pid_t WrittenPid(const std::string& _file);

// The command that starts this test program again running the scenario _name only.
std::vector<std::string> ScenarioCommand(const std::string& _name);

// A function run as the whole of a child process; its result is the exit code.
using ScenarioFunction = int (*)();
struct ScenarioRegistrar {
  ScenarioRegistrar(const char* _name, ScenarioFunction _function);
};

// Called first by the test program's main: runs the scenario named on the command line, if
// one is; false (and nothing done) otherwise.
bool RunScenarioFromCommandLine(int _argc, char** _argv, int& _exitCode);

}  // namespace k47test

#define K47_CHILD_SCENARIO(name)                                                     \
  static int name##Scenario();                                                        \
  static const k47test::ScenarioRegistrar name##Registrar(#name, &name##Scenario); \
  static int name##Scenario()
