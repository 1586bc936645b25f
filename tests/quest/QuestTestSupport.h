// What the quest engine's tests share: the program's textures (tiny PNGs whose alpha is known
// pixel by pixel, declared once per process as the texture manager requires), quest XML read
// through the real settings reader, node saves as text, and a fixture on the recording
// renderer that gives the surfaces back after each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/RecordingRenderer.h"
#include "support/TestSupport.h"
#include "vq/core/Settings.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/misc/XmlWriter.h"

namespace k47test {

// 100 x 50, transparent but for pixel (50, 25) at alpha 1 and pixel (5, 5) at alpha 255.
constexpr const char* ProbeTexture = "probe";
// 4 x 4, opaque white.
constexpr const char* OpaqueTexture = "opaque";
// Two 4 x 4 frames of 100 ms, looping: the first opaque, the second transparent.
constexpr const char* FlipTexture = "flip";
// The texture the editor's new images show: 8 x 8, opaque white.
constexpr const char* BoundingBoxTexture = "bounding_box";

inline std::vector<unsigned char> RgbaPixels(int _width, int _height, unsigned char _alpha) {
  std::vector<unsigned char> rows;
  for (int i = 0; i < _width * _height; ++i) rows.insert(rows.end(), {255, 255, 255, _alpha});
  return rows;
}

inline void SetAlpha(PngLayout& _png, int _x, int _y, unsigned char _alpha) {
  _png.rows[static_cast<std::size_t>((_y * _png.width + _x) * 4 + 3)] = _alpha;
}

inline PngLayout Png(int _width, int _height, unsigned char _alpha) {
  PngLayout png;
  png.width = _width;
  png.height = _height;
  png.rows = RgbaPixels(_width, _height, _alpha);
  return png;
}

// Writes the PNGs and properties/resources.xml into _folder; the declarations name the files
// by absolute path, so they load from any working folder.
inline void WriteQuestTextures(const std::string& _folder) {
  PngLayout probe = Png(100, 50, 0);
  SetAlpha(probe, 50, 25, 1);
  SetAlpha(probe, 5, 5, 255);
  PngLayout flip = Png(8, 4, 255);
  for (int y = 0; y < 4; ++y)
    for (int x = 4; x < 8; ++x) SetAlpha(flip, x, y, 0);
  const std::string probePath = _folder + "/probe.png", opaquePath = _folder + "/opaque.png",
                    flipPath = _folder + "/flip.png", boxPath = _folder + "/box.png";
  WriteFile(probePath, EncodePng(probe));
  WriteFile(opaquePath, EncodePng(Png(4, 4, 255)));
  WriteFile(flipPath, EncodePng(flip));
  WriteFile(boxPath, EncodePng(Png(8, 8, 255)));
  WriteFile(_folder + "/properties/resources.xml",
            "<?xml version=\"1.0\"?>\n<resources><surfaces><surface path='" + probePath + "'/><surface path='" +
                opaquePath + "'/><surface path='" + flipPath + "'/><surface path='" + boxPath +
                "'/></surfaces><group id='quest'><image id='probe' path='" + probePath +
                "'/><image id='opaque' path='" + opaquePath + "'/><image id='flip' path='" + flipPath +
                "' anim_type='loop' cols='2' rows='1' frame_delay='100,100'/><image id='bounding_box' path='" +
                boxPath + "'/></group></resources>");
}

// The process's texture table, declared from a folder that lives to the end of the program.
inline const std::string& DeclareQuestTextures() {
  static TempDir* folder = nullptr;
  if (folder) return folder->Path();
  folder = new TempDir();
  WriteQuestTextures(folder->Path());
  auto& declarations = *vq::core::CTextureDeclarationsLoader::Instance();
  EXPECT_TRUE(declarations.LoadXml(folder->File("properties/resources.xml").c_str()));
  vq::core::CTextureManager::Instance()->CreateTextureInfo(&declarations);
  return folder->Path();
}

inline vq::graphics::CTexture* QuestTexture(const char* _id) {
  return vq::core::CTextureManager::Instance()->GetItem(_id);
}

// XML text parsed by the settings reader (the declaration added when the text has none);
// Element() is its root element.
class CParsedXml {
 public:
  explicit CParsedXml(const std::string& _text) {
    const std::string document = _text.compare(0, 5, "<?xml") == 0 ? _text : "<?xml version=\"1.0\"?>\n" + _text;
    EXPECT_TRUE(vq::core::CSettings::ParseXml(m_Root, document.data(), document.size())) << document;
  }
  const vq::core::CSettingsGroup* Element() const { return m_Root.GetFirstChildRef(); }

 private:
  vq::core::CSettingsGroup m_Root;
};

// What _save writes into an element "root".
template <class Save>
std::string Written(Save&& _save) {
  vq::misc::CXmlWriter writer(false);
  {
    vq::misc::CXmlElement root(writer, "root");
    _save(root);
  }
  std::unique_ptr<char[]> data;
  vq::u32 size = 0;
  if (!writer.GetData(data, size)) return std::string();
  return std::string(data.get(), size);
}

// The attribute names of the first element with that tag, in the order written.
inline std::vector<std::string> AttributeNames(const std::string& _xml, const std::string& _tag) {
  std::vector<std::string> names;
  const std::size_t start = _xml.find("<" + _tag + " ");
  if (start == std::string::npos) return names;
  const std::string tag = _xml.substr(start, _xml.find('>', start) - start);
  static const std::regex attribute("([a-z_0-9]+)=\"");
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  return names;
}

// The colour of each textured or filled quad drawn since the last ClearDraws, in drawing
// order (a quad is two triangles of the renderer's batch).
inline std::vector<vq::u32> QuadColours(CRecordingRenderer& _frame) {
  std::vector<vq::u32> colours;
  for (const RecordedDraw& draw : _frame.Draws()) {
    if (draw.Type != vq::graphics::PrimitiveTriangleList) continue;
    for (std::size_t i = 0; i + 5 < draw.Vertices.size(); i += 6) colours.push_back(draw.Vertices[i].diffuse);
  }
  return colours;
}

// A test on the recording renderer with the program's textures; surfaces made during the
// test are released at its end, so each test loads what it uses.
class QuestTest : public ::testing::Test {
 protected:
  void SetUp() override { DeclareQuestTextures(); }
  void TearDown() override { vq::core::CTextureManager::Instance()->ReleaseAllSurfaces(); }

  CRecordingRenderer m_Frame;
  vq::graphics::CRenderer& m_Renderer = m_Frame.Renderer();
};

}  // namespace k47test
