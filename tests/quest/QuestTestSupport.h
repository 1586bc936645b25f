// What the quest engine's tests share: the program's textures (tiny PNGs whose alpha is known
// pixel by pixel), clips drawing them, quest XML read through the real settings reader, node
// saves as text, and a fixture on the recording renderer that gives the surfaces back after
// each test.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "support/RecordingRenderer.h"
#include "support/TestSupport.h"
#include "support/TestTextures.h"
#include "quest/ImageObject.h"
#include "support/WorkingFolder.h"
#include "vq/core/Settings.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/misc/XmlWriter.h"
#include "vq/misc/animation/ClipsLoader.h"

namespace k47test {

// 100 x 50, transparent but for pixel (50, 25) at alpha 1 and pixel (5, 5) at alpha 255.
constexpr const char* ProbeTexture = "probe";
// 4 x 4, opaque white.
constexpr const char* OpaqueTexture = "opaque";
// Two 4 x 4 frames of 100 ms, looping: the first opaque, the second transparent.
constexpr const char* FlipTexture = "flip";
// The texture the editor's new images show: 8 x 8, opaque white.
constexpr const char* BoundingBoxTexture = "bounding_box";

// The probe's PNG, written into the test textures' folder; its path.
inline std::string WriteProbePng() {
  PngLayout probe;
  probe.width = 100;
  probe.height = 50;
  for (int i = 0; i < probe.width * probe.height; ++i) probe.rows.insert(probe.rows.end(), {255, 255, 255, 0});
  const auto setAlpha = [&](int _x, int _y, unsigned char _alpha) {
    probe.rows[static_cast<std::size_t>((_y * probe.width + _x) * 4 + 3)] = _alpha;
  };
  setAlpha(50, 25, 1);
  setAlpha(5, 5, 255);
  const std::string path = TestTexturesFolder() + "/probe_pixels.png";
  WriteFile(path, EncodePng(probe));
  return path;
}

inline const CTextureDeclaration g_ProbeTexture(FileTexture(ProbeTexture, WriteProbePng()));
inline const CTextureDeclaration g_OpaqueTexture(SolidTexture(OpaqueTexture, 4, 4, 0xFFFFFFFFu));
inline const CTextureDeclaration g_FlipTexture(StripTexture(FlipTexture, 4, 4, {0xFFFFFFFFu, 0x00FFFFFFu}, 100));
inline const CTextureDeclaration g_BoundingBoxTexture(SolidTexture(BoundingBoxTexture, 8, 8, 0xFFFFFFFFu));

inline vq::graphics::CTexture* QuestTexture(const char* _id) {
  return vq::core::CTextureManager::Instance()->GetItem(_id);
}

// An image object of the opaque texture at a place and size, tinted and turned as given.
inline boost::intrusive_ptr<qe::CImageObject> TintedImage(const char* _id, vq::misc::Vector<float> _pos,
                                                          vq::misc::Vector<float> _size, vq::u32 _argb,
                                                          float _angle = 0.0f) {
  boost::intrusive_ptr<qe::CImageObject> image(new qe::CImageObject());
  image->SetId(_id);
  image->SetTextureId(OpaqueTexture);
  image->SetPos(_pos);
  image->SetSize(_size);
  image->SetColor(vq::graphics::Color(_argb));
  image->SetAngle(_angle);
  return image;
}

constexpr const char* QuadAt50x25 = "py='-50 -25 50 -25 50 25 -50 25'";

// "lamp": a 100 x 50 view whose image "glow" shows the probe texture at its own size, playing
// once for 500 ms, and a small image "flash" moving from (10, 10) to (20, 10) once in 1200 ms.
// "loops": objects looping and bouncing. "framed": "lamp" shown inside another clip.
// "hidden": "lamp" under an opaque image that is not visible. "hum": a looping image that
// starts the endless sound "hum" at its key point of 50 ms. "beacon": an orange square turned
// in a 20 x 20 view.
inline std::string QuestClips() {
  const std::string glow = std::string("<image id='glow' i_id='probe' p='50 25' ") + QuadAt50x25 +
                           " vis='true' at='0'><kp t='0' p='50 25' " + QuadAt50x25 + " c='-1'/><kp t='500' p='50 25' " +
                           QuadAt50x25 + " c='-1'/></image>";
  const std::string small = "py='-2 -2 2 -2 2 2 -2 2'";
  return "<Clips><Clip id='lamp' x='0' y='0' w='100' h='50'>" + glow + "<image id='flash' i_id='opaque' p='10 10' " +
         small + " vis='true' at='0'><kp t='0' p='10 10' " + small + " c='-1' itpl='true'/><kp t='1200' p='20 10' " + small +
         " c='-1'/></image></Clip>"
         "<Clip id='loops' w='40' h='40'><image id='a' i_id='opaque' p='5 5' " + small + " vis='true' at='1'><kp t='0' p='5 5' " +
         small + " c='-1' itpl='true'/><kp t='300' p='35 5' " + small + " c='-1'/></image><image id='b' i_id='opaque' "
         "p='5 5' " + small + " vis='true' at='2'><kp t='0' p='5 5' " + small + " c='-1' itpl='true'/><kp t='200' p='5 35' " +
         small + " c='-1'/></image></Clip>"
         "<Clip id='framed' w='100' h='50'><clip id='inner' clip_id='lamp' p='50 25' " + QuadAt50x25 +
         " vis='true'><kp t='0' p='50 25' " + QuadAt50x25 + " c='-1'/></clip></Clip>"
         "<Clip id='hidden' w='100' h='50'>" + glow + "<image id='cover' i_id='opaque' p='50 25' " + QuadAt50x25 +
         " vis='false'><kp t='0' p='50 25' " + QuadAt50x25 + " c='-1'/></image></Clip>"
         "<Clip id='hum' w='40' h='40'><image id='h' i_id='opaque' p='5 5' " + small + " vis='true' at='1'><kp t='0' p='5 5' " +
         small + " c='-1'/><kp t='50' p='5 5' " + small + " c='-1'/><kp t='100' p='5 5' " + small +
         " c='-1'/><sd k='50' id='hum'/></image></Clip>"
         "<Clip id='beacon' w='20' h='20'><image id='light' i_id='opaque' p='10 10' py='-6 -6 6 -6 6 6 -6 6' a='0.5' "
         "vis='true'><kp t='0' p='10 10' py='-6 -6 6 -6 6 6 -6 6' a='0.5' c='-32768'/></image></Clip></Clips>";
}

// The clips above in a working folder of their own, declared through the process's clip
// loader while the object lives.
class CQuestClips {
 public:
  CQuestClips() {
    m_Folder.Put("properties/clips.xml", "<?xml version=\"1.0\"?>\n" + QuestClips());
    vq::misc::anim::CClipsLoader::Instance()->Load();
  }
  ~CQuestClips() { vq::misc::anim::CClipsLoader::Instance()->Release(); }
  CQuestClips(const CQuestClips&) = delete;
  CQuestClips& operator=(const CQuestClips&) = delete;
  const WorkingFolder& Folder() const { return m_Folder; }

 private:
  WorkingFolder m_Folder;
};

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

// A test on the recording renderer with the program's textures, whose surfaces go back at its
// end, so each test loads what it uses.
class QuestTest : public ::testing::Test {
 protected:
  CRecordingRenderer m_Frame;
  vq::graphics::CRenderer& m_Renderer = m_Frame.Renderer();
  CTestTexturesUse m_Textures;
};

}  // namespace k47test
