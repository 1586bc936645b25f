/*
 * Runs the process-wide texture manager from XML declarations to drawn pixels, then tests CTexture
 * alone. The first test writes images and declarations to a temporary folder and loads them into
 * the process-wide loader. It then builds the manager's table once and checks lookup by id and
 * pixels loaded on first use. It also checks prefix preloading under a time budget driven by a
 * fake clock, and releasing surfaces during preloading. The remaining tests cover texture
 * reference counting, frame selection by time, and pixel addressing inside a frame.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/RecordingDevice.h"

using namespace vq;
using namespace vq::graphics;
using vq::core::CTextureDeclarationsLoader;
using vq::core::CTextureManager;

// The manager is one per process and its table is built once, so the whole path from the
// declarations to a drawn texture runs here in order.
TEST(TextureManager, DeclaredTexturesLoadOnFirstUseByIdAndPreloadWithinTheBudget) {
  k47test::RecordingDeviceScope device;
  ASSERT_TRUE(device.CreateDevice());
  k47test::TempDir dir;
  const std::string gfx = dir.File("gfx");
  k47test::WriteFile(gfx + "/red.png", k47test::SolidPng(8, 4, 255, 0, 0));
  // The PVR is wrapped in an LZO container so that the manager's .pvrlzo path is exercised.
  k47test::WriteFile(gfx + "/blue.pvrlzo",
                     k47test::MakePvrLzo(k47test::MakePvr(5, 2, 2, std::string("\xFF\0\0\xFF\xFF\0\0\xFF\xFF\0\0\xFF\xFF\0\0\xFF", 16))));
  k47test::WriteFile(gfx + "/third.png", k47test::SolidPng(2, 2, 0, 255, 0));
  k47test::WriteFile(gfx + "/unused.png", k47test::SolidPng(2, 2, 0, 0, 255));
  // Paths are absolute under the temporary folder. unused.png is declared as a surface but no
  // image uses it, so nothing holds it after the table is built.
  k47test::WriteFile(dir.File("resources.xml"),
                     "<?xml version=\"1.0\"?>\n<resources><surfaces>"
                     "<surface path='" + gfx + "/red.png'/><surface path='" + gfx + "/blue.pvrlzo'/>"
                     "<surface path='" + gfx + "/third.png'/><surface path='" + gfx + "/unused.png'/></surfaces>"
                     "<group id='g' flags='load_on_demand'><image id='red' path='" + gfx + "/red.png' "
                     "anim_type='loop' cols='2' rows='1' frame_delay='100'/>"
                     "<image id='blue' path='" + gfx + "/blue.pvrlzo'/><image id='third' path='" + gfx + "/third.png'/>"
                     "</group></resources>");
  CTextureManager& manager = *CTextureManager::Instance();
  EXPECT_EQ(manager.GetItem("red"), nullptr);  // before the table exists

  CTextureDeclarationsLoader& loader = *CTextureDeclarationsLoader::Instance();
  ASSERT_TRUE(loader.LoadXml(dir.File("resources.xml").c_str()));
  // The pool is shared by the whole process, so growth is measured against the count before. One
  // surface is added for each of the four declared.
  const u32 surfacesBefore = manager.GetSurfacesCount();
  k47test::LogCapture log;
  // This is set before the table is built so that every surface is created unloaded.
  manager.SetAllOnDemand(true);
  manager.CreateTextureInfo(&loader);
  EXPECT_TRUE(log.Contains("[texman][0]: Texture information created in ")) << log.Text();
  EXPECT_EQ(manager.GetSurfacesCount(), surfacesBefore + 4);

  // Lookup needs the exact id: "re", a prefix of "red", is not found, and neither is a null id.
  for (const char* id : {"", "green", "re"}) EXPECT_EQ(manager.GetItem(id), nullptr) << id;
  EXPECT_EQ(manager.GetItem(nullptr), nullptr);
  CTexture* red = manager.GetItem("red");
  ASSERT_NE(red, nullptr);
  EXPECT_STREQ(manager.GetItemId(*red), "red");
  // red.png is 8 pixels wide in 2 columns, so each frame is 4 wide.
  EXPECT_EQ(red->GetWidth(), 4u);
  EXPECT_TRUE(red->IsAnimated());
  CSurface* surface = red->GetSurface();
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetRefCount(), 1);
  // Pixels are never loaded up front.
  EXPECT_FALSE(surface->IsValid());
  EXPECT_EQ(surface->GetFlags() & (CSurface::FlagLoadOnDemand | CSurface::FlagUnloaded),
            CSurface::FlagLoadOnDemand | CSurface::FlagUnloaded);
  // Asking for the device texture loads the pixels and clears FlagUnloaded. Solid red 255,0,0
  // shows up as 0,0,255,255 in the recorded bytes.
  const auto* recorded = static_cast<const k47test::CRecordingTexture*>(surface->GetDeviceTexture());
  ASSERT_NE(recorded, nullptr);
  EXPECT_EQ(std::vector<u8>(recorded->Bytes().begin(), recorded->Bytes().begin() + 4), (std::vector<u8>{0, 0, 255, 255}));
  EXPECT_FALSE(surface->GetFlags() & CSurface::FlagUnloaded);

  // Preloading by prefix: a clock that moves 6 ms a reading allows two surfaces a frame.
  float now = 0;
  manager.SetRealClock([&now] { return now += 6.0f; });
  manager.UnloadAllOnDemandSurfaces();
  // A prefix that matches no surface does not start preloading.
  manager.PreloadSurfacesByPrefix((gfx + "/nothing-here").c_str());
  EXPECT_FALSE(manager.IsPreloading());
  manager.PreloadSurfacesByPrefix(gfx.c_str());
  ASSERT_TRUE(manager.IsPreloading());
  manager.Update();
  EXPECT_TRUE(manager.IsPreloading());
  manager.Update();
  EXPECT_FALSE(manager.IsPreloading());
  EXPECT_TRUE(manager.GetItem("blue")->GetSurface()->IsValid());
  EXPECT_TRUE(manager.GetItem("third")->GetSurface()->IsValid());
  EXPECT_TRUE(red->GetSurface()->IsValid());
  // Stopping drops whatever is still queued.
  manager.PreloadSurfacesByPrefix(gfx.c_str());
  manager.StopSurfacesPreloading();
  EXPECT_FALSE(manager.IsPreloading());

  // The surface no texture holds is destroyed while preloading still lists it.
  manager.UnloadAllOnDemandSurfaces();
  manager.PreloadSurfacesByPrefix(gfx.c_str());
  manager.ReleaseUnusedSurfaces();
  EXPECT_EQ(manager.GetPool().FindByFileName((gfx + "/unused.png").c_str()), nullptr);
  ASSERT_TRUE(manager.IsPreloading());
  manager.Update();
  manager.Update();
  EXPECT_FALSE(manager.IsPreloading());
  EXPECT_TRUE(red->GetSurface()->IsValid());
  // The manager outlives the test, and the previous clock captured the local now by reference. It
  // is swapped back before now goes out of scope.
  manager.SetRealClock([] { return core::CTimeManager::Instance()->GetRealTime(); });
  manager.ReleaseAllSurfaces();
}

// A texture built on a surface adds one reference, and each copy adds another. A copy gets its own
// descriptor data, and destroying it returns the count to 1.
TEST(Texture, WholeSurfaceTextureHasOneStillFrame) {
  CSurface surface(64, 32, 0);
  CTexture texture(&surface);
  EXPECT_EQ(surface.GetRefCount(), 1);
  EXPECT_EQ(texture.GetWidth(), 64u);
  EXPECT_EQ(texture.EnumFrames(), 1u);
  EXPECT_FALSE(texture.IsAnimated());
  for (s32 t : {0, 5, 100000}) EXPECT_EQ(texture.GetFrameByTime(t), 0);
  EXPECT_FLOAT_EQ(texture.GetSurfaceRect().u2, 1.0f);
  {
    CTexture copy(texture);
    EXPECT_EQ(surface.GetRefCount(), 2);
    EXPECT_NE(copy.GetData(), texture.GetData());
  }
  EXPECT_EQ(surface.GetRefCount(), 1);
}

// Three frames of 100 ms make a 300 ms cycle. Loop (2) wraps, so 450 gives frame 1, while once (1)
// stays on frame 2 from 300 ms on. GetTimeByFrame(2) sums the delays before frame 2 to give 200,
// and a frame past the count gives 0.
TEST(Texture, FrameByTimeFollowsTheMapAndTheDelays) {
  CTexture::TextureDesc* desc = MakeWholeSurfaceDesc("anim", 8, 8);
  desc->frame_delays_count = 3;
  desc->frame_map_count = 3;
  for (int i = 0; i < 3; ++i) {
    desc->frame_delays[i] = 100;
    desc->frame_map[i] = s8(i);
  }
  desc->anim_time = 300;
  CTexture texture;
  texture.AdoptData(desc);
  const struct {
    u32 type;
    s32 time;
    s32 frame;
  } cases[] = {{2, 0, 0},   {2, 150, 1},  {2, 299, 2}, {2, 300, 0},    {2, 450, 1},
               {1, 300, 2}, {1, 10000, 2}, {1, 150, 1}, {3, 1050, 1}};
  for (const auto& c : cases) {
    desc->anim_type = c.type;
    EXPECT_EQ(texture.GetFrameByTime(c.time), c.frame) << c.type << " at " << c.time;
  }
  EXPECT_EQ(texture.GetTimeByFrame(2), 200);
  EXPECT_EQ(texture.GetTimeByFrame(3), 0);
  // A looping animation of no length stands on its last frame instead of dividing by zero.
  desc->anim_type = 2;
  desc->anim_time = 0;
  for (int i = 0; i < 3; ++i) desc->frame_delays[i] = 0;
  EXPECT_EQ(texture.GetFrameByTime(500), 2);
}

// The 2x2 frame sits at UV 0.5 to 1 on a 4x4 surface, so it starts at surface pixel (2,2). Frame
// pixel (1,0) is surface pixel (3,2), index 2*4+3. Coordinates outside the frame, negative ones
// included, give nullptr.
TEST(Texture, PixelPointerStaysInsideTheFrameAndTheSurface) {
  k47test::RecordingDeviceScope device;
  ASSERT_TRUE(device.CreateDevice());
  CSurface* surface = CTextureManager::Instance()->GetPool().CreateSurface(4, 4, 0);
  {
    CTexture texture(surface);
    CTexture::TextureDesc* desc = MakeWholeSurfaceDesc("part", 2, 2);
    desc->Parts()[0] = UVRect{0.5f, 0.5f, 1.0f, 1.0f};
    texture.AdoptData(desc);
    EXPECT_EQ(texture.GetPixelPtr(0, 0, -1), nullptr);  // no buffer yet
    texture.CreateBuffer();
    ASSERT_TRUE(texture.SurfaceIsBuffer());
    surface->GetBuffer()[2 * 4 + 3] = 0xABCDEF01;
    EXPECT_EQ(texture.GetPixelPtr(1, 0, -1), surface->GetBuffer() + 2 * 4 + 3);
    EXPECT_EQ(texture.Pixel(1, 0, 0), 0xABCDEF01u);
    for (auto xy : {std::pair<int, int>{2, 0}, {0, 2}, {-1, 0}, {0, -1}})
      EXPECT_EQ(texture.GetPixelPtr(xy.first, xy.second, -1), nullptr) << xy.first << "," << xy.second;
    texture.DropBuffer();
  }
  // This drops the pool's creation reference, so the release that follows removes the surface.
  surface->ReleaseSurface();
  CTextureManager::Instance()->ReleaseUnusedSurfaces();
}
