// k47_particledump: compiles a game's particle declarations into the binary image the game
// loads in place of the XML.
//   k47_particledump <data folder>
// reads <data folder>/properties/particle.xml, else every <data folder>/properties/particles/*.xml,
// and writes properties/particles.bindump there.
#include "ToolRun.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/misc/Format.h"

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_particledump");
  if (argc != 2) return run.Usage("<data folder>");
  // The declarations are looked up from the working folder, as the game does.
  if (!run.EnterFolder(argv[1])) return run.Finish("");
  vq::graphics::CParticlesLoader declarations;
  if (!declarations.LoadXml()) {
    run.Problem("no properties/particle.xml and no properties/particles/*.xml");
  } else if (!declarations.SaveBindumpAs(run.Stage(vq::graphics::CParticlesLoader::BindumpFile).c_str())) {
    run.Problem("cannot write %s", vq::graphics::CParticlesLoader::BindumpFile);
  }
  return run.Finish(vq::misc::Format("%u particle declarations", declarations.GetCount()));
}
