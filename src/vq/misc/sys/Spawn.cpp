#include "vq/misc/sys/Spawn.h"

#include <spawn.h>
#include <unistd.h>

#include <csignal>

extern char** environ;

namespace vq::misc::sys {

pid_t SpawnProgram(const std::vector<std::string>& _argv, int _output, int& _error) {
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
  // What this program ignores (a hang-up under nohup) stays ignored, as a shell would keep it.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
  if (_output >= 0) posix_spawn_file_actions_adddup2(&actions, _output, STDOUT_FILENO);
  pid_t pid = -1;
  _error = posix_spawnp(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return _error == 0 ? pid : -1;
}

}  // namespace vq::misc::sys
