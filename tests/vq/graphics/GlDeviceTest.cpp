// The OpenGL device layer drawing real frames: pixel centres, colours of every texture
// format, blend modes, empty texture slots, render targets, compared with expected images.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "GlFrame.h"
#include "vq/graphics/DxtDecoder.h"
#include "vq/graphics/gl/GlDevice.h"
#include "vq/graphics/gl/GlTexture.h"

namespace {

using namespace k47test;

class GlDeviceTest : public GlFrameTest {
 protected:
  u32 StreamRenewals() { return static_cast<gl::CGlDevice&>(Device()).GetStreamRenewals(); }
  // One full draw of the stream: quads outside the frame, then one 4x4 marker quad.
  void MarkerBatch(u32 _index, u32 _argb) {
    const u32 quads = gl::CGlDevice::StreamBufferBytes / (6 * sizeof(ScreenVertex));
    for (u32 i = 0; i + 1 < quads; ++i) Quad(-100, -100, 4, 4, 0xFFFFFFFFu);
    Quad(float(_index % 16 * 8), float(_index / 16 * 8), 4, 4, _argb);
  }
  static u32 MarkerColour(u32 _index) { return 0xFF000000u | (_index * 0x0B3D17u & 0xFFFFFFu); }
  void ExpectMarkers(u32 _count) {
    const Image frame = ReadFrame();
    for (u32 i = 0; i < _count; ++i)
      EXPECT_EQ(At(frame, i % 16 * 8 + 1, i / 16 * 8 + 1), MarkerColour(i)) << "batch " << i;
  }
};

TEST_F(GlDeviceTest, QuadCoversExactlyItsPixelsAfterTheHalfPixelShift) {
  Quad(10, 20, 64, 32, 0xFFFFFFFFu);
  Image frame = ReadFrame();
  struct Probe {
    u32 x, y, argb;
  };
  const Probe probes[] = {{10, 20, 0xFFFFFFFFu}, {73, 51, 0xFFFFFFFFu}, {9, 20, 0xFF000000u},
                          {10, 19, 0xFF000000u}, {74, 51, 0xFF000000u}, {73, 52, 0xFF000000u}};
  for (const Probe& p : probes) EXPECT_EQ(At(frame, p.x, p.y), p.argb) << p.x << "," << p.y;
}

// Vertices stream through a ring of draws: a frame that outgrows it gets fresh storage
// once, and the draws already made from the old storage keep their vertices.
TEST_F(GlDeviceTest, AFrameLargerThanTheStreamRingDrawsEveryBatch) {
  m_Device->SetBlendMode(BlendNone);
  const u32 before = StreamRenewals();
  const u32 batches = gl::CGlDevice::StreamRingBatches + 4;
  for (u32 i = 0; i < batches; ++i) MarkerBatch(i, MarkerColour(i));
  ExpectMarkers(batches);
  EXPECT_EQ(StreamRenewals() - before, 1u);
}

// Presented frames go round the ring again and again without new storage, and a lap never
// overwrites vertices that a draw of the current frame still needs.
TEST_F(GlDeviceTest, PresentedFramesReuseTheStreamRing) {
  const u32 before = StreamRenewals();
  const u32 perFrame = gl::CGlDevice::StreamRingBatches / 2 + 1;
  for (int frame = 0; frame < 6; ++frame) {
    if (frame > 0) {
      ASSERT_TRUE(m_Device->Present());
      ASSERT_TRUE(m_Device->BeginScene());
    }
    m_Device->SetBlendMode(BlendNone);
    for (u32 i = 0; i < perFrame; ++i) MarkerBatch(i, MarkerColour(i + u32(frame)));
  }
  const Image frame = ReadFrame();
  for (u32 i = 0; i < perFrame; ++i) EXPECT_EQ(At(frame, i % 16 * 8 + 1, i / 16 * 8 + 1), MarkerColour(i + 5)) << i;
  EXPECT_EQ(StreamRenewals(), before);
}

TEST_F(GlDeviceTest, EmptyTextureSlotShowsTheVertexColour) {
  m_Device->SetTexture(0, nullptr);
  Quad(0, 0, 8, 8, 0xFF336699u);
  EXPECT_EQ(At(ReadFrame(), 4, 4), 0xFF336699u);
}

TEST_F(GlDeviceTest, EveryTextureFormatShowsItsTrueColours) {
  // 4x4 images of one colour in each format; drawn 1:1 without blending.
  const u32 argb[16] = {0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                        0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u,
                        0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u};
  u16 a4r4g4b4[16], r5g6b5[16], a1r5g5b5[16];
  for (int i = 0; i < 16; ++i) {
    a4r4g4b4[i] = 0xF0F0;  // alpha F, red 0, green F, blue 0: opaque green
    r5g6b5[i] = 0x001F;    // blue
    a1r5g5b5[i] = 0xFC00;  // opaque red
  }
  // DXT1 block: both end colours pure green (0x07E0), every index 0.
  const u8 dxt1[8] = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
  // DXT5 block: alpha 255 throughout, colours red.
  const u8 dxt5[16] = {255, 255, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  struct Case {
    const char* name;
    TextureFormat format;
    const void* bits;
    u32 expected;
  };
  const Case cases[] = {{"A8R8G8B8", FormatA8R8G8B8, argb, 0xFFFF0000u},
                        {"A4R4G4B4", FormatA4R4G4B4, a4r4g4b4, 0xFF00FF00u},
                        {"R5G6B5", FormatR5G6B5, r5g6b5, 0xFF0000FFu},
                        {"A1R5G5B5", FormatA1R5G5B5, a1r5g5b5, 0xFFFF0000u},
                        {"DXT1", FormatDXT1, dxt1, 0xFF00FF00u},
                        {"DXT5", FormatDXT5, dxt5, 0xFFFF0000u}};
  m_Device->SetBlendMode(BlendNone);
  float x = 0;
  for (const Case& c : cases) {
    CDeviceTexture* t = Texture(4, 4, c.format, c.bits);
    ASSERT_NE(t, nullptr) << c.name;
    m_Device->SetTexture(0, t);
    Quad(x, 0, 4, 4, 0xFFFFFFFFu);
    x += 8;
  }
  Image frame = ReadFrame();
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(At(frame, static_cast<u32>(i * 8 + 1), 1), cases[i].expected) << cases[i].name;
  }
}

TEST_F(GlDeviceTest, StageOperationsCombineTextureAndDiffuse) {
  struct Case {
    const char* name;
    u32 op;
    u32 expected;
  };
  // Texel (200, 100, 50), diffuse (255, 128, 255).
  const Case cases[] = {{"modulate", TextureOpModulate, 0xFFC83232u},
                        {"texture", TextureOpSelectArg1, 0xFFC86432u},
                        {"diffuse", TextureOpSelectArg2, 0xFFFF80FFu},
                        {"add", TextureOpAdd, 0xFFFFE4FFu},
                        {"disabled", TextureOpDisable, 0xFFFF80FFu}};
  const u32 texel[1] = {0xFFC86432u};
  m_Device->SetBlendMode(BlendNone);
  m_Device->SetTexture(0, Texture(1, 1, FormatA8R8G8B8, texel));
  float x = 0;
  for (const Case& c : cases) {
    m_Device->SetStageState(0, StageColorOp, c.op);
    Quad(x, 0, 4, 4, 0xFFFF80FFu);
    x += 8;
  }
  Image frame = ReadFrame();
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(At(frame, static_cast<u32>(i * 8 + 1), 1), cases[i].expected) << cases[i].name;
  }
}

