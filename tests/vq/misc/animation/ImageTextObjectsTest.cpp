// Image and text objects: how contour, flips and angle become the drawn quad, animated
// textures that keep playing, unknown ids, and text boxes that grow to their text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "ClipFixtures.h"
#include "vq/graphics/FontTestFonts.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ImageObject.h"
#include "vq/misc/animation/TextObject.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::misc::anim;
using Vec = misc::Vector<float>;
using misc::Poly;
using misc::Rect;

using ObjectKindsTest = ClipDrawingTest;

// The quarters texture gives a contour centred on the object's position, so moving to (100, 50)
// takes corner 0 from (-4, -4) to (96, 46); that first drawn quad is the reference each flip and
// turn below is compared with.
TEST_F(ObjectKindsTest, AnImageTakesItsTextureSizeAndFlipsTurnItsQuad) {
  CImageObject image("quarters");
  EXPECT_STREQ(image.GetImageId().c_str(), "quarters");
  EXPECT_EQ(image.GetPoly().Point(0), Vec(-4, -4)) << "the texture's own size about the position";
  image.ApplyPos(Vec(100, 50));
  image.Draw(&m_Frame.Renderer());
  const Poly<4> plain = image.GetDrawQuad();
  EXPECT_EQ(plain.Point(0), Vec(96, 46));
  // Each row names which corner of the unflipped quad lands on drawn corners 0 and 1: a horizontal
  // flip swaps 0 and 1, a vertical one takes 0 to 3 and 1 to 2, and both take 0 to 2 and 1 to 3.
  // The last row, with no flags, puts the quad back in plain order before the angle checks.
  const struct {
    u32 flips;
    unsigned corner0Is;
    unsigned corner1Is;
  } cases[] = {{CClipObject::FlipHorizontal, 1, 0}, {CClipObject::FlipVertical, 3, 2},
               {CClipObject::FlipHorizontal | CClipObject::FlipVertical, 2, 3}, {0, 0, 1}};
  for (const auto& c : cases) {
    image.SetFlipFlags(c.flips);
    // Draw runs before each read of GetDrawQuad, as in every check here.
    image.Draw(&m_Frame.Renderer());
    EXPECT_EQ(image.GetDrawQuad().Point(0), plain.Point(c.corner0Is)) << c.flips;
    EXPECT_EQ(image.GetDrawQuad().Point(1), plain.Point(c.corner1Is)) << c.flips;
  }
  // 0.0005 is under the 0.001 threshold, and GetAngle reading 0 afterwards shows the small angle
  // is dropped when set, not only when drawn.
  image.SetAngle(0.0005f);
  image.Draw(&m_Frame.Renderer());
  EXPECT_EQ(image.GetDrawQuad(), plain) << "a turn below 0.001 radians changes nothing";
  EXPECT_EQ(image.GetAngle(), 0.f);
  // Worked turn: corner 0 sits at (-4, -4) from the position; a quarter turn takes it to (4, -4),
  // which added to (100, 50) gives the expected (104, 46).
  image.SetAngle(float(M_PI / 2));
  image.Draw(&m_Frame.Renderer());
  EXPECT_NEAR(image.GetDrawQuad().Point(0).x, 104.f, 0.001f) << "a quarter turn about the position";
  EXPECT_NEAR(image.GetDrawQuad().Point(0).y, 46.f, 0.001f);
}

// Stop halts the object's own playback, yet Update still advances the texture's animation: three
// 50 ms frames add up to 150 ms.
TEST_F(ObjectKindsTest, AnAnimatedTextureKeepsPlayingWhileTheObjectIsStopped) {
  CImageObject image("flipbook");
  ASSERT_TRUE(image.GetTexture()->IsAnimated());
  image.ApplyPos(Vec(50, 50));
  image.Stop();
  for (int i = 0; i < 3; ++i) {
    m_Clock.Frame(50);
    image.Update();
  }
  EXPECT_EQ(image.GetAnimationTime(), 150u);
  image.Draw(&m_Frame.Renderer());
  const auto vertices = m_Frame.Vertices();
  ASSERT_FALSE(vertices.empty());
  // Starting lo above and hi below the 0 to 1 texture range lets the first vertex set both.
  float lo = 1, hi = 0;
  for (const auto& v : vertices) {
    lo = std::min(lo, v.u);
    hi = std::max(hi, v.u);
  }
  // Texture u from 0.5 to 1 is the right half of the texture, the frame shown 150 ms in.
  EXPECT_FLOAT_EQ(lo, 0.5f) << "the second frame, 100 ms on";
  EXPECT_FLOAT_EQ(hi, 1.f);
  image.Play();
  EXPECT_EQ(image.GetAnimationTime(), 0u) << "Play starts the texture's animation again";
}

