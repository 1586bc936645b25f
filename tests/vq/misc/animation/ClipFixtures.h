// What the clip tests share: clip documents compiled in memory, a working folder with the
// declarations of clips, particles and sounds, and the textures and fonts the clips draw
// with (declared once for the whole program: the texture manager builds its table once).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/RecordingRenderer.h"
#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/AudioManager.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/graphics/ResourceDeclarations.h"
#include "vq/misc/animation/ClipsCompiler.h"
#include "vq/misc/animation/ClipsLoader.h"
#include "vq/sound/DeclaredSounds.h"
#include "vq/sound/OggFixture.h"

namespace k47test {

using vq::misc::anim::CClipsCompiler;
using vq::misc::anim::CClipsLoader;
using vq::misc::anim::ClipBase;
using vq::misc::anim::ClipObjectBase;

inline std::string ClipXml(const std::string& _body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + _body;
}

// One document compiled into a block of the test's own, read back through a loader.
class CompiledClips {
 public:
  explicit CompiledClips(const std::string& _body) {
    const std::string xml = ClipXml(_body);
    m_Readable = m_Compiler.Read(xml.data(), xml.size());
    m_Block = m_Compiler.Build();
    m_Loaded = m_Loader.LoadBindumpFromMemory(m_Block.data(), vq::u32(m_Block.size() * 4));
  }
  bool IsReadable() const { return m_Readable && m_Loaded; }
  const ClipBase* Clip(const char* _id) const { return m_Loader.GetClip(CClipsLoader::Id(_id)); }
  // The object records of a clip, in document order.
  std::vector<const ClipObjectBase*> Objects(const char* _id) const {
    std::vector<const ClipObjectBase*> objects;
    if (const ClipBase* clip = Clip(_id))
      for (const ClipObjectBase* o = clip->FirstObject(); o->size != 0; o = o->Next()) objects.push_back(o);
    return objects;
  }
  const std::vector<vq::u32>& Block() const { return m_Block; }
  CClipsLoader& Loader() { return m_Loader; }