TEST_F(GlDeviceTest, TextureReleasedByItsOwnerStillDrawsItsPendingBatch) {
  const u32 texel[1] = {0xFF2040C0u};
  CDeviceTexture* texture = nullptr;
  ASSERT_FALSE(Failed(Device().CreateTexture(1, 1, FormatA8R8G8B8, false, &texture)));
  LockedRect locked;
  ASSERT_FALSE(Failed(texture->LockRect(locked, LockDiscard)));
  std::memcpy(locked.Bits, texel, 4);
  texture->UnlockRect();
  m_Device->SetTexture(0, texture);
  Quad(0, 0, 4, 4, 0xFFFFFFFFu);
  texture->Release();  // the owner lets go while the batch still waits for its draw
  m_Device->SetTexture(0, nullptr);
  EXPECT_EQ(At(ReadFrame(), 1, 1), 0xFF2040C0u);
}

TEST_F(GlDeviceTest, DxtWithoutDriverSupportIsDecodedOnUpload) {
  // Both end colours pure blue, index 0 everywhere; the texture is made as on a driver
  // without S3TC, so the layer decodes the block itself.
  const u8 block[8] = {0x1F, 0x00, 0x1F, 0x00, 0, 0, 0, 0};
  auto* texture = new gl::CGlTexture(4, 4, FormatDXT1, false, true);
  ASSERT_TRUE(texture->IsValid());
  LockedRect locked;
  ASSERT_FALSE(Failed(texture->LockRect(locked, LockDiscard)));
  EXPECT_EQ(locked.Pitch, 8);
  std::memcpy(locked.Bits, block, sizeof(block));
  ASSERT_FALSE(Failed(texture->UnlockRect()));
  m_Device->SetBlendMode(BlendNone);
  m_Device->SetTexture(0, texture);
  Quad(0, 0, 4, 4, 0xFFFFFFFFu);
  texture->Release();
  EXPECT_EQ(At(ReadFrame(), 1, 1), 0xFF0000FFu);
}

