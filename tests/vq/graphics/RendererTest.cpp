// The renderer against the recording device: screen transform, device loss, drawing.
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordingDevice.h"
#include "support/TestSupport.h"
#include "vq/graphics/PixelShader.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/Geometry.h"

namespace {

using namespace k47test;
using misc::Rect;
using misc::Vector;

// Drives a CRenderer over the recording device: the window's client size comes from m_ClientWidth
// and m_ClientHeight, and each screen mode change is logged as fullscreen, bpp, width and height.
class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RendererLinks links;
    links.ClientSize = [this](u32& _w, u32& _h) {
      _w = m_ClientWidth;
      _h = m_ClientHeight;
      return true;
    };
    // The flags are written as 1 or 0 so tests compare plain strings.
    links.ChangeScreenMode = [this](bool _fs, bool _bpp, u32 _w, u32 _h) {
      m_ModeChanges.push_back(misc::Format("%d %d %u %u", _fs ? 1 : 0, _bpp ? 1 : 0, _w, _h));
    };
    m_Renderer->SetLinks(links);
    // Every scale and offset below is measured against this 1024x768 logical screen.
    m_Renderer->SetSourceResolution(1024, 768);
  }
  void TearDown() override {
    for (CDeviceTexture* t : m_Textures) t->Release();
  }
  // The size is stored before InitWindow so ClientSize reports the size the window is opened with.
  void OpenWindow(u32 _w, u32 _h) {
    m_ClientWidth = _w;
    m_ClientHeight = _h;
    ASSERT_TRUE(m_Renderer->InitWindow(false, true, _w, _h));
  }
  // A window of the logical size with a frame begun and the log of calls emptied.
  void BeginFrame() {
    OpenWindow(1024, 768);
    ASSERT_TRUE(m_Renderer->BeginScene());
    // Emptied after BeginScene so the scene's own setup calls stay out of what the test reads.
    Layer().ClearLog();
  }
  CRecordingDevice& Layer() { return *m_Scope.Device(); }
  CDeviceTexture* Texture(u32 _w, u32 _h) {
    CDeviceTexture* t = nullptr;
    Layer().CreateTexture(_w, _h, FormatA8R8G8B8, false, &t);
    m_Textures.push_back(t);
    return t;
  }
  // Flushes first so the pending batch is counted, then joins the vertices of every recorded draw
  // in order.
  std::vector<ScreenVertex> Drawn() {
    m_Renderer->Flush();
    std::vector<ScreenVertex> all;
    for (const auto& d : Layer().Draws) all.insert(all.end(), d.Vertices.begin(), d.Vertices.end());
    return all;
  }

  RecordingDeviceScope m_Scope;
  std::unique_ptr<CRenderer> m_Renderer = std::make_unique<CRenderer>();
  u32 m_ClientWidth = 0, m_ClientHeight = 0;
  std::vector<std::string> m_ModeChanges;
  std::vector<CDeviceTexture*> m_Textures;
};

