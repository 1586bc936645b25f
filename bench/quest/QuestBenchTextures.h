// The texture declarations of the quest benchmarks. The texture manager takes its
// declarations once per process, so every benchmark of the program declares through here: a
// checkered 64 x 64 "tile" (transparent and opaque 8-pixel squares) and the 17 textures
// "tex_0".."tex_16" that the generated quest's image objects name, each an image of the one
// surface.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/PngImage.h"

namespace k47bench {

inline constexpr int TileSize = 64;
inline constexpr int QuestTextures = 17;

class CQuestBenchTextures {
 public:
  static CQuestBenchTextures& Declare() {
    static CQuestBenchTextures textures;
    return textures;
  }
  vq::core::CTextureDeclarationsLoader& Declarations() const { return *vq::core::CTextureDeclarationsLoader::Instance(); }

 private:
  CQuestBenchTextures() {
    std::filesystem::create_directories(m_Folder);
    k47test::Image tile;
    tile.Width = tile.Height = TileSize;
    for (int y = 0; y < TileSize; ++y)
      for (int x = 0; x < TileSize; ++x) tile.Pixels.push_back(((x / 8 + y / 8) & 1) ? 0xFF40A0FFu : 0x00000000u);
    const std::string png = (m_Folder / "tile.png").string();
    k47test::WritePng(png, tile);
    std::string xml = "<?xml version=\"1.0\"?>\n<resources><surfaces><surface path='" + png +
                      "'/></surfaces><group id='g'><image id='tile' path='" + png + "'/>";
    for (int i = 0; i < QuestTextures; ++i) xml += "<image id='tex_" + std::to_string(i) + "' path='" + png + "'/>";
    xml += "</group></resources>";
    const std::string path = (m_Folder / "resources.xml").string();
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
      std::fputs(xml.c_str(), f);
      std::fclose(f);
    }
    Declarations().LoadXml(path.c_str());
    vq::core::CTextureManager::Instance()->CreateTextureInfo(&Declarations());
  }
  ~CQuestBenchTextures() {
    std::error_code ignored;
    std::filesystem::remove_all(m_Folder, ignored);
  }

  std::filesystem::path m_Folder = std::filesystem::temp_directory_path() / "k47bench-quest-textures";
};

}  // namespace k47bench
