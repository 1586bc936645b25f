// k47_clipdump: compiles a game's clip declarations into the binary image the game loads in
// place of the XML.
//   k47_clipdump <data folder>
// reads <data folder>/properties/clips.xml, else every <data folder>/clips/*.xml but
// clips/groups.xml, and writes properties/clips.bindump there.
#include <unistd.h>

#include <cstdio>

#include "vq/misc/animation/ClipsLoader.h"
#include "vq/misc/sys/FileSystem.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  // The declarations are looked up from the working folder, as the game does.
  if (::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "k47_clipdump: cannot enter %s\n", argv[1]);
    return 1;
  }
  vq::misc::anim::CClipsLoader declarations;
  if (!declarations.LoadXml()) {
    std::fprintf(stderr, "k47_clipdump: no properties/clips.xml and no clips/*.xml could be read\n");
    return 1;
  }
  // A game whose clips live in clips/ may have no properties folder yet.
  vq::misc::sys::CreateFolder(u"properties");
  if (!declarations.SaveBinary()) {
    std::fprintf(stderr, "k47_clipdump: cannot write %s\n", vq::misc::anim::CClipsLoader::BindumpFile);
    return 1;
  }
  std::printf("k47_clipdump: %u clip declarations\n", declarations.GetCount());
  return 0;
}