TEST_F(RendererTest, LogicalScreenIsScaledAndCentredWithBars) {
  struct Case {
    u32 w, h;
    bool keep;
    float kx, ky, ox, oy;
  };
  const Case cases[] = {{1024, 768, true, 1, 1, 0, 0},
                        {1920, 1080, true, 1.40625f, 1.40625f, 240, 0},
                        {1025, 768, true, 1, 1, 0.5f, 0},
                        {1280, 1024, true, 1.25f, 959.0f / 768.0f, 0, 32.5f},
                        {1280, 720, false, 1.25f, 0.9375f, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(misc::Format("%ux%u", c.w, c.h));
    m_Renderer->SetKeepAspect(c.keep);
    OpenWindow(c.w, c.h);
    EXPECT_FLOAT_EQ(m_Renderer->GetScale().x, c.kx);
    EXPECT_FLOAT_EQ(m_Renderer->GetScale().y, c.ky);
    const Rect<float> active = m_Renderer->GetActiveRect();
    EXPECT_FLOAT_EQ(active.X, c.ox);
    EXPECT_FLOAT_EQ(active.Y, c.oy);
    EXPECT_FLOAT_EQ(active.Width, c.w - 2 * c.ox);
  }
}

// Reopening at the same size leaves the device unreset; a new size resets it once.
TEST_F(RendererTest, InitWindowWithUnchangedModeLeavesTheDeviceAlone) {
  OpenWindow(800, 600);
  const u32 resets = Layer().Resets;
  EXPECT_TRUE(m_Renderer->InitWindow(false, true, 800, 600));
  EXPECT_EQ(Layer().Resets, resets);
  EXPECT_TRUE(m_Renderer->InitWindow(false, true, 640, 480));
  EXPECT_EQ(Layer().Resets, resets + 1);
}

// While the cooperative level reports a lost device, BeginScene fails without beginning a scene;
// once it reports not-reset, the renderer resets the device and the frame begins.
TEST_F(RendererTest, LostDeviceSkipsFramesUntilItCanBeReset) {
  LogCapture log;
  OpenWindow(1024, 768);
  m_Scope.Behaviour.Cooperative = ResultDeviceLost;
  EXPECT_FALSE(m_Renderer->BeginScene());
  EXPECT_EQ(Layer().CountCalls("BeginScene"), 0u);
  EXPECT_TRUE(log.Contains("[graphics][0]: Test cooperative level failed, result: 88760868"));
  const u32 resets = Layer().Resets;
  m_Scope.Behaviour.Cooperative = ResultDeviceNotReset;
  EXPECT_TRUE(m_Renderer->BeginScene());
  EXPECT_EQ(Layer().Resets, resets + 1);
  EXPECT_EQ(Layer().CountCalls("BeginScene"), 1u);
}

// A full-screen request on a working device changes no mode; it is carried out at the next
// BeginScene that finds the device needing a reset, with size 0x0.
TEST_F(RendererTest, FullScreenModeRequestWaitsForALostDevice) {
  m_ClientWidth = 1024;
  m_ClientHeight = 768;
  ASSERT_TRUE(m_Renderer->InitWindow(true, true, 1024, 768));
  m_Renderer->RequestScreenMode(true);
  m_Renderer->ProcessScreenModeRequest();
  ASSERT_TRUE(m_Renderer->BeginScene());
  m_Renderer->EndScene();
  EXPECT_TRUE(m_ModeChanges.empty());
  m_Scope.Behaviour.Cooperative = ResultDeviceNotReset;
  m_Renderer->BeginScene();
  EXPECT_EQ(m_ModeChanges, std::vector<std::string>{"1 1 0 0"});
}

// Processing the request twice still changes the mode once, to windowed at 1024x768 with the bpp
// flag off.
TEST_F(RendererTest, WindowedModeRequestChangesModeAtTheNextFrame) {
  OpenWindow(1024, 768);
  m_Renderer->RequestScreenMode(false);
  m_Renderer->ProcessScreenModeRequest();
  m_Renderer->ProcessScreenModeRequest();
  EXPECT_EQ(m_ModeChanges, std::vector<std::string>{"0 0 1024 768"});
}

// Creation fails for 10 frames and each BeginScene returns false, yet the creation error and the
// InitGraphics line are each logged once.
TEST_F(RendererTest, FailedDeviceCreationIsRetriedEveryFrameAndLoggedOnce) {
  LogCapture log;
  m_Scope.Behaviour.Create = ResultFail;
  OpenWindow(1024, 768);
  for (int frame = 0; frame < 10; ++frame) EXPECT_FALSE(m_Renderer->BeginScene());
  m_Scope.Behaviour.Create = ResultOk;
  EXPECT_TRUE(m_Renderer->BeginScene());
  const std::string text = log.Text();
  auto count = [&](const std::string& _what) {
    size_t n = 0;
    // Each search resumes one character past the last match, so every occurrence is counted.
    for (size_t at = text.find(_what); at != std::string::npos; at = text.find(_what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("[graphics][3]: Create D3D device failed, result: 80004005"), 1u);
  EXPECT_EQ(count("InitGraphics called with"), 1u) << "retries stay out of the log";
}

// The 64x32 rectangle at (10, 20) ends at (74, 52), and every corner is drawn half a pixel up and
// left.
TEST_F(RendererTest, TexturedRectangleLandsHalfAPixelUpAndLeft) {
  BeginFrame();
  m_Renderer->RenderTexture(Texture(64, 32), Rect<float>(10, 20, 64, 32), UVRect{0, 0, 1, 1}, Color());
  auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].x, 9.5f);
  EXPECT_EQ(v[0].y, 19.5f);
  EXPECT_EQ(v[5].x, 73.5f);
  EXPECT_EQ(v[5].y, 51.5f);
  EXPECT_EQ(Layer().Draws[0].Texture, m_Textures[0]);
}

// Untextured, the given colour is multiplied by the current one per channel, so alpha 0x80 times
// 0xFF stays 0x80 and the colour channels stay 804020. A textured draw given white takes the
// current colour, and alpha 0 in either colour draws nothing.
TEST_F(RendererTest, DrawColourCombinesWithTheCurrentColour) {
  struct Case {
    const char* name;
    u32 current;
    u32 given;
    bool textured;
    size_t vertices;
    u32 diffuse;
  };
  const Case cases[] = {{"untextured product", 0x80FFFFFFu, 0xFF804020u, false, 6, 0x80804020u},
                        {"textured white takes current", 0x80FF0000u, 0xFFFFFFFFu, true, 6, 0x80FF0000u},
                        {"transparent current hides", 0x00FFFFFFu, 0xFFFFFFFFu, false, 0, 0},
                        {"transparent given hides", 0xFFFFFFFFu, 0x00FFFFFFu, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BeginFrame();
    m_Renderer->SetColor(Color(c.current));
    if (c.textured) {
      m_Renderer->RenderTexture(Texture(4, 4), Rect<float>(0, 0, 4, 4), UVRect{0, 0, 1, 1}, Color(c.given));
    } else {
      m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0, 0, 4, 4)), Color(c.given));
    }
    auto v = Drawn();
    ASSERT_EQ(v.size(), c.vertices);
    if (!v.empty()) {
      EXPECT_EQ(v[0].diffuse, c.diffuse);
    }
    // Ends the scene so the next case's BeginFrame starts a fresh one.
    m_Renderer->EndScene();
  }
}

