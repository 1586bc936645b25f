// Surfaces, textures and images from scripts: the manager's textures, textures made by
// scripts (no surface, no data) and images drawn on the recording renderer.
#include "GraphicsBindFixture.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Image.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace k47test {
namespace {

// FramesOf takes a const CImage reference rather than a texture, so when a script passes a texture
// id, a texture or nil, the binding layer has to build a CImage through one of its constructors
// before the call.
vq::u32 FramesOf(const vq::graphics::CImage& _image) { return _image.GetFrameCount(); }

// A texture from the manager reports its size, frame count and frame rectangles straight away.
// Pixel data, by contrast, is readable only while a pixel buffer exists, from CreateBuffer until
// DropBuffer.
TEST_F(GraphicsBindTest, TexturesAnswerTheirDataAndPixels) {
  Run("G = vq.graphics; red = test.Texture('bind_red'); strip = test.Texture('bind_strip')");
  // The strip's three frames split u evenly, so frame 1 starts at u 1/3, printed as the float
  // 0.33333334 widened to a double. Frame 7 is past the last and falls back to frame 0, whose u1
  // is 0. The whole-surface rectangle ends where frame 0 does.
  ExpectResults({
      {"red.GetWidth() .. 'x' .. red.GetHeight() .. ' ' .. red.EnumFrames() .. ' ' .. tostring(red.IsAnimated())",
       "4x2 1 false"},
      {"strip.EnumFrames() .. ' ' .. tostring(strip.IsAnimated())", "3 true"},
      {"strip.GetFrameSurfaceRect(1).u1", "0.33333334326744"},
      {"strip.GetFrameSurfaceRect(7).u1 .. ' ' .. strip.GetSurfaceRect().u2", "0 0.33333334326744"},
      {"red.GetSurface().GetWidth() .. 'x' .. red.GetSurface().GetHeight()", "4x2"},
      {"tostring(red.SurfaceIsBuffer())", "false"},
  });
  // Before CreateBuffer, both buffer calls report a script error instead of acting on the texture.
  ExpectReports({
      {"red.LoadBuffer()", "vq.graphics.CTexture.LoadBuffer: the texture has no pixel buffer: CreateBuffer makes one\n"},
      {"red.CommitBits()", "vq.graphics.CTexture.CommitBits: the texture has no pixel buffer: CreateBuffer makes one\n"},
  });
  // LoadBuffer follows CreateBuffer on each texture; both are needed before Pixel returns data.
  // Afterwards the surface reports that it is the buffer and is still valid.
  Run("red.CreateBuffer(); red.LoadBuffer(); strip.CreateBuffer(); strip.LoadBuffer()");
  ASSERT_EQ(Eval("tostring(red.SurfaceIsBuffer()) .. ' ' .. tostring(red.GetSurface().IsValid())"), "true true");
  // Each row is Pixel(x, y, frame). red is 4x2, so x 4 and y 2 are one past the edge and read 0.
  // So do -1, the lowest int and 1e12, which does not fit an int. For strip, frames 1 and 2 read
  // other values than frame 0, so the frame argument picks the part read.
  const std::pair<const char*, const char*> pixels[] = {
      {"red.Pixel(0, 0, 0)", "4294901760"},
      {"red.Pixel(3, 1, -1)", "4294901760"},
      {"red.Pixel(-1, 0, 0)", "0"},
      {"red.Pixel(4, 0, 0)", "0"},
      {"red.Pixel(0, 2, 0)", "0"},
      {"red.Pixel(0, -2147483648, 0)", "0"},
      {"red.Pixel(1e12, 0, 0)", "0"},
      {"strip.Pixel(1, 1, 1)", "4278255360"},
      {"strip.Pixel(0, 0, 2)", "4278190335"},
      // A frame past the last, and -1, read the first part.
      {"strip.Pixel(0, 0, 9)", "4294901760"},
      {"strip.Pixel(0, 0, -1)", "4294901760"},
      {"strip.Pixel(0, 0, 1e15)", "4294901760"},
  };
  // Streaming the expression after the check names the row that failed.
  for (const auto& c : pixels) EXPECT_EQ(Eval(c.first), c.second) << c.first;
  // Dropping the buffer brings back the state before CreateBuffer: Pixel reads 0 again and the
  // surface is no longer the buffer.
  Run("red.DropBuffer()");
  EXPECT_EQ(Eval("tostring(red.SurfaceIsBuffer()) .. ' ' .. red.Pixel(0, 0, 0)"), "false 0");
}

// A texture built by G.CTexture() has no surface and no data. Every getter answers zero, nil or
// -1, and the buffer calls do nothing.
TEST_F(GraphicsBindTest, AScriptMadeTextureAnswersEmpty) {
  // The capture is opened before the texture is made, so the warning logged by the reads below is
  // kept.
  LogCapture log;
  Run("G = vq.graphics; t = G.CTexture()");
  ExpectResults({
      {"t.GetSurface()", "nil"},
      {"t.GetWidth() .. ' ' .. t.GetHeight() .. ' ' .. t.EnumFrames() .. ' ' .. t.GetAnimTime()", "0 0 0 0"},
      {"tostring(t.IsAnimated()) .. ' ' .. t.GetFrameByTime(10) .. ' ' .. t.GetTimeByFrame(0)", "false -1 0"},
      {"t.GetSurfaceRect().u2 .. ' ' .. t.GetFrameSurfaceRect(3).v2", "0 0"},
      {"t.Pixel(0, 0, 0) .. ' ' .. tostring(t.SurfaceIsBuffer())", "0 false"},
  });
  // Unlike the same calls on red above, none of these report a script error on a texture without
  // data. The only trace is the log line checked below.
  Run("t.CreateBuffer(); t.LoadBuffer(); t.DropBuffer(); t.CommitBits()");
  EXPECT_TRUE(Errors().empty());
  EXPECT_NE(log.Text().find("a texture without texture data was read"), std::string::npos);
}

// image.GetTexture() returns the texture as const, so the script gets only the read-only bindings
// of CTexture.
TEST_F(GraphicsBindTest, ReadOnlyTexturesAndSurfacesRefuseChanges) {
  Run("G = vq.graphics; image = G.CImage(test.Texture('bind_red')); ro = image.GetTexture()");
  ExpectResults({
      {"ro.GetWidth()", "4"},
      {"ro.GetSurface().GetHeight()", "2"},
  });
  // CreateBuffer and DropBuffer can still be called on the const texture, and the buffer exists
  // between them. Only CommitBits has no const overload.
  Run("ro.CreateBuffer(); ok = ro.SurfaceIsBuffer(); ro.DropBuffer()");
  EXPECT_EQ(Eval("ok"), "true");
  // Clearing first makes the size check below count only the CommitBits failure.
  Errors().clear();
  Run("ro.CommitBits()");
  ASSERT_EQ(Errors().size(), 1u);
  // rfind with position 0 returns 0 only when the message starts with the given text, so this is a
  // prefix check.
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call 'vq.graphics.CTexture.CommitBits", 0), 0u) << Errors()[0];
}

TEST_F(GraphicsBindTest, ImagesDrawTheirTextureOnTheRenderer) {
  // An image built from nil has no texture. Its two Draw calls record nothing, which leaves a
  // single recorded draw from image.
  Run(R"(
    G = vq.graphics; r = test.Renderer()
    image = G.CImage(test.Texture('bind_red'))
    colour = image.GetColor()
    image.SetColor(0x80FF0000)
    image.Draw(r, 10, 20)
    empty = G.CImage(nil)
    empty.Draw(r)
    empty.Draw(r, 1, 2)
  )");
  // colour was fetched before SetColor, yet it reads the alpha 128 and green 0 of 0x80FF0000 set
  // afterwards.
  ExpectResults({
      {"colour.Alpha .. ' ' .. colour.Green", "128 0"},
      {"image.GetFrameCount() .. ' ' .. G.CImage.FlagBoxImage .. ' ' .. G.CImage.FlagIntDest", "1 1 2"},
      {"empty.GetTexture()", "nil"},
      {"empty.GetFrameCount() .. ' ' .. tostring(empty.IsAnimated()) .. ' ' .. empty.GetTime()", "0 false 0"},
  });
  ASSERT_EQ(Draws().size(), 1u);
  // With only a position given, the image is drawn at 10,20 at the texture's own size of 4x2.
  EXPECT_EQ(DrawBounds(Draws()[0]), vq::misc::Rect<float>(10, 20, 4, 2));
  // The colour set on the image reaches the vertex diffuse unchanged.
  EXPECT_EQ(Draws()[0].Vertices[0].diffuse, 0x80FF0000u);
  ExpectReports({
      {"image.Draw(nil)", "vq.graphics.CImage.Draw: a renderer is needed, not nil\n"},
      {"image.Draw(nil, 1, 2)", "vq.graphics.CImage.Draw: a renderer is needed, not nil\n"},
  });
  Errors().clear();
  // A Color where a renderer is expected fails overload matching, and the error lists the
  // candidate signatures.
  Run("image.Draw(G.Color(), 1, 2)");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call 'vq.graphics.CImage.Draw', candidates are:\n"
                              "Draw(vq.graphics.CRenderer*) const\n",
                              0),
            0u)
      << Errors()[0];
}

