// k47_pack: turns a game's data folder into game.pack.
//   k47_pack <data folder> <output pack>
#include <string>
#include <vector>

#include "ToolRun.h"
#include "vq/misc/Format.h"
#include "vq/misc/PackWriter.h"
#include "vq/misc/sys/FileSystem.h"

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_pack");
  if (argc != 3) return run.Usage("<data folder> <output pack>");
  const std::string folder = argv[1];
  const std::string pack = argv[2];
  if (!run.CheckNotInput(folder, pack)) return run.Finish("");
  // A pack of nothing is a wrong folder name, not a game.
  std::vector<std::string> names;
  if (vq::misc::sys::ListFilesRecursive(folder, names) && names.empty()) {
    run.Problem("%s holds no files", folder);
    return run.Finish("");
  }
  std::string image, error;
  if (!vq::misc::pack::BuildFromFolder(folder, pack, image, error)) {
    run.Problem("%s", error);
    return run.Finish("");
  }
  run.StageBytes(pack, image.data(), image.size());
  return run.Finish(vq::misc::Format("%s: %u bytes", pack, static_cast<vq::u32>(image.size())));
}
