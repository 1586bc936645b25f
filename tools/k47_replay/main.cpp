// Writes an input event file (the format the input player loads) from a readable list of
// events, one a line (see src/vq/replay/EventList.h):
//   k47_replay events.txt replay
#include <cstdio>
#include <fstream>
#include <sstream>

#include "vq/replay/EventList.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <event list> <event file>\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  vq::replay::EventRecords events;
  std::string error;
  if (!vq::replay::ParseEventList(text.str(), events, error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!vq::replay::WriteEventFile(argv[2], events)) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%s: %zu events\n", argv[2], events.size());
  return 0;
}
