// k47_questdump: compiles a game's quest file into the binary image the game loads in its
// place.
//   k47_questdump <data folder>
// reads <data folder>/properties/quest.xml and writes properties/quest.bindump there.
#include "ToolRun.h"
#include "quest/Quest.h"
#include "quest/QuestData.h"
#include "vq/misc/Format.h"

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_questdump");
  if (argc != 2) return run.Usage("<data folder>");
  // The quest file is looked up from the working folder, as the game does.
  if (!run.EnterFolder(argv[1])) return run.Finish("");
  qe::CQuestData data;
  if (!data.Compile()) {
    run.Problem("%s could not be read", qe::CQuest::QuestFile);
    return run.Finish("");
  }
  run.StageBytes(qe::CQuestData::DumpFile, data.GetImage(), data.GetSize());
  return run.Finish(vq::misc::Format("%u bytes", data.GetSize()));
}
