// Program entry of k47_dev and k47_release: the working folder is the current folder; no
// argument, environment variable or other setting of the command line is read.
#include "game/GameMain.h"
#include "vq/misc/sys/QuitSignals.h"

int main() {
  // First, before any thread exists: every thread inherits the blocked quit signals, and the
  // message loop reads them.
  vq::misc::sys::CQuitSignals quitSignals;
  return k47::RunGame();
}