// The strip shows each of its three frames for 100 ms. A time before the start (even the
// lowest int, which a clock set to -1e10 holds) is within the first frame.
TEST_F(GraphicsBindTest, TimesFarBeforeTheStartShowTheFirstFrame) {
  // strip is wrapped in an image here so the draw below can show which frame a far-past time
  // selects.
  Run("G = vq.graphics; r = test.Renderer(); strip = test.Texture('bind_strip'); image = G.CImage(strip)");
  // 150 ms falls in the second 100 ms window, giving frame 1. The largest int gives the last
  // frame, 2.
  ExpectResults({
      {"strip.GetFrameByTime(-2147483648)", "0"},
      {"strip.GetFrameByTime(-1e10)", "0"},
      {"strip.GetFrameByTime(-1)", "0"},
      {"strip.GetFrameByTime(150)", "1"},
      {"strip.GetFrameByTime(2147483647)", "2"},
  });
  // SetTime(-1e10) does not fail: GetTime reads the time back as the lowest int.
  Run("image.SetTime(-1e10) image.Draw(r, 0, 0)");
  EXPECT_EQ(Eval("image.GetTime()"), "-2147483648");
  ASSERT_EQ(Draws().size(), 1u);
  // leftU starts at the right edge, 1. It ends at 0 only if some vertex starts at u 0, which is
  // where the first frame begins.
  float leftU = 1.0f;
  for (const vq::graphics::ScreenVertex& v : Draws()[0].Vertices) leftU = std::min(leftU, v.u);
  EXPECT_EQ(leftU, 0.0f) << "the first frame";
}

