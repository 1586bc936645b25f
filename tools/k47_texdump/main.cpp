// k47_texdump: compiles a game's texture declarations into the binary images the game
// loads in place of the XML.
//   k47_texdump <data folder>
// reads <data folder>/properties/resources.xml (surface sizes from the image files) and
// writes properties/resources.bindump and properties/texturesalpha.bindump there.
#include <string>

#include "ToolRun.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/AlphaMaskBuilder.h"
#include "vq/misc/Format.h"

namespace {
constexpr const char* kDeclarations = "properties/resources.xml";
constexpr const char* kDeclarationsDump = "properties/resources.bindump";
constexpr const char* kMasksDump = "properties/texturesalpha.bindump";
}  // namespace

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_texdump");
  if (argc != 2) return run.Usage("<data folder>");
  // The game pack looks files up from the working folder, as the game does.
  if (!run.EnterFolder(argv[1])) return run.Finish("");
  vq::core::CTextureDeclarationsLoader declarations;
  if (!declarations.LoadXml(kDeclarations)) {
    run.Problem("cannot read %s", kDeclarations);
    return run.Finish("");
  }
  if (!declarations.SaveBindumpAs(run.Stage(kDeclarationsDump).c_str())) run.Problem("cannot write %s", kDeclarationsDump);
  vq::u32 skipped = 0;
  const std::string masks = vq::graphics::BuildAlphaMasks(declarations, &skipped);
  run.StageBytes(kMasksDump, masks.data(), masks.size());
  return run.Finish(vq::misc::Format("%u textures declared, %u without an alpha mask",
                                     declarations.GetHeader().textures_amount, skipped));
}
