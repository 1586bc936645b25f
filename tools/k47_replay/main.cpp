// Writes an input event file (the format the input player loads) from a readable list of
// events, one a line (see src/vq/replay/EventList.h):
//   k47_replay events.txt replay
#include <fstream>
#include <sstream>
#include <string>

#include "ToolRun.h"
#include "vq/misc/Format.h"
#include "vq/replay/EventList.h"

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_replay");
  if (argc != 3) return run.Usage("<event list> <event file>");
  const std::string list = argv[1];
  const std::string output = argv[2];
  if (!run.CheckInputFile(list) || !run.CheckNotInput(list, output)) return run.Finish("");
  std::ifstream in(list, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    run.Problem("cannot read %s", list);
    return run.Finish("");
  }
  vq::replay::EventRecords events;
  std::string error;
  if (!vq::replay::ParseEventList(text.str(), events, error)) {
    run.Problem("%s: %s", list, error);
    return run.Finish("");
  }
  if (!vq::replay::WriteEventFile(run.Stage(output), events)) run.Problem("cannot write %s", output);
  return run.Finish(vq::misc::Format("%s: %u events", output, static_cast<vq::u32>(events.size())));
}
