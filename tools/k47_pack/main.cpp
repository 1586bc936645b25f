// k47_pack: turns a game's data folder into game.pack.
//   k47_pack <data folder> <output pack>
#include <cstdio>
#include <string>

#include "vq/misc/PackWriter.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <output pack>\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!vq::misc::pack::WriteFromFolder(argv[1], argv[2], error)) {
    std::fprintf(stderr, "k47_pack: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
