// Declared surfaces of every PVR pixel type: the ones a device texture cannot take directly
// are converted when they load or refused once when the declarations are read. Its own
// program, because the texture table is built once per process.
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/RecordingDevice.h"

using namespace vq;
using namespace vq::graphics;
using vq::core::CTextureDeclarationsLoader;
using vq::core::CTextureManager;

// Each case gets one file, declared both as a surface and as an image. Cases with a device format
// must upload that format and bytes. Refused cases must give no device texture, and their refusal
// must appear only while the texture table is built.
TEST(PvrFormats, OpenGLOrderTypesLoadConvertedAndTheOthersAreRefusedOnce) {
  k47test::RecordingDeviceScope device;
  ASSERT_TRUE(device.CreateDevice());
  k47test::TempDir dir;
  const struct {
    const char* name;
    u32 type;
    u32 side;
    std::string payload;
    TextureFormat device;  // FormatUnknown: refused
    // The leading bytes the recorded texture must hold after upload. It is empty for refused
    // cases, which never compare it.
    std::string uploaded;
  } cases[] = {
      {"rgba8888", 18, 1, std::string("\x10\x20\x30\x40", 4), FormatA8R8G8B8, std::string("\x30\x20\x10\x40", 4)},
      {"rgba4444", 16, 1, std::string("\x34\x12", 2), FormatA4R4G4B4, std::string("\x23\x41", 2)},
      {"rgba5551", 17, 1, std::string("\x01\xF8", 2), FormatA1R5G5B5, std::string("\x00\xFC", 2)},
      {"pvrtc2", 24, 8, std::string(32, '\x5A'), FormatUnknown, ""},
      {"pvrtc4", 25, 8, std::string(32, '\x5A'), FormatUnknown, ""},
      {"etc1", 54, 8, std::string(32, '\x5A'), FormatUnknown, ""},
  };
  std::string surfaces, images;
  for (const auto& c : cases) {
    const std::string path = dir.File(std::string(c.name) + ".pvr");
    k47test::WriteFile(path, k47test::MakePvr(c.type, c.side, c.side, c.payload));
    surfaces += "<surface path='" + path + "'/>";
    images += "<image id='" + std::string(c.name) + "' path='" + path + "'/>";
  }
  // The image ids are the case names, so GetItem can find each case below in group 'g'.
  k47test::WriteFile(dir.File("resources.xml"), "<?xml version=\"1.0\"?>\n<resources><surfaces>" + surfaces +
                                                    "</surfaces><group id='g'>" + images + "</group></resources>");
  CTextureDeclarationsLoader& loader = *CTextureDeclarationsLoader::Instance();
  ASSERT_TRUE(loader.LoadXml(dir.File("resources.xml").c_str()));
  CTextureManager& manager = *CTextureManager::Instance();
  // The capture starts before CreateTextureInfo, so `declared` holds exactly what building the
  // texture table logged. The refusals are expected there.
  k47test::LogCapture log;
  manager.CreateTextureInfo(&loader);
  const std::string declared = log.Text();

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTexture* texture = manager.GetItem(c.name);
    ASSERT_NE(texture, nullptr);
    CSurface* surface = texture->GetSurface();
    const std::string refusal =
        "[texman][3]: Surface \"" + dir.File(std::string(c.name) + ".pvr") + "\" has pixel format";
    // Only log text written after this offset counts as `drawn`. This separates messages caused by
    // use from those written at declaration.
    const std::size_t before = log.Text().size();
    CDeviceTexture* uploaded = nullptr;
    // Asking three times shows that a refused surface stays silent on every request, not only on
    // the first.
    for (int attempt = 0; attempt < 3; ++attempt) uploaded = surface->GetDeviceTexture();
    const std::string drawn = log.Text().substr(before);
    if (c.device == FormatUnknown) {
      EXPECT_EQ(uploaded, nullptr);
      EXPECT_NE(declared.find(refusal), std::string::npos) << declared;
      EXPECT_EQ(drawn, "");  // reported once, when declared; never again on use
    } else {
      ASSERT_NE(uploaded, nullptr);
      // The cast assumes the RecordingDeviceScope device hands out CRecordingTexture objects.
      const auto* recorded = static_cast<const k47test::CRecordingTexture*>(uploaded);
      EXPECT_EQ(recorded->GetFormat(), c.device);
      // Only a prefix as long as the expected bytes is compared. For these 1x1 pictures that is
      // the single pixel.
      EXPECT_EQ(std::string(recorded->Bytes().begin(), recorded->Bytes().begin() + c.uploaded.size()), c.uploaded);
      EXPECT_EQ(declared.find(refusal), std::string::npos);
    }
  }
  // The manager is a process-wide instance, so its surfaces are released here rather than by the
  // test's scope.
  manager.ReleaseAllSurfaces();
}