// Every object names a resource that was never declared, and Particles("") declares no effects at
// all, so "noeffect" cannot load either; the clip still loads, each object is left with no
// resource, and each failure writes its own log line.
TEST_F(ObjectKindsTest, UnknownIdsLeaveObjectsEmptyWithALogLine) {
  LogCapture log;
  m_World.Particles("");
  m_World.Clips(
      "<Clip id='c' w='100' h='100'><image id='i' i_id='nothing' vis='true' py='0 0 9 0 9 9 0 9'><kp t='0' c='-1'/>"
      "</image><text id='t' ft='nofont' bk='nopanel' tx='Hi' vis='true'><kp t='0'/></text>"
      "<clip id='v' clip_id='noclip' vis='true'><kp t='0'/></clip>"
      "<particle id='p' p_id='noeffect' vis='true' py='0 0 9 0 9 9 0 9'><kp t='0' c='-1'/></particle></Clip>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("c"), true));
  // The static casts hold because the XML declares "i" as an image and "t" as text.
  EXPECT_EQ(static_cast<CImageObject*>(clip.FindObject("i"))->GetTexture(), nullptr);
  EXPECT_TRUE(clip.FindObject("i")->GetResourceId().empty());
  auto* text = static_cast<CTextObject*>(clip.FindObject("t"));
  EXPECT_EQ(text->GetFont(), nullptr);
  // The undeclared font and panel names are not kept: both ids read back empty.
  EXPECT_STREQ(text->GetFontId(), "");
  EXPECT_STREQ(text->GetBackgroundId(), "");
  clip.Update();
  clip.Draw(&m_Frame.Renderer());
  // With no texture, font, clip or effect behind any object, the whole clip draws no vertex.
  EXPECT_TRUE(m_Frame.Vertices().empty());
  EXPECT_TRUE(log.Contains("Clip image 'i': texture 'nothing' is not declared"));
  EXPECT_TRUE(log.Contains("Clip text 't': font 'nofont' is not declared"));
  EXPECT_TRUE(log.Contains("Clip 'noclip' is not declared"));
  EXPECT_TRUE(clip.FindObject("p")->GetResourceId().empty());
  EXPECT_TRUE(log.Contains("cannot load particle: noeffect"));
}

// Without a font the text never lays out, so only the background draws: the contour 0 to 40 moved
// to x = 100 spans 100 to 140, and the background reaches 5 further each way, 95 to 145.
TEST_F(ObjectKindsTest, ATextBackgroundReachesFiveUnitsBeyondItsBoundsByDefault) {
  CTextObject text;
  text.SetBackground(CClipObject::Id("panel"));
  EXPECT_STREQ(text.GetBackgroundId(), "panel");
  text.SetBounds(Rect<float>(0, 0, 40, 20), false);
  text.SetPoly(misc::Poly4FromRect(Rect<float>(0, 0, 40, 20)));
  text.ApplyPos(Vec(100, 100));
  text.SetText("not laid out");
  EXPECT_EQ(text.GetBounds().Width, 40.f) << "without a font the layout never changes";
  text.Draw(&m_Frame.Renderer());
  const auto vertices = m_Frame.Vertices();
  ASSERT_FALSE(vertices.empty()) << "the background alone";
  float lo = 1e9f, hi = -1e9f;
  for (const auto& v : vertices) {
    // Adding 0.5 undoes the half-unit shift the drawn vertices carry, which the expected 95 and
    // 145 assume.
    lo = std::min(lo, v.x + 0.5f);
    hi = std::max(hi, v.x + 0.5f);
  }
  EXPECT_FLOAT_EQ(lo, 95.f);
  EXPECT_FLOAT_EQ(hi, 145.f);
}

// "$5" is looked up in the string table loaded just above, giving "A long greeting". That text is
// wider than the declared 20-unit box, so the contour widens to the text's width about its centre,
// keeping the position at (100, 50) and the height at 20.
TEST_F(ObjectKindsTest, ALongTextWidensItsBoxAndEveryKeyPointAboutTheCentre) {
  LogCapture log;
  m_World.Folder().Put("properties/strings.xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<strings><s id='5'>A long greeting</s></strings>");
  misc::g_StringTable::Instance().Load();
  m_World.Clips(
      "<Clip id='c' w='200' h='100'><text id='t' ft='sans' tx='$5' tx_fl='146' bnd='0 0 20 20' p='100 50' "
      "py='-10 -10 10 -10 10 10 -10 10' vis='true'><kp t='0' p='100 50' py='-10 -10 10 -10 10 10 -10 10' c='-1'/>"
      "</text></Clip>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("c"), true));
  auto& text = static_cast<CTextObject&>(*clip.FindObject("t"));
  EXPECT_EQ(text.GetText(), u"A long greeting");
  const float width = text.GetBounds().Width;
  EXPECT_GT(width, 20.f);
  EXPECT_EQ(text.GetBounds().Height, 20.f) << "a single line keeps the declared height";
  EXPECT_EQ(text.GetPoly().Point(0), Vec(-width / 2, -10));
  EXPECT_EQ(text.GetPoly().Point(2), Vec(width / 2, 10));
  EXPECT_EQ(text.GetPos(), Vec(100, 50));
  // Update applies the key point at t = 0, whose contour was also declared 20 wide; it comes out
  // widened the same way.
  clip.Update();
  EXPECT_EQ(text.GetPoly().Point(1), Vec(width / 2, -10)) << "the key point was widened too";
  EXPECT_EQ(text.GetPos(), Vec(100, 50));
}

TEST_F(ObjectKindsTest, TextBoxesGrowAboutTheEdgeTheirFlagsKeep) {
  auto font = MakeMonoFont();
  // Builds a fresh 20 by 20 box at the origin with the monospaced font and the given flags, sets
  // the text and returns the grown contour's bounding rect, so every case starts from the same
  // box.
  auto grown = [&](u32 _flags) {
    CTextObject text;
    text.SetFont(&font->font);
    text.SetTextFlags(_flags);
    text.SetBounds(Rect<float>(0, 0, 20, 20), false);
    text.SetPoly(misc::Poly4FromRect(Rect<float>(0, 0, 20, 20)));
    text.SetText("ab cd ef");
    return text.GetLocation().GetPoly().GetBoundingRect();
  };
  // "ab cd ef" is 80 wide on one line.
  const struct {
    u32 flags;
    // left and right are the expected edges of the grown box.
    float left, right;
  } lines[] = {
      {CTextObject::TextFlagKeepLeft, 0, 80},
      {CTextObject::TextFlagKeepRight, -60, 20},
      {CTextObject::TextFlagKeepCenterH, -30, 50},
  };
  // On one line the 80-unit text widens the 20-unit box: kept left it spans 0 to 80; kept right
  // the right edge stays at 20, so it starts at 20 - 80 = -60; kept centred the middle stays at
  // 10, giving 10 - 40 = -30 to 10 + 40 = 50. The height stays 20 each time.
  for (const auto& c : lines) {
    const Rect<float> r = grown(c.flags);
    EXPECT_FLOAT_EQ(r.X, c.left) << c.flags;
    EXPECT_FLOAT_EQ(r.X + r.Width, c.right) << c.flags;
    EXPECT_FLOAT_EQ(r.Height, 20.f) << c.flags;
  }
  // Wrapped at 20 the text takes several lines and the box grows downwards, upwards or both.
  const Rect<float> top = grown(CTextObject::TextFlagMultiline | CTextObject::TextFlagKeepTop);
  EXPECT_EQ(top.Y, 0.f);
  EXPECT_EQ(top.Width, 20.f);
  // The assert makes sure the text really wrapped, so the bottom and middle checks compare against
  // a grown height.
  ASSERT_GT(top.Height, 20.f);
  const Rect<float> bottom = grown(CTextObject::TextFlagMultiline | CTextObject::TextFlagKeepBottom);
  // Kept at the bottom, the lower edge stays at 20 and the box grows upwards by as much as the
  // top-kept one grew downwards.
  EXPECT_FLOAT_EQ(bottom.Y + bottom.Height, 20.f);
  EXPECT_FLOAT_EQ(bottom.Height, top.Height);
  const Rect<float> middle = grown(CTextObject::TextFlagMultiline | CTextObject::TextFlagKeepCenterV);
  // Kept centred vertically, the middle stays at 10.
  EXPECT_FLOAT_EQ(middle.Y + middle.Height / 2, 10.f);
  EXPECT_FLOAT_EQ(middle.Height, top.Height);
}

// SetFont by id resolves the declared "sans" font; no contour has been set, so laying out "abc"
// must size the bounds without scaling a contour and must leave the position untouched.
TEST_F(ObjectKindsTest, TextBoxesOfNoSizeKeepTheirValues) {
  CTextObject text;
  text.SetFont(CClipObject::Id("sans"));
  ASSERT_NE(text.GetFont(), nullptr);
  text.SetTextFlags(0);
  text.ApplyPos(Vec(10, 10));
  text.SetText("abc");
  EXPECT_GT(text.GetBounds().Width, 0.f) << "the box takes the text's size";
  EXPECT_EQ(text.GetPos(), Vec(10, 10)) << "no contour to scale: no NaN";
  // Resetting a contour sized from those bounds must not move the position either.
  text.ResetPoly();
  EXPECT_EQ(text.GetPos(), Vec(10, 10));
  // A 30 by 20 contour over bounds of 0 by 0: scaling between them must still give finite
  // vertices.
  text.SetPoly(misc::Poly4FromRect(Rect<float>(0, 0, 30, 20)));
  text.SetBounds(Rect<float>(0, 0, 0, 0), false);
  text.Draw(&m_Frame.Renderer());
  for (const auto& v : m_Frame.Vertices()) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

}  // namespace
