// k47_particledump: compiles a game's particle declarations into the binary image the game
// loads in place of the XML.
//   k47_particledump <data folder>
// reads <data folder>/properties/particle.xml, else every <data folder>/properties/particles/*.xml,
// and writes properties/particles.bindump there.
#include <unistd.h>

#include <cstdio>

#include "vq/graphics/ParticlesLoader.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  // The declarations are looked up from the working folder, as the game does.
  if (::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "k47_particledump: cannot enter %s\n", argv[1]);
    return 1;
  }
  vq::graphics::CParticlesLoader declarations;
  if (!declarations.LoadXml()) {
    std::fprintf(stderr, "k47_particledump: no properties/particle.xml and no properties/particles/*.xml\n");
    return 1;
  }
  if (!declarations.SaveBindump()) {
    std::fprintf(stderr, "k47_particledump: cannot write %s\n", vq::graphics::CParticlesLoader::BindumpFile);
    return 1;
  }
  std::printf("k47_particledump: %u particle declarations\n", declarations.GetCount());
  return 0;
}