TEST_F(GraphicsBindTest, ImagesTakeTexturesByIdOrObject) {
  Bind([](vexbind::CHost& _host) {
    // Binds FramesOf under a new "images" namespace so that the rows below can pass it ids,
    // textures and nil.
    _host.Bind(vexbind::Namespace("images").AddFunction(vexbind::Function("FramesOf", &FramesOf)));
  });
  // Both constructors also make an image where a parameter takes one.
  ExpectResults({
      {"images.FramesOf(vq.StringA88('bind_strip'))", "3"},
      {"images.FramesOf(test.Texture('bind_red'))", "1"},
      {"images.FramesOf(nil)", "0"},
  });
  // unknown is built from an id the manager does not hold and gets no texture. switched gets its
  // texture from an id after construction, and cleared loses its texture to nil. rect is read
  // before SetRect, and ownRect is read before the second SetSourceRect.
  Run(R"(
    G = vq.graphics; M = vq.misc; r = test.Renderer()
    identity = M.FloatMatrix(1, 0, 0, 0, 1, 0, 0, 0, 1)
    byId = G.CImage(vq.StringA88('bind_strip'))
    byObject = G.CImage(test.Texture('bind_red'))
    unknown = G.CImage(vq.StringA88('no_such_texture'))
    switched = G.CImage(nil); switched.SetTexture(vq.StringA88('bind_red'), true)
    cleared = G.CImage(test.Texture('bind_red')); cleared.SetTexture(nil, true)
    size = byObject.GetTextureSize()
    rect = byObject.GetRect(); byObject.SetRect(M.FloatRect(5, 6, 7, 8))
    shared = byObject.GetSourceRect(); sharedWidth = shared.Width
    other = byId.GetSourceRect()
    own = G.CImage(test.Texture('bind_red')); own.SetSourceRect(M.IntRect(1, 0, 2, 2)); ownRect = own.GetSourceRect()
    own.SetSourceRect(M.IntRect(0, 1, 3, 1))
  )");
  // rect and ownRect already show the values set after they were fetched (5,6,7,8 and 0,1,3), so
  // both follow their image. shared is read again after byId and own asked for theirs, and its
  // width is no longer the 4 kept in sharedWidth.
  ExpectResults({
      {"byId.GetFrameCount() .. ' ' .. tostring(byId.IsAnimated())", "3 true"},
      {"unknown.GetTexture()", "nil"},
      {"switched.GetTextureSize().X .. ' ' .. tostring(cleared.GetTexture())", "4 nil"},
      {"size.X .. 'x' .. size.Y", "4x2"},
      {"rect.X .. ' ' .. rect.Height", "5 8"},
      // Images without a source rectangle of their own share one computed rectangle.
      {"sharedWidth .. ' ' .. shared.Width", "4 2"},
      {"ownRect.X .. ' ' .. ownRect.Y .. ' ' .. ownRect.Width", "0 1 3"},
  });
  // GetRect returns a const rectangle, so writing a member through it is refused.
  ExpectReports({
      {"byObject.GetRect().X = 1", "MetaOperatorNewIndex: can't assign a value to a member 'X' of a const object.\n"},
  });
  // A rectangle given to Draw decides the bounds. Without one, the rectangle from SetRect is used.
  // An identity matrix leaves either unchanged.
  const std::pair<const char*, vq::misc::Rect<float>> draws[] = {
      {"byObject.Draw(r, M.FloatRect(0, 0, 40, 20))", vq::misc::Rect<float>(0, 0, 40, 20)},
      {"byObject.Draw(r)", vq::misc::Rect<float>(5, 6, 7, 8)},
      {"byObject.DrawTransformed(r, identity)", vq::misc::Rect<float>(5, 6, 7, 8)},
      {"byObject.DrawTransformed(r, M.FloatRect(1, 2, 3, 4), identity)", vq::misc::Rect<float>(1, 2, 3, 4)},
  };
  for (const auto& c : draws) {
    // Clearing before each row makes Draws() hold only that row's draw.
    m_Renderer.ClearDraws();
    Run(c.first);
    ASSERT_EQ(Draws().size(), 1u) << c.first;
    EXPECT_EQ(DrawBounds(Draws()[0]), c.second) << c.first;
  }
  ExpectReports({
      {"byObject.DrawTransformed(nil, identity)", "vq.graphics.CImage.DrawTransformed: a renderer is needed, not nil\n"},
      {"byObject.Draw(nil, M.FloatRect(0, 0, 1, 1))", "vq.graphics.CImage.Draw: a renderer is needed, not nil\n"},
  });
}

