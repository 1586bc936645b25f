#include "vq/misc/sys/Spawn.h"

#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

extern char** environ;

namespace vq::misc::sys {

pid_t SpawnProgram(const std::vector<std::string>& _argv, const StandardStreams& _streams, int& _error) {
  _error = 0;
  if (_argv.empty()) {
    _error = EINVAL;
    return -1;
  }
  std::vector<std::vector<char>> texts;
  std::vector<char*> arguments;
  for (const std::string& argument : _argv) {
    texts.emplace_back(argument.begin(), argument.end());
    texts.back().push_back('\0');
  }
  for (std::vector<char>& text : texts) arguments.push_back(text.data());
  arguments.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_init(&actions);
  // The quit signals this program blocks to read them are the started program's to take as
  // they come. What this program ignores (a hang-up under nohup) stays ignored, as a shell
  // would keep it: the spawn resets only handled signals.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  const int targets[] = {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO};
  const int sources[] = {_streams.Input, _streams.Output, _streams.Errors};
  for (int stream = 0; stream < 3; ++stream)
    if (sources[stream] >= 0) posix_spawn_file_actions_adddup2(&actions, sources[stream], targets[stream]);
  pid_t pid = -1;
  _error = posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return _error == 0 ? pid : -1;
}

}  // namespace vq::misc::sys
