// Writes properties/sounds.bindump from properties/sounds.xml of a working folder:
//   k47_sounddump [working folder]
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "vq/sound/SoundDeclarationsLoader.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: %s [working folder]\n", argv[0]);
    return 2;
  }
  if (argc == 2) {
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error) {
      std::fprintf(stderr, "cannot enter %s: %s\n", argv[1], error.message().c_str());
      return 1;
    }
  }
  vq::sound::CSoundDeclarations declarations;
  if (!declarations.LoadXml()) {
    std::fprintf(stderr, "cannot read %s\n", vq::sound::CSoundDeclarations::XmlFile);
    return 1;
  }
  if (!declarations.Save()) {
    std::fprintf(stderr, "cannot write %s\n", vq::sound::CSoundDeclarations::DumpFile);
    return 1;
  }
  std::printf("%s: %u sounds\n", vq::sound::CSoundDeclarations::DumpFile,
              declarations.GetCount());
  return 0;
}