// Found by the script fuzzer: an image given a texture made by a script reached the texture's
// development assertion when it looked at its frames.
TEST_F(GraphicsBindTest, ImagesRefuseATextureWithoutTextureData) {
  Run("G = vq.graphics; bare = G.CTexture(); image = G.CImage(test.Texture('bind_red'))");
  // A texture without data is refused both by the constructor and by SetTexture in either mode.
  ExpectReports({
      {"local made = G.CImage(bare)", "vq.graphics.CImage constructor: the texture has no texture data to show\n"},
      {"image.SetTexture(bare, true)", "vq.graphics.CImage.SetTexture: the texture has no texture data to show\n"},
      {"image.SetTexture(bare, false)", "vq.graphics.CImage.SetTexture: the texture has no texture data to show\n"},
  });
  // The refused SetTexture calls left image with its earlier 4-wide texture.
  EXPECT_EQ(Eval("image.GetTextureSize().X"), "4");
  // Its id reached the texture manager's assertion of texture data.
  vexbind::i::PushByPtr<vq::core::CTextureManager>(L(), &Host(), vq::core::CTextureManager::Instance());
  // The manager singleton is pushed by pointer and published as the global "textures" for the next
  // two rows.
  lua_setglobal(L(), "textures");
  ExpectReports({{"local id = textures.GetItemId(bare)", "vq.core.CTextureManager.GetItemId: the texture has no texture data\n"}});
  // A texture the manager holds still gives back its id.
  EXPECT_EQ(Eval("textures.GetItemId(test.Texture('bind_red'))"), "bind_red");
  // Drops the global so that no later chunk reaches the manager through it.
  Run("textures = nil");
}

// Found by the script fuzzer: a name longer than any id reached the id string's development
// assertion in the managers' look-ups; it names nothing.
TEST_F(GraphicsBindTest, ANameLongerThanAnyIdNamesNoTextureAndNoFont) {
  vexbind::i::PushByPtr<vq::core::CTextureManager>(L(), &Host(), vq::core::CTextureManager::Instance());
  lua_setglobal(L(), "textures");
  vexbind::i::PushByPtr<vq::core::CFontManager>(L(), &Host(), vq::core::CFontManager::Instance());
  lua_setglobal(L(), "fonts");
  // A name too long for an id is answered with nil, like any unknown name, and a known id still
  // resolves.
  ExpectResults({{"textures.GetItem(string.rep('x', 88))", "nil"},
                 {"fonts.GetItem(string.rep('x', 300))", "nil"},
                 {"tostring(textures.GetItem('bind_red') ~= nil)", "true"}});
  Run("textures = nil fonts = nil");
  // Neither over-long look-up raised a script error.
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
}  // namespace k47test