TEST_F(GlDeviceTest, LockWithoutDiscardReadsBackTheTexture) {
  const u32 pixels[4] = {0x80112233u, 0xFF445566u, 0x00778899u, 0xFFAABBCCu};
  CDeviceTexture* t = Texture(2, 2, FormatA8R8G8B8, pixels);
  ASSERT_NE(t, nullptr);
  LockedRect locked;
  ASSERT_FALSE(Failed(t->LockRect(locked, 0)));
  EXPECT_EQ(std::memcmp(locked.Bits, pixels, sizeof(pixels)), 0);
  EXPECT_FALSE(Failed(t->UnlockRect()));
  EXPECT_TRUE(Failed(t->UnlockRect())) << "a second unlock is refused";
}

TEST_F(GlDeviceTest, NewTexturesAreTransparentBlack) {
  const TextureFormat formats[] = {FormatA8R8G8B8, FormatA4R4G4B4, FormatA1R5G5B5};
  for (TextureFormat format : formats) {
    CDeviceTexture* t = Texture(4, 4, format, nullptr);
    ASSERT_NE(t, nullptr);
    LockedRect locked;
    ASSERT_FALSE(Failed(t->LockRect(locked, 0)));
    const u8* bytes = static_cast<const u8*>(locked.Bits);
    EXPECT_TRUE(std::all_of(bytes, bytes + 4 * locked.Pitch, [](u8 _b) { return _b == 0; })) << format;
    t->UnlockRect();
  }
}

TEST_F(GlDeviceTest, BadTextureRequestsAreRefused) {
  struct Case {
    u32 w, h;
    TextureFormat format;
    bool rt;
  };
  const Case cases[] = {{0, 4, FormatA8R8G8B8, false}, {4, 0, FormatA8R8G8B8, false},
                        {4, 4, FormatUnknown, false}, {4, 4, FormatDXT1, true}};
  for (const Case& c : cases) {
    CDeviceTexture* t = reinterpret_cast<CDeviceTexture*>(1);
    EXPECT_TRUE(Failed(Device().CreateTexture(c.w, c.h, c.format, c.rt, &t)));
    EXPECT_EQ(t, nullptr);
  }
}

TEST_F(GlDeviceTest, DrawsWithNaNPositionsDoNotDisturbTheFrame) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ScreenVertex v[3] = {{nan, 0, 0, 1, 0xFFFFFFFFu, 0, 0, 0}, {10, nan, 0, 1, 0xFFFFFFFFu, 0, 0, 0},
                       {nan, nan, 0, 1, 0xFFFFFFFFu, 0, 0, 0}};
  m_Device->PushVertices(PrimitiveTriangleList, v, 3);
  Quad(20, 20, 4, 4, 0xFF00FF00u);
  Image frame = ReadFrame();
  EXPECT_EQ(At(frame, 21, 21), 0xFF00FF00u);
  EXPECT_EQ(At(frame, 100, 80), 0xFF000000u);
}

