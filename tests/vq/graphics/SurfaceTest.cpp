#include <gtest/gtest.h>

#include <cstring>

#include "support/TestSupport.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/graphics/Surface.h"

using namespace vq;
using namespace vq::graphics;
using vq::core::CTextureManager;

namespace {

// A recording device under the texture manager's pool; the test's surfaces are removed and
// the budget restored afterwards.
class SurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_Device.CreateDevice()); }
  void TearDown() override {
    for (CSurface* s : m_Made) s->ReleaseSurface();
    Manager().ReleaseUnusedSurfaces();
    Manager().SetVideoMemoryLimit(CTextureManager::DefaultVideoMemoryLimit);
    Manager().SetVideoMemoryTarget(CTextureManager::DefaultVideoMemoryTarget);
  }
  static CTextureManager& Manager() { return *CTextureManager::Instance(); }
  // The internal format is set after creation; ARGB8888 is the default.
  CSurface* Make(u16 _w, u16 _h, u8 _flags = 0, u8 _format = InternalFormatARGB8888) {
    CSurface* s = Manager().GetPool().CreateSurface(_w, _h, _flags);
    s->SetInternalFormat(_format);
    m_Made.push_back(s);
    return s;
  }
  // The device under this fixture makes recording textures, so the cast exposes the bytes the
  // surface uploaded. The surface must already have a texture.
  static const k47test::CRecordingTexture& Recorded(CSurface* _s) {
    return *static_cast<const k47test::CRecordingTexture*>(_s->GetDeviceTexture());
  }
  // Walks from least to most recently used. Surfaces from outside this test may also be in the
  // list, which is why tests compare its tail or empty it first.
  static std::vector<CSurface*> UseList() {
    std::vector<CSurface*> list;
    for (CSurface* s = CSurface::GetLeastRecentlyUsed(); s; s = s->GetNextInMRUList()) list.push_back(s);
    return list;
  }

  k47test::RecordingDeviceScope m_Device;
  std::vector<CSurface*> m_Made;
};

}  // namespace

TEST_F(SurfaceTest, PngFileShowsItsTrueColoursInTheDeviceTexture) {
  k47test::TempDir dir;
  k47test::PngLayout png;
  png.width = 2;
  png.height = 1;
  // RGBA bytes: opaque red, then blue with alpha 128. Two pixels of 4 bytes make the 8 bytes in
  // video memory.
  png.rows = {255, 0, 0, 255, 0, 0, 255, 128};
  k47test::WriteFile(dir.File("red_blue.png"), k47test::EncodePng(png));
  const vq::String<char, 120> name(dir.File("red_blue.png").c_str());
  CSurface* s = Make(2, 1);
  s->SetFileName(&name);
  ASSERT_NE(s->GetDeviceTexture(), nullptr);
  const std::vector<u8>& bytes = Recorded(s).Bytes();
  // A8R8G8B8 in memory: blue, green, red, alpha.
  EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 8), (std::vector<u8>{0, 0, 255, 255, 255, 0, 0, 128}));
  EXPECT_EQ(s->GetBytesInVMem(), 8u);
}

TEST_F(SurfaceTest, JpegAndPvrFilesUploadTheirPixels) {
  k47test::TempDir dir;
  std::vector<unsigned char> green(8 * 8 * 3);
  // Pure green in each RGB triplet. JPEG is lossy even at quality 100, so the checks below allow a
  // few levels either way.
  for (std::size_t i = 0; i < green.size(); i += 3) green[i + 1] = 255;
  k47test::WriteFile(dir.File("g.jpg"), k47test::EncodeJpeg(green, 8, 8, 100));
  std::string dxt(32, '\0');
  // An 8x8 DXT1 image is 4 blocks of 4x4 at 8 bytes each: 32 bytes.
  for (std::size_t i = 0; i < dxt.size(); ++i) dxt[i] = char(i);
  k47test::WriteFile(dir.File("d.pvrlzo"), k47test::MakePvrLzo(k47test::MakePvr(32, 8, 8, dxt)));
  const vq::String<char, 120> jpg(dir.File("g.jpg").c_str()), pvr(dir.File("d.pvrlzo").c_str());
  CSurface* j = Make(8, 8);
  j->SetFileName(&jpg);
  ASSERT_NE(j->GetDeviceTexture(), nullptr);
  const std::vector<u8>& jb = Recorded(j).Bytes();
  EXPECT_LE(jb[0], 3);
  EXPECT_GE(jb[1], 252);
  EXPECT_LE(jb[2], 3);
  EXPECT_EQ(jb[3], 255);
  CSurface* d = Make(8, 8, 0, InternalFormatDXT1);
  d->SetFileName(&pvr);
  ASSERT_NE(d->GetDeviceTexture(), nullptr);
  EXPECT_EQ(Recorded(d).GetFormat(), FormatDXT1);
  EXPECT_EQ(std::string(Recorded(d).Bytes().begin(), Recorded(d).Bytes().begin() + 32), dxt);
  EXPECT_EQ(d->GetBytesInVMem(), 32u);
}

