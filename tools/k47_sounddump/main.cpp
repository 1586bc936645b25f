// Writes properties/sounds.bindump from properties/sounds.xml of a working folder:
//   k47_sounddump [working folder]
#include "ToolRun.h"
#include "vq/misc/Format.h"
#include "vq/sound/SoundDeclarationsLoader.h"

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_sounddump");
  // The folder is optional; without it the declarations are read from the current working folder.
  if (argc > 2) return run.Usage("[working folder]");
  if (argc == 2 && !run.EnterFolder(argv[1])) return run.Finish("");
  using vq::sound::CSoundDeclarations;
  CSoundDeclarations declarations;
  if (!declarations.LoadXml()) {
    run.Problem("cannot read %s", CSoundDeclarations::XmlFile);
    return run.Finish("");
  }
  // The dump goes to a staged path that Finish moves to DumpFile only when the run logged no
  // problem.
  if (!declarations.SaveAs(run.Stage(CSoundDeclarations::DumpFile).c_str()))
    run.Problem("cannot write %s", CSoundDeclarations::DumpFile);
  return run.Finish(vq::misc::Format("%s: %u sounds", CSoundDeclarations::DumpFile, declarations.GetCount()));
}