// One frame with each blend mode over a grey ground, a textured sprite with a
// half-transparent texel, an untextured line and a render target drawn back on screen.
TEST_F(GlDeviceTest, SceneMatchesTheExpectedImage) {
  m_Device->SetBlendMode(BlendNone);
  Quad(0, 0, 128, 96, 0xFF404040u);
  const u32 modes[] = {BlendNone, BlendNormal, BlendAdditive};
  for (u32 i = 0; i < 3; ++i) {
    m_Device->SetBlendMode(static_cast<int>(modes[i]));
    Quad(8 + 24.0f * i, 8, 16, 16, 0x80FF8000u);
  }
  const u32 sprite[16] = {0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u,
                          0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u,
                          0xFF0000FFu, 0xFF0000FFu, 0x80FFFFFFu, 0x80FFFFFFu,
                          0xFF0000FFu, 0xFF0000FFu, 0x80FFFFFFu, 0x80FFFFFFu};
  m_Device->SetBlendMode(BlendNormal);
  m_Device->SetTexture(0, Texture(4, 4, FormatA8R8G8B8, sprite));
  Quad(80, 8, 32, 32, 0xFFFFFFFFu);
  m_Device->SetTexture(0, nullptr);
  ScreenVertex line[2] = {{7.5f, 40.5f, 0, 1, 0xFFFFFF00u, 0, 0, 0},
                          {70.5f, 60.5f, 0, 1, 0xFFFFFF00u, 0, 0, 0}};
  m_Device->PushVertices(PrimitiveLineList, line, 2);

  CDeviceTexture* target = Texture(16, 16, FormatA8R8G8B8, nullptr, true);
  ASSERT_NE(target, nullptr);
  m_Device->SetRenderTarget(target);
  m_Device->SetBlendMode(BlendNone);
  Quad(0, 0, 16, 8, 0xFF00FFFFu);
  Quad(0, 8, 16, 8, 0xFFFF00FFu);
  m_Device->SetRenderTarget(nullptr);
  m_Device->SetTexture(0, target);
  Quad(96, 64, 16, 16, 0xFFFFFFFFu);

  Image frame = ReadFrame();
  EXPECT_EQ(At(frame, 100, 66), 0xFF00FFFFu) << "the render target's top half stays on top";
  EXPECT_EQ(CompareWithExpected(frame, DataPath("graphics/device_scene.png"), 2), "");
}

TEST(DxtDecoderTest, DecodesEndColoursInterpolationAndAlpha) {
  // DXT1 with c0 > c1: indices 0..3 give c0, c1, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1.
  const u8 dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0, 0, 0};  // red, blue; row 0: 0,1,2,3
  // DXT1 with c0 <= c1: index 3 is transparent black.
  const u8 dxt1Alpha[8] = {0x1F, 0x00, 0x00, 0xF8, 0x03, 0, 0, 0};
  // DXT3: explicit 4-bit alpha 0x8 (136) for pixel 0, colour red.
  const u8 dxt3[16] = {0x08, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  // DXT5: a0 = 200, a1 = 100, index 2 for pixel 0 gives (6*200 + 100) / 7 = 185.
  const u8 dxt5[16] = {200, 100, 2, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
  struct Case {
    const char* name;
    TextureFormat format;
    const u8* block;
    u32 pixel;
    u32 expected;
  };
  const Case cases[] = {{"c0", FormatDXT1, dxt1, 0, 0xFFFF0000u},
                        {"c1", FormatDXT1, dxt1, 1, 0xFF0000FFu},
                        {"two thirds", FormatDXT1, dxt1, 2, 0xFFAA0055u},
                        {"one third", FormatDXT1, dxt1, 3, 0xFF5500AAu},
                        {"transparent", FormatDXT1, dxt1Alpha, 0, 0x00000000u},
                        {"explicit alpha", FormatDXT3, dxt3, 0, 0x88FF0000u},
                        {"interpolated alpha", FormatDXT5, dxt5, 0, 0xB9FF0000u}};
  for (const Case& c : cases) {
    u32 pixels[16] = {};
    ASSERT_TRUE(DecodeDxt(c.format, c.block, 4, 4, pixels));
    EXPECT_EQ(pixels[c.pixel], c.expected) << c.name;
  }
  u32 pixel = 0;
  EXPECT_FALSE(DecodeDxt(FormatA8R8G8B8, dxt1, 1, 1, &pixel));
}

}  // namespace