TEST_F(SurfaceTest, UnreadableOrMismatchedFileIsLoggedAndShowsTransparent) {
  k47test::TempDir dir;
  k47test::PngLayout png;
  png.width = 3;
  png.height = 1;
  png.rows.assign(12, 255);
  k47test::WriteFile(dir.File("three.png"), k47test::EncodePng(png));
  const vq::String<char, 120> missing(dir.File("missing.png").c_str()), other(dir.File("three.png").c_str());
  k47test::LogCapture log;
  // A missing file and a 3x1 file declared 2x2 both end as 2x2x4 = 16 zero bytes, a transparent
  // texture, and each is logged by name.
  for (const auto* name : {&missing, &other}) {
    CSurface* s = Make(2, 2);
    s->SetFileName(name);
    ASSERT_NE(s->GetDeviceTexture(), nullptr);
    EXPECT_EQ(Recorded(s).Bytes(), std::vector<u8>(16, 0));
    EXPECT_TRUE(log.Contains("Cannot load surface data with imagelib: \"" + std::string(name->c_str()) + "\""));
  }
  EXPECT_TRUE(log.Contains("Surface file \"" + std::string(other.c_str()) + "\" is 3x1, declared 2x2")) << log.Text();
}

// A file that gave no size (a corrupt image) makes a surface of 0 x 0: every frame that draws
// it asks for its texture again, and the log names it once, then again only for another file.
TEST_F(SurfaceTest, ASurfaceWithoutATextureIsReportedOncePerFile) {
  const vq::String<char, 120> corrupt("pictures/corrupt.png"), other("pictures/other.png");
  const std::string line = "[texman][3]: Can't create surface \"pictures/corrupt.png\" (0x0); it is not drawn";
  const auto count = [](const std::string& _text, const std::string& _line) {
    std::size_t n = 0;
    for (std::size_t at = _text.find(_line); at != std::string::npos; at = _text.find(_line, at + 1)) ++n;
    return n;
  };
  k47test::LogCapture log;
  CSurface* s = Make(0, 0);
  s->SetFileName(&corrupt);
  // Asking again on later frames still gives no texture and does not repeat the log line.
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(s->GetDeviceTexture(), nullptr);
  EXPECT_EQ(count(log.Text(), line), 1u) << log.Text();
  EXPECT_EQ(count(log.Text(), "Can't create surface"), 1u);

  // A new file name makes the failure reportable again, once for the new file.
  s->SetFileName(&other);
  for (int frame = 0; frame < 5; ++frame) EXPECT_EQ(s->GetDeviceTexture(), nullptr);
  EXPECT_EQ(count(log.Text(), "Can't create surface \"pictures/other.png\""), 1u) << log.Text();
  EXPECT_EQ(count(log.Text(), "Can't create surface"), 2u);
}

TEST_F(SurfaceTest, UseListMovesASurfaceAtMostOncePerFrame) {
  CSurface* a = Make(1, 1);
  CSurface* b = Make(1, 1);
  CSurface* c = Make(1, 1);
  // The use list moves a surface only on its first use in a given frame, keyed by g_CurrentTime.
  core::g_CurrentTime = 1000;
  a->GetDeviceTexture();
  b->GetDeviceTexture();
  c->GetDeviceTexture();
  const auto tail = [](std::vector<CSurface*> _l) { return std::vector<CSurface*>(_l.end() - 3, _l.end()); };
  EXPECT_EQ(tail(UseList()), (std::vector<CSurface*>{a, b, c}));
  core::g_CurrentTime = 1020;
  a->GetDeviceTexture();
  b->GetDeviceTexture();
  a->GetDeviceTexture();  // same frame: stays where it is
  // At 1020 a then b move to the end, and the second a in the same frame stays put, giving c, a,
  // b. At 1040 a moves again: c, b, a.
  EXPECT_EQ(tail(UseList()), (std::vector<CSurface*>{c, a, b}));
  core::g_CurrentTime = 1040;
  a->GetDeviceTexture();
  EXPECT_EQ(tail(UseList()), (std::vector<CSurface*>{c, b, a}));
}

