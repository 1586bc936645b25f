// k47_texdump: compiles a game's texture declarations into the binary images the game
// loads in place of the XML.
//   k47_texdump <data folder>
// reads <data folder>/properties/resources.xml (surface sizes from the image files) and
// writes properties/resources.bindump and properties/texturesalpha.bindump there.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/AlphaMaskBuilder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
    return 2;
  }
  // The game pack looks files up from the working folder, as the game does.
  if (::chdir(argv[1]) != 0) {
    std::fprintf(stderr, "k47_texdump: cannot enter %s\n", argv[1]);
    return 1;
  }
  vq::core::CTextureDeclarationsLoader declarations;
  if (!declarations.LoadXml("properties/resources.xml")) {
    std::fprintf(stderr, "k47_texdump: cannot read properties/resources.xml\n");
    return 1;
  }
  if (!declarations.SaveBindump()) {
    std::fprintf(stderr, "k47_texdump: cannot write properties/resources.bindump\n");
    return 1;
  }
  vq::u32 skipped = 0;
  const std::string masks = vq::graphics::BuildAlphaMasks(declarations, &skipped);
  std::FILE* file = std::fopen("properties/texturesalpha.bindump", "wb");
  const bool written = file && std::fwrite(masks.data(), 1, masks.size(), file) == masks.size();
  if (file && std::fclose(file) != 0) return 1;
  if (!written) {
    std::fprintf(stderr, "k47_texdump: cannot write properties/texturesalpha.bindump\n");
    return 1;
  }
  std::printf("k47_texdump: %u textures declared, %u without an alpha mask\n",
              declarations.GetHeader().textures_amount, skipped);
  return 0;
}
