// Commands a script runs through the shell, as Lua's os.execute and io.popen run them: the
// command text is the one argument after "/bin/sh -c --", the shell is started by SpawnProgram
// (no signal blocked, what the game ignores still ignored), and the wait for it leaves the
// game's signal dispositions as they are. The C library's system() sets SIGINT and SIGQUIT to
// "ignore" while it waits, which discards a quit signal that waits, blocked, for the message
// loop; and system() and popen() start the shell with the game's blocked signals.
#pragma once
#include <cstdio>
#include <string>

namespace vq::misc::sys {

// Whether a shell can run commands: system(NULL)'s answer.
bool IsShellAvailable();

// Runs _command (text without a zero byte) and waits for it: its wait status as system()
// gives it, that of an exit with 127 where no shell could start, -1 where the wait failed.
int RunShellCommand(const std::string& _command);

// Starts _command (text without a zero byte) with its standard output (_write false) or its
// standard input (_write true) on a pipe read or written through the stream returned; null with
// _error set (an errno value) where it could not start. Closing the stream closes the pipe and
// waits for the command, as pclose() does, whatever closes it. A write to a command that no
// longer reads fails with EPIPE instead of raising SIGPIPE, which would end the game.
std::FILE* OpenShellPipe(const std::string& _command, bool _write, int& _error);

}  // namespace vq::misc::sys