TEST_F(SurfaceTest, ReleasingTheHeadOrTheOnlySurfaceKeepsTheListLinked) {
  // Each release removes the head, so the loop reads the head again until the list is empty and a
  // is its only entry.
  for (CSurface* s = CSurface::GetLeastRecentlyUsed(); s; s = CSurface::GetLeastRecentlyUsed()) s->ReleaseSurface();
  CSurface* a = Make(1, 1, CSurface::FlagLoadOnDemand);
  a->GetDeviceTexture();
  a->Unload();
  EXPECT_EQ(CSurface::GetLeastRecentlyUsed(), nullptr);
  EXPECT_EQ(CSurface::GetMostRecentlyUsed(), nullptr);
  EXPECT_TRUE(a->GetFlags() & CSurface::FlagUnloaded);
  CSurface* b = Make(1, 1, CSurface::FlagLoadOnDemand);
  // Asking for a's texture reloads it and clears FlagUnloaded, so the list is a then b. Unloading
  // the head a must leave b as both head and tail.
  a->GetDeviceTexture();
  b->GetDeviceTexture();
  EXPECT_FALSE(a->GetFlags() & CSurface::FlagUnloaded);
  a->Unload();
  EXPECT_EQ(UseList(), (std::vector<CSurface*>{b}));
  EXPECT_EQ(CSurface::GetMostRecentlyUsed(), b);
}

TEST_F(SurfaceTest, FormatsWithoutADeviceFormatGetNoTexture) {
  k47test::LogCapture log;
  const u32 before = Manager().GetVideoMemoryUsed();
  // These internal formats have no device format. Each gets no texture, counts no bytes, is logged
  // by number, and the memory total stays unchanged.
  for (u8 format : {2, 4, 7, 8, 9, 10, 12, 14}) {
    CSurface* s = Make(4, 4, 0, format);
    EXPECT_EQ(s->GetDeviceTexture(), nullptr) << int(format);
    EXPECT_EQ(s->GetBytesInVMem(), 0u);
    EXPECT_TRUE(log.Contains("[texman][3]: unknown format for windows texture: " + std::to_string(format)));
  }
  EXPECT_EQ(Manager().GetVideoMemoryUsed(), before);
  const struct {
    u8 format;
    TextureFormat device;
    u32 bytes;
  } mapped[] = {{1, FormatA8R8G8B8, 64}, {3, FormatA4R4G4B4, 32}, {5, FormatR5G6B5, 32},  {6, FormatA1R5G5B5, 32},
                {11, FormatDXT1, 8},     {13, FormatDXT3, 16},    {15, FormatDXT5, 16}};
  for (const auto& m : mapped) {
    CSurface* s = Make(4, 4, 0, m.format);
    ASSERT_NE(s->GetDeviceTexture(), nullptr) << int(m.format);
    EXPECT_EQ(Recorded(s).GetFormat(), m.device);
    EXPECT_EQ(s->GetBytesInVMem(), m.bytes) << int(m.format);
  }
}

