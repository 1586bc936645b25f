// Surfaces whose files have a copy in the language folder of the pack. Its own program,
// because the process-wide pack takes its working folder and language once, on first use.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/PackWriter.h"
#include "vq/misc/sys/Language.h"

using namespace vq;
using namespace vq::graphics;
using vq::core::CTextureDeclarationsLoader;
using vq::core::CTextureManager;

namespace {


// A declared surface of the given size with one texture covering it all, as a shipped
// declarations file made from the plain files has it.
std::string Declare(const std::string& _path, int _w, int _h) {
  return "<surface path='" + _path + "' width='" + std::to_string(_w) + "' height='" + std::to_string(_h) + "'/>";
}
std::string Image(const std::string& _id, const std::string& _path, int _w, int _h) {
  return "<image id='" + _id + "' path='" + _path + "'><part rect_x='0' rect_y='0' rect_w='" + std::to_string(_w) +
         "' rect_h='" + std::to_string(_h) + "'/></image>";
}

class WorkingFolder {
 public:
  WorkingFolder() {
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    m_Old = cwd;
    EXPECT_EQ(chdir(m_Dir.Path().c_str()), 0);
  }
  ~WorkingFolder() { EXPECT_EQ(chdir(m_Old.c_str()), 0); }
  std::string File(const std::string& _name) const { return m_Dir.File(_name); }

 private:
  k47test::TempDir m_Dir;
  std::string m_Old;
};

}  // namespace

