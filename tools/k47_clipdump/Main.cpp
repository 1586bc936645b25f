// k47_clipdump: compiles a game's clip declarations into the binary image the game loads in
// place of the XML.
//   k47_clipdump <data folder>
// reads <data folder>/properties/clips.xml, else every <data folder>/clips/*.xml but
// clips/groups.xml, and writes properties/clips.bindump there.
#include "ToolRun.h"
#include "vq/misc/Format.h"
#include "vq/misc/animation/ClipsLoader.h"
#include "vq/misc/sys/FileSystem.h"

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_clipdump");
  if (argc != 2) return run.Usage("<data folder>");
  // The declarations are looked up from the working folder, as the game does.
  if (!run.EnterFolder(argv[1])) return run.Finish("");
  vq::misc::anim::CClipsLoader declarations;
  if (!declarations.LoadXml()) {
    run.Problem("no properties/clips.xml and no clips/*.xml could be read");
    return run.Finish("");
  }
  // A game whose clips live in clips/ may have no properties folder yet.
  vq::misc::sys::CreateFolder(u"properties");
  if (!declarations.SaveBinaryAs(run.Stage(vq::misc::anim::CClipsLoader::BindumpFile).c_str()))
    run.Problem("cannot write %s", vq::misc::anim::CClipsLoader::BindumpFile);
  return run.Finish(vq::misc::Format("%u clip declarations", declarations.GetCount()));
}
