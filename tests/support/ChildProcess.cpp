/*
 * Runs a program as a child process with posix_spawn. The child's stdout and stderr go to files in
 * its own temporary directory, and its environment is the parent's with named overrides. Waits
 * poll until a condition holds, the child ends or a scaled deadline passes, and waitpid reaps the
 * child exactly once. A registry of scenarios lets the test binary start itself with
 * "--k47-scenario=name" and run one registered function in place of main. Small /proc readers look
 * at other processes.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "vq/diag/Assert.h"
#include "vq/diag/Message.h"
#include "vq/misc/Utf.h"

extern char** environ;

namespace k47test {

namespace {

constexpr const char* kScenarioOption = "--k47-scenario=";
constexpr auto kPollInterval = std::chrono::milliseconds(20);

// Sanitized builds run their children (Mesa's start-up above all) several times slower, and
// ThreadSanitizer slowest: deadlines, which only bound a failing wait, stretch with them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr double kDeadlineScale = 3;
#else
constexpr double kDeadlineScale = 1;
#endif

// This is a function-local static, so ScenarioRegistrar objects built during other files' static
// initialisation find it constructed, whatever the order.
std::map<std::string, ScenarioFunction>& Scenarios() {
  static std::map<std::string, ScenarioFunction> s_Scenarios;
  return s_Scenarios;
}

// Each name in _changes drops the inherited entry of that name. A non-null value adds it back with
// the new value, while a null value leaves it unset. For example, {HOME: "/x", DISPLAY: null}
// yields the environment without DISPLAY and with HOME=/x.
std::vector<std::string> ChildEnvironment(const CChildProcess::Environment& _changes) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    // An entry without '=' gives npos here, so its whole text is compared as the name.
    if (_changes.count(text.substr(0, text.find('=')))) continue;
    result.push_back(text);
  }
  for (const auto& [name, value] : _changes)
    if (value) result.push_back(name + "=" + value);
  return result;
}

// The pointers point into _texts' buffers, so _texts must outlive them unchanged. The trailing
// null ends the list, as posix_spawn requires.
std::vector<char*> Pointers(std::vector<std::string>& _texts) {
  std::vector<char*> pointers;
  for (std::string& text : _texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

CChildProcess::CChildProcess(const std::vector<std::string>& _argv, const Environment& _env) {
  std::vector<std::string> arguments = _argv;
  std::vector<std::string> environment = ChildEnvironment(_env);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  // A suite started from a background job inherits SIGINT and SIGQUIT ignored; children get
  // the dispositions a terminal or desktop would give them, so that Ctrl+C reaches them.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  // The default set above takes effect only with this flag.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_Dir.File("stdout").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_Dir.File("stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // argv[0] is used as a path with no PATH search. After a failed spawn, m_Pid is -1 and every
  // other method treats the child as absent.
  if (posix_spawn(&m_Pid, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0) m_Pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
}

CChildProcess::~CChildProcess() {
  // A child still running at destruction is killed and reaped with a blocking wait, so no zombie
  // is left behind.
  if (m_Pid > 0 && !Reap(false)) {
    ::kill(m_Pid, SIGKILL);
    Reap(true);
  }
}

bool CChildProcess::Reap(bool _block) {
  // Once the child is reaped, no further waitpid call is made on a pid the system may have reused.
  if (m_Reaped || m_Pid <= 0) return true;
  if (::waitpid(m_Pid, &m_Status, _block ? 0 : WNOHANG) == m_Pid) m_Reaped = true;
  return m_Reaped;
}

bool CChildProcess::IsRunning() { return m_Pid > 0 && !Reap(false); }

void CChildProcess::Signal(int _signal) {
  if (IsRunning()) ::kill(m_Pid, _signal);
}

ProcessEnd CChildProcess::Wait(double _seconds) {
  ProcessEnd end;
  if (m_Pid <= 0) return end;
  // The condition is never true, so this waits until the child ends or the deadline passes.
  if (!WaitUntil([] { return false; }, _seconds) && IsRunning()) {
    ::kill(m_Pid, SIGKILL);
    end.TimedOut = true;
  }
  Reap(true);
  end.Exited = WIFEXITED(m_Status);
  // A child ended by a signal reports -1 as its exit code and the signal number in Signal.
  end.ExitCode = end.Exited ? WEXITSTATUS(m_Status) : -1;
  end.Signal = WIFSIGNALED(m_Status) ? WTERMSIG(m_Status) : 0;
  return end;
}

bool CChildProcess::WaitUntil(const std::function<bool()>& _condition, double _seconds) {
  bool met = false;
  // This returns false when the child ends before the condition holds.
  PollUntil([&] { return (met = _condition()) || !IsRunning(); }, _seconds);
  return met;
}

std::string CChildProcess::Errors() const { return ReadFile(m_Dir.File("stderr")); }
std::string CChildProcess::Output() const { return ReadFile(m_Dir.File("stdout")); }

bool PollUntil(const std::function<bool()>& _condition, double _seconds) {
  // Example: 60 seconds under a sanitizer gives a deadline of 180 seconds.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(_seconds * kDeadlineScale);
  for (;;) {
    // The condition is checked before the deadline, so a zero timeout still checks it once.
    if (_condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

std::string StatusField(pid_t _pid, const std::string& _field) {
  const std::string status = ReadFile("/proc/" + std::to_string(_pid) + "/status");
  // The leading newline anchors the key to the start of a line, so "Pid" does not match inside
  // "PPid" or "TracerPid".
  const std::string key = "\n" + _field + ":\t";
  const std::size_t at = status.find(key);
  if (at == std::string::npos) return "(not read)";
  const std::size_t begin = at + key.size();
  return status.substr(begin, status.find('\n', begin) - begin);
}

bool HasEnded(pid_t _pid) {
  // The state follows the name, which is in parentheses and may hold any character.
  const std::string stat = ReadFile("/proc/" + std::to_string(_pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  // An unreadable file has no ')', so a process that is gone entirely also counts as ended. "Z" is
  // the zombie state.
  return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

pid_t WrittenPid(const std::string& _file) {
  const std::string text = ReadFile(_file);
  // A trailing newline is required, so a file still being written is not parsed. "1234\n" gives
  // 1234, while "1234" gives -1.
  return text.empty() || text.back() != '\n' ? -1 : pid_t(std::stol(text));
}

std::vector<std::string> ScenarioCommand(const std::string& _name) {
  char path[4096] = {};
  // readlink adds no terminator, so the returned length bounds the string.
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return {std::string(path, length > 0 ? static_cast<size_t>(length) : 0), kScenarioOption + _name};
}

ScenarioRegistrar::ScenarioRegistrar(const char* _name, ScenarioFunction _function) {
  Scenarios()[_name] = _function;
}

bool RunScenarioFromCommandLine(int _argc, char** _argv, int& _exitCode) {
  const std::size_t optionLength = std::strlen(kScenarioOption);
  // The option must be the first argument.
  if (_argc < 2 || std::strncmp(_argv[1], kScenarioOption, optionLength) != 0) return false;
  const auto found = Scenarios().find(_argv[1] + optionLength);
  if (found == Scenarios().end()) {
    std::fprintf(stderr, "no scenario \"%s\" in this program\n", _argv[1] + optionLength);
    _exitCode = 127;
    return true;
  }
  // No test runs here to fail: what went wrong goes to stderr for the parent to read.
  vq::diag::SetAssertionSink([](const std::u16string& _e, const std::u16string& _f, int _l) {
    std::fprintf(stderr, "unexpected assertion \"%s\" at %s:%i\n", vq::misc::Utf16ToUtf8(_e).c_str(),
                 vq::misc::Utf16ToUtf8(_f).c_str(), _l);
  });
  vq::diag::message::Supress(true);
  // The scenario's return value becomes the process exit code.
  _exitCode = found->second();
  return true;
}

}  // namespace k47test