TEST(LocalizedTextures, TakeTheRealSizeOfTheLanguageCopyAndHalveItForDoubleSizeFiles) {
  WorkingFolder folder;
  vq::misc::sys::SetUserPreferredLanguage("de");
  const std::string rgb565(16, '\x11');
  std::vector<misc::pack::Entry> files = {
      {"gfx/title.png", k47test::SolidPng(8, 4, 255, 0, 0)},
      {"!langs/de/gfx/title.png", k47test::SolidPng(12, 6, 0, 255, 0)},
      {"gfx/logo_2!.png", k47test::SolidPng(8, 8, 255, 0, 0)},
      {"!langs/de/gfx/logo_2!.png", k47test::SolidPng(15, 9, 0, 255, 0)},
      {"gfx/hud_2!.png", k47test::SolidPng(8, 8, 0, 0, 255)},
      {"gfx/plain.png", k47test::SolidPng(8, 4, 0, 0, 255)},
      {"gfx/sign.pvr", k47test::MakePvr(5, 2, 2, std::string(16, '\xFF'))},
      {"!langs/de/gfx/sign.pvr", k47test::MakePvr(2, 4, 2, rgb565)},
      {"gfx/broken.png", k47test::SolidPng(4, 4, 255, 0, 0)},
      {"!langs/de/gfx/broken.png", "not an image at all"},
      {"gfx/flat.pvr", k47test::MakePvr(5, 2, 2, std::string(16, '\xFF'))},
      {"!langs/de/gfx/flat.pvr", k47test::MakePvr(5, 0, 2, std::string(16, '\xFF'))},
  };
  const std::string decl =
      "<?xml version=\"1.0\"?>\n<resources><surfaces>" + Declare("gfx/title.png", 8, 4) +
      Declare("gfx/logo_2!.png", 8, 8) + Declare("gfx/hud_2!.png", 8, 8) + Declare("gfx/plain.png", 8, 4) +
      Declare("gfx/sign.pvr", 2, 2) + Declare("gfx/broken.png", 4, 4) + Declare("gfx/flat.pvr", 2, 2) +
      "</surfaces><group id='g'>" + Image("title", "gfx/title.png", 8, 4) + Image("title_cut", "gfx/title.png", 4, 2) +
      Image("logo", "gfx/logo_2!.png", 8, 8) + Image("hud", "gfx/hud_2!.png", 8, 8) +
      Image("plain", "gfx/plain.png", 4, 4) + Image("sign", "gfx/sign.pvr", 2, 2) +
      Image("broken", "gfx/broken.png", 4, 4) + Image("flat", "gfx/flat.pvr", 2, 2) + "</group></resources>";
  files.push_back({"properties/resources.xml", decl});
  std::string image, error;
  ASSERT_TRUE(misc::pack::BuildImage(files, image, error)) << error;
  k47test::WriteFile(folder.File("game.pack"), image);

  misc::CGamePack& pack = misc::g_GamePack::Instance();
  ASSERT_TRUE(pack.IsLoaded()) << "the pack was made before this test changed the working folder";
  ASSERT_STREQ(pack.GetLanguage(), "de");

  k47test::RecordingDeviceScope device;
  ASSERT_TRUE(device.CreateDevice());
  CTextureDeclarationsLoader& loader = *CTextureDeclarationsLoader::Instance();
  ASSERT_TRUE(loader.LoadXml("properties/resources.xml"));
  CTextureManager& manager = *CTextureManager::Instance();
  k47test::AssertionRecorder assertions;
  manager.CreateTextureInfo(&loader);
  // A language copy that cannot be read keeps the declared size.
  EXPECT_TRUE(assertions.Saw("loaded"));

  const struct {
    const char* id;
    u32 surfaceW, surfaceH;
    u8 format;
    u32 textureW, textureH;
    bool wholeSurface;
  } cases[] = {
      {"title", 12, 6, InternalFormatARGB8888, 12, 6, true},
      // Every texture on a localised surface covers all of it, whatever part was declared.
      {"title_cut", 12, 6, InternalFormatARGB8888, 12, 6, true},
      // "_2!" files hold twice the drawn size: integer halves of the real size.
      {"logo", 15, 9, InternalFormatARGB8888, 7, 4, true},
      // Without a language copy the declarations stand, "_2!" or not.
      {"hud", 8, 8, InternalFormatARGB8888, 8, 8, true},
      {"plain", 8, 4, InternalFormatARGB8888, 4, 4, false},
      {"sign", 4, 2, InternalFormatRGB565, 4, 2, true},
      // Damaged language copies, unreadable or of no width, keep the declared size.
      {"broken", 4, 4, InternalFormatARGB8888, 4, 4, true},
      {"flat", 2, 2, InternalFormatARGB8888, 2, 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CTexture* texture = manager.GetItem(c.id);
    ASSERT_NE(texture, nullptr);
    CSurface* surface = texture->GetSurface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->GetWidth(), c.surfaceW);
    EXPECT_EQ(surface->GetHeight(), c.surfaceH);
    EXPECT_EQ(surface->GetInternalFormat(), c.format);
    EXPECT_EQ(texture->GetWidth(), c.textureW);
    EXPECT_EQ(texture->GetHeight(), c.textureH);
    EXPECT_STREQ(manager.GetItemId(*texture), c.id);
    EXPECT_EQ(texture->EnumFrames(), 1u);
    const UVRect& rect = texture->GetSurfaceRect();
    EXPECT_EQ(rect.u2 == 1.0f && rect.v2 == 1.0f, c.wholeSurface) << rect.u2 << " " << rect.v2;
  }

  // The pixels come from the language copy, which now fits its surface.
  for (const char* id : {"title", "logo"}) {
    SCOPED_TRACE(id);
    const auto* recorded =
        static_cast<const k47test::CRecordingTexture*>(manager.GetItem(id)->GetSurface()->GetDeviceTexture());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(std::vector<u8>(recorded->Bytes().begin(), recorded->Bytes().begin() + 4),
              (std::vector<u8>{0, 255, 0, 255}));
  }
  // Damaged language copies upload nothing: their surfaces show transparent black.
  const struct {
    const char* id;
    const char* message;
  } damaged[] = {{"broken", "Cannot load surface data with imagelib: \"gfx/broken.png\""},
                 {"flat", "Cannot load surface data with pvrimagecontainer: \"gfx/flat.pvr\""}};
  for (const auto& d : damaged) {
    SCOPED_TRACE(d.id);
    k47test::LogCapture log;
    k47test::AssertionRecorder loadAssertions;
    const auto* recorded =
        static_cast<const k47test::CRecordingTexture*>(manager.GetItem(d.id)->GetSurface()->GetDeviceTexture());
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(std::vector<u8>(recorded->Bytes().begin(), recorded->Bytes().begin() + 4), (std::vector<u8>(4, 0)));
    EXPECT_TRUE(log.Contains(d.message)) << log.Text();
  }
  manager.ReleaseAllSurfaces();
  vq::misc::sys::SetUserPreferredLanguage(nullptr);
}
