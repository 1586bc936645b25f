// Program entry of k47_dev and k47_release: the working folder is the current folder; no
// argument, environment variable or other setting of the command line is read.
#include "game/GameMain.h"

int main() { return k47::RunGame(); }