 private:
  CClipsCompiler m_Compiler;
  std::vector<vq::u32> m_Block;
  CClipsLoader m_Loader;
  bool m_Readable = false;
  bool m_Loaded = false;
};

// 0xAARRGGBB pixels into a PNG.
inline std::string PixelsPng(int _width, int _height, const std::vector<vq::u32>& _pixels) {
  PngLayout png;
  png.width = _width;
  png.height = _height;
  for (vq::u32 p : _pixels)
    png.rows.insert(png.rows.end(), {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                     static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
  return EncodePng(png);
}

// "red" (16x8 solid red), "quarters" (8x8: red, green / blue, white quarters, so turns and
// mirrors show), "flipbook" (two 8x8 frames of 100 ms, red then green, looping), "panel"
// (8x8 grey), "spark" (8x8 white dot fading to its edges) and "sans12_tex" (the glyphs of
// tests/data/fonts/sans12); and the font "sans" drawn with them.
inline void DeclareClipMedia() {
  static bool declared = false;
  if (declared) return;
  declared = true;
  static TempDir folder;
  WriteFile(folder.File("red.png"), SolidPng(16, 8, 255, 0, 0));
  std::vector<vq::u32> quarters, flipbook, spark;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const vq::u32 colors[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
      quarters.push_back(colors[(y / 4) * 2 + x / 4]);
      const int d2 = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
      spark.push_back((vq::u32(d2 >= 64 ? 0 : 255 - d2 * 255 / 64) << 24) | 0xFFFFFFu);
    }
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) flipbook.push_back(x < 8 ? 0xFFFF0000u : 0xFF00FF00u);
  WriteFile(folder.File("quarters.png"), PixelsPng(8, 8, quarters));
  WriteFile(folder.File("flipbook.png"), PixelsPng(16, 8, flipbook));
  WriteFile(folder.File("spark.png"), PixelsPng(8, 8, spark));
  WriteFile(folder.File("panel.png"), SolidPng(8, 8, 128, 128, 128));
  const std::string glyphs = DataPath("fonts/sans12.png");
  std::string surfaces, images;
  for (const char* name : {"red", "quarters", "flipbook", "spark", "panel"}) {
    surfaces += "<surface path='" + folder.File(std::string(name) + ".png") + "'/>";
    if (std::string(name) != "flipbook")
      images += "<image id='" + std::string(name) + "' path='" + folder.File(std::string(name) + ".png") + "'/>";
  }
  WriteFile(folder.File("resources.xml"),
            "<?xml version=\"1.0\"?>\n<resources><surfaces>" + surfaces + "<surface path='" + glyphs +
                "'/></surfaces><group id='clips'>" + images + "<image id='flipbook' path='" +
                folder.File("flipbook.png") +
                "' anim_type='loop' cols='2' rows='1' frame_delay='100,100'/><image id='sans12_tex' path='" + glyphs +
                "'/></group></resources>");
  auto& textures = *vq::core::CTextureDeclarationsLoader::Instance();
  ASSERT_TRUE(textures.LoadXml(folder.File("resources.xml").c_str()));
  vq::core::CTextureManager::Instance()->CreateTextureInfo(&textures);

  static vq::core::CResourceDeclarations fonts;
  const std::string xml = "<?xml version=\"1.0\"?><fonts><font id='sans' file='" + DataPath("fonts/sans12.xml") +
                          "' image='sans12_tex'/></fonts>";
  fonts.LoadFromMemory(xml.data(), xml.size(), nullptr);
  vq::core::CFontManager::Instance()->LoadResources(fonts.GetFonts(), nullptr);
  ASSERT_NE(vq::core::CFontManager::Instance()->GetItem("sans"), nullptr);
}

// A fresh working folder holding the declarations a test gives: clips (properties/clips.xml),
// particles (properties/particle.xml) and sounds with their Ogg files. The process-wide
// loaders take them; everything is released again at the end, the audio manager included.
class ClipWorld {
 public:
  // "tone" (2 s, plays once), "hum" (2 s, endless), "blip" (0.1 s, plays once).
  static constexpr const char* Sounds =
      "<?xml version=\"1.0\"?><sounds><sound id='tone' file='sounds/tone.ogg'/>"
      "<sound id='hum' file='sounds/tone.ogg' repeat='-1'/><sound id='blip' file='sounds/blip.ogg'/></sounds>";

  ClipWorld() { DeclareClipMedia(); }
  ~ClipWorld() {
    CClipsLoader::Instance()->Release();
    vq::graphics::CParticlesLoader::Instance()->Release();
    if (m_Audio) vq::core::CAudioManager::DestroyInstance();
  }
  ClipWorld(const ClipWorld&) = delete;
  ClipWorld& operator=(const ClipWorld&) = delete;

  void Clips(const std::string& _body) {
    m_Folder.Put("properties/clips.xml", ClipXml(_body));
    CClipsLoader::Instance()->Load();
  }
  void Particles(const std::string& _elements) {
    m_Folder.Put("properties/particle.xml", "<?xml version=\"1.0\"?>\n<particles>" + _elements + "</particles>");
    vq::graphics::CParticlesLoader::Instance()->Load();
  }
  // The audio manager on OpenAL Soft's null device, with the three sounds declared.
  vq::core::CAudioManager* Audio() {
    if (m_Audio) return m_Audio;
    ToneParams tone;
    tone.seconds = 2.0;
    tone.rate = 22050;
    m_Folder.Put("sounds/tone.ogg", MakeTone(tone));
    tone.seconds = 0.1;
    m_Folder.Put("sounds/blip.ogg", MakeTone(tone));
    m_Audio = StartAudioWithSounds(m_Folder, Sounds);
    return m_Audio;
  }
  const WorkingFolder& Folder() const { return m_Folder; }

 private:
  WorkingFolder m_Folder;
  vq::core::CAudioManager* m_Audio = nullptr;
};

// A clip test that draws: the world, game time stepped by hand (its first tick taken), and
// the recording renderer; the surfaces go back with the recording device at the end.
class ClipDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override { m_Clock.Frames(20); }
  void TearDown() override { vq::core::CTextureManager::Instance()->ReleaseAllSurfaces(); }

  ClipWorld m_World;
  CSteppedClock m_Clock;
  CRecordingRenderer m_Frame;
};

}  // namespace k47test