TEST_F(SurfaceTest, RowsGoToTheStartOfEachPaddedPitchRow) {
  // Four bytes of padding make each locked row 8 + 4 = 12 bytes, 24 for two rows. The second row
  // must start at byte 12, and the gap keeps the 0xCD the recording device fills it with.
  m_Device.Behaviour.LockPadding = 4;
  CSurface* s = Make(2, 2);
  const u32 pixels[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
  ASSERT_TRUE(s->SetBits(pixels));
  const std::vector<u8>& bytes = Recorded(s).Bytes();
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(std::memcmp(bytes.data(), pixels, 8), 0);
  EXPECT_EQ(std::vector<u8>(bytes.begin() + 8, bytes.begin() + 12), std::vector<u8>(4, 0xCD));
  EXPECT_EQ(std::memcmp(bytes.data() + 12, pixels + 2, 8), 0);
  EXPECT_EQ(Recorded(s).LastLockFlags(), u32(LockDiscard | LockNoSysLock));
}

TEST_F(SurfaceTest, SetDataRefusesOtherSizesAndShortData) {
  CSurface* s = Make(4, 4);
  std::vector<u32> pixels(16, 0xFFFFFFFF);
  // Data for a 4x2 image, or one byte short of 4x4 at 63, is refused. Only the exact 64 bytes for
  // 4x4 are accepted.
  EXPECT_FALSE(s->SetData(pixels.data(), 64, 4, 2, 1));
  EXPECT_FALSE(s->SetData(pixels.data(), 63, 4, 4, 1));
  EXPECT_TRUE(s->SetData(pixels.data(), 64, 4, 4, 1));
}

TEST_F(SurfaceTest, BufferIsCommittedAndReadBack) {
  CSurface* s = Make(2, 2);
  // The new buffer starts zeroed. CommitBits uploads it, and LoadBuffer reads the device copy back
  // over the local change.
  s->CreateBuffer();
  ASSERT_NE(s->GetBuffer(), nullptr);
  EXPECT_EQ(s->GetBuffer()[3], 0u);
  s->GetBuffer()[1] = 0xFF00FF00;
  ASSERT_TRUE(s->CommitBits());
  s->GetBuffer()[1] = 0;
  ASSERT_TRUE(s->LoadBuffer());
  EXPECT_EQ(s->GetBuffer()[1], 0xFF00FF00u);
  CSurface* copy = Make(1, 1);
  // The copy takes the source's size, so the 1x1 target becomes 2 wide, and pixel 1 sits at byte
  // offset 4.
  ASSERT_TRUE(Manager().GetPool().CopySurface(*s, *copy));
  EXPECT_EQ(copy->GetWidth(), 2);
  EXPECT_EQ(std::memcmp(Recorded(copy).Bytes().data() + 4, &s->GetBuffer()[1], 4), 0);
}

TEST_F(SurfaceTest, ResizeAveragesBlocksPerChannel) {
  CSurface* s = Make(2, 2);
  const u32 pixels[4] = {0x10000000, 0x30000010, 0x00200000, 0x00400030};
  ASSERT_TRUE(s->SetBits(pixels));
  CSurface* small = Make(1, 1);
  ASSERT_TRUE(Manager().GetPool().ResizeSurface(*s, *small, 1, 1));
  u32 value = 0;
  std::memcpy(&value, Recorded(small).Bytes().data(), 4);
  // Each channel of the 2x2 block is averaged. Alpha (0x10 + 0x30) / 4 = 0x10, red (0x20 + 0x40) /
  // 4 = 0x18, green 0, blue (0x10 + 0x30) / 4 = 0x10.
  EXPECT_EQ(value, 0x10180010u);
}

TEST_F(SurfaceTest, EvictionUnloadsOldestOnDemandSurfacesDownToTheTarget) {
  for (CSurface* s = CSurface::GetLeastRecentlyUsed(); s; s = CSurface::GetLeastRecentlyUsed()) s->ReleaseSurface();
  const u32 base = Manager().GetVideoMemoryUsed();
  // Each 16x16 ARGB surface takes 1024 bytes. Four fit under the limit of 4.5 KiB above base, and
  // eviction brings usage down to 3 KiB above base.
  Manager().SetVideoMemoryLimit(base + 4 * 1024 + 512);
  Manager().SetVideoMemoryTarget(base + 3 * 1024);
  CSurface* kept = Make(16, 16);  // not load-on-demand: never evicted
  CSurface* a = Make(16, 16, CSurface::FlagLoadOnDemand);
  CSurface* b = Make(16, 16, CSurface::FlagLoadOnDemand);
  CSurface* c = Make(16, 16, CSurface::FlagLoadOnDemand);
  CSurface* d = Make(16, 16, CSurface::FlagLoadOnDemand);
  int frame = 2000;
  CDeviceTexture* bound = nullptr;
  for (CSurface* s : {kept, a, b, c}) {
    // Increasing frame times put kept, a, b and c in that order, oldest first.
    core::g_CurrentTime = frame++;
    ASSERT_NE(s->GetDeviceTexture(), nullptr);
    // The renderer binds a's texture: it must outlive the eviction.
    if (s == a) m_Device.Device()->SetTexture(0, bound = a->GetDeviceTexture());
  }
  core::g_CurrentTime = frame++;
  ASSERT_NE(d->GetDeviceTexture(), nullptr);  // 5 KiB > limit: a and b go, kept stays
  EXPECT_TRUE(kept->IsValid());
  EXPECT_FALSE(a->IsValid());
  EXPECT_FALSE(b->IsValid());
  EXPECT_TRUE(b->GetFlags() & CSurface::FlagUnloaded);
  EXPECT_TRUE(c->IsValid());
  EXPECT_TRUE(d->IsValid());
  // Removing a and b leaves kept, c and d, 3 KiB, which equals the target, so eviction stops
  // there.
  EXPECT_EQ(Manager().GetVideoMemoryUsed(), base + 3 * 1024);
  // The surface has given up its reference, but the device's binding keeps the texture alive and
  // readable. Unbinding afterwards drops that last reference.
  EXPECT_EQ(bound->GetRefCount(), 1u);  // only the device's reference is left
  EXPECT_EQ(bound->GetWidth(), 16u);
  m_Device.Device()->SetTexture(0, nullptr);
}