// The four corners fan into four triangles from the centre (50, 50), where u is 0.5; the first
// runs from corner 0 (x -0.5 after the shift) to corner 3 (y 99.5).
TEST_F(RendererTest, QuadIsFourTrianglesAroundItsCentre) {
  BeginFrame();
  m_Renderer->RenderTexture(Texture(8, 8), misc::Poly<4>({0, 0}, {100, 0}, {100, 100}, {0, 100}),
                            UVRect{0, 0, 1, 1}, Color());
  auto v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(v[t * 3].x, 49.5f);
    EXPECT_EQ(v[t * 3].u, 0.5f);
  }
  EXPECT_EQ(v[1].x, -0.5f);
  EXPECT_EQ(v[2].y, 99.5f) << "the first triangle joins corner 0 to corner 3";
}

TEST_F(RendererTest, TextureBoxTilesMiddlesAndKeepsCorners) {
  struct Case {
    float w, h;
    size_t cells;
    float rightEdge;
  };
  // A 48x48 piece has 16x16 cells.
  const Case cases[] = {{48, 48, 1, 48}, {40, 100, 1, 40}, {100, 48, 21, 100}, {96.5f, 48, 18, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(misc::Format("%f x %f", c.w, c.h));
    BeginFrame();
    m_Renderer->RenderTextureBox(Texture(48, 48), 48, 48, Rect<float>(0, 0, c.w, c.h), UVRect{0, 0, 1, 1}, Color());
    auto v = Drawn();
    ASSERT_EQ(v.size(), c.cells * 6);
    float right = 0;
    for (const auto& vertex : v) right = std::max(right, vertex.x + 0.5f);
    EXPECT_FLOAT_EQ(right, c.rightEdge);
    m_Renderer->EndScene();
  }
}

TEST_F(RendererTest, PartialBoxCellShowsTheLeadingPartOfAMiddleCell) {
  BeginFrame();
  m_Renderer->RenderTextureBox(Texture(48, 48), 48, 48, Rect<float>(0, 0, 100, 48), UVRect{0, 0, 1, 1}, Color());
  auto v = Drawn();
  ASSERT_EQ(v.size(), 21u * 6);
  // Cell 5 of the top row is the 4-pixel partial middle: u from 1/3 to 1/3 + (1/3)/4.
  const ScreenVertex* partial = &v[5 * 6];
  EXPECT_FLOAT_EQ(partial[0].x + 0.5f, 80);
  EXPECT_FLOAT_EQ(partial[5].x + 0.5f, 84);
  EXPECT_FLOAT_EQ(partial[0].u, 1.0f / 3);
  EXPECT_FLOAT_EQ(partial[5].u, 1.0f / 3 + 1.0f / 12);
  // The bottom row starts at cell 14, after two rows of 7, so its partial cell is 14 + 5 and must
  // end at the same u.
  const ScreenVertex* bottomPartial = &v[(14 + 5) * 6];
  EXPECT_FLOAT_EQ(bottomPartial[5].u, partial[5].u);
}

TEST_F(RendererTest, ClippedRectangleOutlineKeepsOnlyWhatIsInside) {
  BeginFrame();
  m_Renderer->SetClipPoly(misc::Poly4FromRect(Rect<float>(0, 0, 50, 50)));
  m_Renderer->RenderRect(Rect<float>(10, 10, 100, 100), Color());
  m_Renderer->RenderLine({0, 5}, {40, 5}, Color());
  m_Renderer->Flush();
  ASSERT_EQ(Layer().Draws.size(), 1u);
  // The left and top edges, cut at the clip, then the inner line: one pair per line.
  ASSERT_EQ(Layer().Draws[0].Primitives, 3u);
  const auto& v = Layer().Draws[0].Vertices;
  for (const auto& vertex : v) EXPECT_LE(vertex.x, 49.5f + 1e-3f);
  // The separate line at y 5 is the third pair, vertices 4 and 5, shifted to 4.5.
  EXPECT_EQ(v[4].y, 4.5f);
  EXPECT_EQ(v[5].y, 4.5f);
}

// The loaded shader is in use for the first draw; after ReleaseAll the next draw goes out without
// one, so the two draws form separate batches.
TEST_F(RendererTest, CurrentShaderDrawsUntilReleasedThenTheStagesDo) {
  BeginFrame();
  CPixelShader shader;
  ASSERT_TRUE(shader.LoadShader(DataPath("graphics/swap_channels.psh").c_str(), "main", "ps_2_0"));
  m_Renderer->SetPixelShader(&shader);
  m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0, 0, 4, 4)), Color());
  CPixelShader::ReleaseAll();
  m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(Rect<float>(0, 0, 4, 4)), Color());
  m_Renderer->Flush();
  ASSERT_EQ(Layer().Draws.size(), 2u);
  EXPECT_NE(Layer().Draws[0].Shader, nullptr);
  EXPECT_EQ(Layer().Draws[1].Shader, nullptr);
  // Clears the renderer's pointer before the local shader goes out of scope.
  m_Renderer->SetPixelShader(nullptr);
}

// The guard restores colour and blend mode when its scope ends, and state pushed but never popped
// during a frame is gone after EndScene and BeginScene, which start from white.
TEST_F(RendererTest, PushedStateIsRestoredAndTheFrameStartsClean) {
  BeginFrame();
  {
    CRenderStateGuard guard(*m_Renderer);
    m_Renderer->SetColor(Color(0x80FFFFFFu));
    m_Renderer->SetBlendMode(BlendAdditive);
  }
  EXPECT_EQ(m_Renderer->GetColor().ToARGB(), 0xFFFFFFFFu);
  EXPECT_EQ(m_Renderer->GetBlendMode(), BlendNormal);
  m_Renderer->PushState();
  m_Renderer->SetColor(Color(0x10FFFFFFu));
  m_Renderer->EndScene();
  ASSERT_TRUE(m_Renderer->BeginScene());
  EXPECT_EQ(m_Renderer->GetColor().ToARGB(), 0xFFFFFFFFu);
}

}  // namespace
