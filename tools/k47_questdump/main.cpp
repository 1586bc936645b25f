// k47_questdump: compiles a game's quest file into the binary image the game loads in its
// place.
//   k47_questdump <data folder>
// reads <data folder>/properties/quest.xml and writes properties/quest.bindump there.
#include <unistd.h>

#include <cstdio>

#include "quest/QuestData.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  // The quest file is looked up from the working folder, as the game does.
  if (::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "k47_questdump: cannot enter %s\n", argv[1]);
    return 1;
  }
  qe::CQuestData data;
  if (!data.Compile()) {
    std::fprintf(stderr, "k47_questdump: properties/quest.xml could not be read\n");
    return 1;
  }
  if (!data.Save()) {
    std::fprintf(stderr, "k47_questdump: cannot write %s\n", qe::CQuestData::DumpFile);
    return 1;
  }
  std::printf("k47_questdump: %u bytes\n", data.GetSize());
  return 0;
}
