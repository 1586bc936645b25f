// Image objects: the texture stretched to the object's size around its centre, the pixel hit
// test through the texture's pixel copy, and their attributes in the quest file.
#include <cmath>
#include <iterator>

#include "QuestTestSupport.h"
#include "quest/ImageObject.h"
#include "quest/TexturePixels.h"
#include "support/SteppedClock.h"
#include "vq/graphics/Surface.h"

namespace k47test {
namespace {

using qe::CImageObject;
using vq::misc::Vector;

boost::intrusive_ptr<CImageObject> Image(const char* _texture, Vector<float> _pos, Vector<float> _size,
                                         float _angle = 0.0f) {
  boost::intrusive_ptr<CImageObject> image(new CImageObject());
  image->SetTextureId(_texture);
  image->SetPos(_pos);
  image->SetSize(_size);
  image->SetAngle(_angle);
  return image;
}

using ImageObjectTest = QuestTest;

TEST_F(ImageObjectTest, DrawsTheTextureStretchedAroundItsCentre) {
  auto image = Image(ProbeTexture, {300, 300}, {200, 100});
  EXPECT_EQ(image->GetTextureSize(), Vector<float>(100, 50));
  image->SetColor(vq::graphics::Color(0xFF00FF00u));
  image->DrawGame(&m_Renderer);
  ASSERT_EQ(m_Frame.Draws().size(), 1u);
  EXPECT_EQ(m_Frame.Draws()[0].Primitives, 2u);
  const auto vertices = m_Frame.Vertices();
  float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
  for (const auto& v : vertices) {
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
    EXPECT_EQ(v.diffuse, 0xFF00FF00u);
  }
  // Screen pixels of the 1024x768 window: the quad's edges sit half a pixel off.
  EXPECT_NEAR(left, 200, 0.51);
  EXPECT_NEAR(right, 400, 0.51);
  EXPECT_NEAR(top, 250, 0.51);
  EXPECT_NEAR(bottom, 350, 0.51);
}

TEST_F(ImageObjectTest, AClickHitsWhereTheTexturePixelIsNotFullyTransparent) {
  // probe: 100 x 50, opaque only at (50, 25) (alpha 1) and (5, 5).
  const struct {
    const char* name;
    float angle;
    Vector<float> point;
    bool hit;
  } cases[] = {
      {"centre maps to (50, 25), alpha 1", 0.0f, {300, 300}, true},
      {"(210, 260) maps to (5, 5)", 0.0f, {210, 260}, true},
      {"(51, 25) is transparent", 0.0f, {302, 300}, false},
      {"(6, 5) is transparent", 0.0f, {212, 260}, false},
      {"outside the outline", 0.0f, {401, 300}, false},
      {"quarter turn: (339, 211) maps to (5.5, 5.5)", 1.5707964f, {339, 211}, true},
      {"quarter turn: (210, 260) lies outside the turned outline", 1.5707964f, {210, 260}, false},
  };
  for (const auto& c : cases) {
    auto image = Image(ProbeTexture, {300, 300}, {200, 100}, c.angle);
    EXPECT_EQ(image->IsContains(c.point), c.hit) << c.name;
  }
  auto image = Image(ProbeTexture, {300, 300}, {200, 100});
  EXPECT_EQ(image->ToTexturePixel({300, 300}), Vector<int>(50, 25));
  EXPECT_EQ(image->ToTexturePixel({210, 260}), Vector<int>(5, 5));
}

TEST_F(ImageObjectTest, HitsFollowTheObjectWhenItMovesTurnsOrGrows) {
  auto image = Image(ProbeTexture, {300, 300}, {200, 100});
  EXPECT_TRUE(image->IsContains({210, 260}));
  image->SetPos({400, 300});
  EXPECT_FALSE(image->IsContains({210, 260}));
  EXPECT_TRUE(image->IsContains({310, 260}));
  image->SetSize({100, 50});  // (5, 5) is now at (355, 280)
  EXPECT_FALSE(image->IsContains({310, 260}));
  EXPECT_TRUE(image->IsContains({355.5f, 280.5f}));
  image->SetAngle(3.1415927f);  // a half turn: (5, 5) lies at (444.5, 319.5)
  EXPECT_FALSE(image->IsContains({355.5f, 280.5f}));
  EXPECT_TRUE(image->IsContains({444.5f, 319.5f}));
}

TEST_F(ImageObjectTest, ThePixelCopyIsMadeOnFirstNeedAndKept) {
  vq::graphics::CTexture* texture = QuestTexture(ProbeTexture);
  ASSERT_NE(texture, nullptr);
  EXPECT_FALSE(texture->SurfaceIsBuffer());
  auto image = Image(ProbeTexture, {300, 300}, {200, 100});
  EXPECT_FALSE(image->IsContains({100, 100}));  // outside: nothing read
  EXPECT_FALSE(texture->SurfaceIsBuffer());
  EXPECT_TRUE(image->IsContains({300, 300}));
  ASSERT_TRUE(texture->SurfaceIsBuffer());
  const vq::u32* buffer = texture->GetSurface()->GetBuffer();
  EXPECT_FALSE(image->IsContains({302, 300}));
  EXPECT_EQ(texture->GetSurface()->GetBuffer(), buffer);
}

TEST_F(ImageObjectTest, AnAnimatedTextureIsTestedInTheImagesCurrentFrame) {
  CSteppedClock clock;
  auto image = Image(FlipTexture, {50, 50}, {40, 40});
  EXPECT_FLOAT_EQ(image->GetTotalTime(), 200.0f);
  EXPECT_TRUE(image->IsContains({50, 50}));
  clock.Frame(100);  // the second, transparent frame
  EXPECT_FALSE(image->IsContains({50, 50}));
  image->PlayFromStart();
  EXPECT_TRUE(image->IsContains({50, 50}));
}

// Hits kept between tests do not outlive the texture's data: the same texture given the
// probe's data (transparent where the opaque one was not) is read afresh, and again once its
// own data is back.
TEST_F(ImageObjectTest, ATextureGivenOtherDataIsReadAfresh) {
  vq::graphics::CTexture& texture = *QuestTexture(OpaqueTexture);
  const vq::graphics::CTexture original(texture);
  auto image = Image(OpaqueTexture, {50, 50}, {40, 40});
  ASSERT_TRUE(image->IsContains({50, 50}));
  texture = *QuestTexture(ProbeTexture);
  const bool hitWithTheProbesData = image->IsContains({50, 50});
  texture = original;
  EXPECT_FALSE(hitWithTheProbesData);
  EXPECT_TRUE(image->IsContains({50, 50}));
}

// A frame whose part of the surface starts a pixel left of and above it: its first column
// and row lie off the surface and are never hit (nor read), the rest is the surface shifted.
TEST_F(ImageObjectTest, AFrameReachingPastTheSurfacesEdgeIsHitOnlyOnTheSurface) {
  vq::graphics::CTexture& texture = *QuestTexture(ProbeTexture);
  const vq::graphics::CTexture original(texture);
  vq::graphics::CTexture::TextureDesc* shifted = vq::graphics::MakeWholeSurfaceDesc(ProbeTexture, 100, 50);
  ASSERT_NE(shifted, nullptr);
  shifted->Parts()[0] = vq::graphics::UVRect{-0.01f, -0.02f, 0.99f, 0.98f};
  texture.AdoptData(shifted);
  // As large as the texture: its pixel (x, y) lies under (250.5 + x, 275.5 + y).
  auto image = Image(ProbeTexture, {300, 300}, {100, 50});
  const struct {
    Vector<float> point;
    bool hit;
  } cases[] = {{{256.5f, 281.5f}, true},   // the surface's opaque pixel (5, 5)
               {{255.5f, 280.5f}, false},  // the surface's (4, 4)
               {{250.5f, 275.5f}, false},  // off the surface
               {{250.5f, 281.5f}, false},  // off the surface's left
               {{256.5f, 275.5f}, false}};  // off the surface's top
  bool answers[2][std::size(cases)];
  // Twice: the first round works each answer out, the second reads what it kept.
  for (auto& round : answers)
    for (std::size_t i = 0; i < std::size(cases); ++i) round[i] = image->IsContains(cases[i].point);
  texture = original;
  for (const auto& round : answers)
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(round[i], cases[i].hit) << cases[i].point.x << ", " << cases[i].point.y;
}

TEST_F(ImageObjectTest, WithoutItsTextureAnObjectDrawsNothingAndIsNeverHit) {
  LogCapture log;
  auto image = Image("no_such_texture", {300, 300}, {200, 100});
  EXPECT_EQ(image->GetTextureSize(), Vector<float>(0, 0));
  EXPECT_FLOAT_EQ(image->GetTotalTime(), 0.0f);
  image->DrawGame(&m_Renderer);
  EXPECT_TRUE(m_Frame.Draws().empty());
  EXPECT_FALSE(image->IsContains({300, 300}));
  EXPECT_TRUE(log.Contains("[quest][2]: Error using texture tex_id=no_such_texture"));
  EXPECT_FALSE(image->IsContains({0, 0}));
}

TEST_F(ImageObjectTest, AZeroOrNotNumberSizeIsNeverHit) {
  for (const Vector<float>& size : {Vector<float>(0, 0), Vector<float>(0, 100), Vector<float>(NAN, NAN)}) {
    auto image = Image(OpaqueTexture, {300, 300}, size);
    EXPECT_FALSE(image->IsContains({300, 300})) << size.x << " " << size.y;
  }
}

TEST_F(ImageObjectTest, ACloneIsEqualAndIndependent) {
  auto image = Image(ProbeTexture, {300, 300}, {200, 100}, 0.25f);
  image->SetColor(vq::graphics::Color(0x80FF0000u));
  image->SetId("probe_object");
  boost::intrusive_ptr<qe::CBaseSceneObject> clone(image->Clone());
  auto* copy = dynamic_cast<CImageObject*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRefCount(), 1u);
  EXPECT_EQ(copy->GetTextureId(), image->GetTextureId());
  EXPECT_EQ(copy->GetTextureSize(), image->GetTextureSize());
  EXPECT_EQ(copy->GetColor(), image->GetColor());
  EXPECT_EQ(copy->GetId(), "probe_object");
  EXPECT_TRUE(copy->IsContains({300, 300}));
  copy->SetPos({0, 0});
  copy->SetColor(vq::graphics::Color());
  EXPECT_EQ(image->GetPos(), Vector<float>(300, 300));
  EXPECT_EQ(image->GetColor().ToARGB(), 0x80FF0000u);
}

TEST_F(ImageObjectTest, LoadsAndSavesItsPlacementColourAndTexture) {
  const std::string xml =
      R"(<object object_flags="2" id="lamp" hint="" editor_flags="0" s1="" s2="" s3="" s4="" sound="" )"
      R"(offset="310.500 220" angle="0.250" size="50 40" type="image" color="-2130771968" image_id="probe" />)";
  CParsedXml parsed(xml);
  CImageObject image;
  image.Load(parsed.Element(), false);
  EXPECT_EQ(image.GetPos(), Vector<float>(310.5f, 220));
  EXPECT_FLOAT_EQ(image.GetAngle(), 0.25f);
  EXPECT_EQ(image.GetSize(), Vector<float>(50, 40));
  EXPECT_EQ(image.GetColor().ToARGB(), 0x80FF0000u);
  EXPECT_STREQ(image.GetTextureId().c_str(), "probe");
  EXPECT_EQ(image.GetTextureSize(), Vector<float>(100, 50));
  const std::string written = Written([&](vq::misc::CXmlElement& _root) { image.Save(_root, false); });
  EXPECT_NE(written.find(xml), std::string::npos) << written;

  // The colour is read in both modes; absent, the object is opaque white.
  const struct {
    const char* xml;
    bool stateOnly;
    vq::u32 argb;
  } colours[] = {{"<object type='image'/>", false, 0xFFFFFFFFu},
                 {"<object type='image'/>", true, 0xFFFFFFFFu},
                 {"<object type='image' color='#128 10 20 30'/>", true, 0x800A141Eu},
                 {"<object type='image' color='#100'/>", false, 0x64FFFFFFu}};
  for (const auto& c : colours) {
    CParsedXml colour(c.xml);
    image.SetColor(vq::graphics::Color(0x01020304u));
    image.Load(colour.Element(), c.stateOnly);
    EXPECT_EQ(image.GetColor().ToARGB(), c.argb) << c.xml << (c.stateOnly ? " (state)" : "");
  }
  // A state save writes the colour only when it is not opaque white.
  image.SetColor(vq::graphics::Color(0x800A141Eu));
  EXPECT_EQ(AttributeNames(Written([&](vq::misc::CXmlElement& _r) { image.Save(_r, true); }), "object"),
            (std::vector<std::string>{"object_flags", "id", "hint", "type", "color"}));
}

TEST_F(ImageObjectTest, BadAttributesAreRefusedWithALogLine) {
  LogCapture log;
  const std::string longId(100, 'x');
  CParsedXml parsed("<object type='image' offset='nan 5' angle='inf' image_id='" + longId + "'/>");
  CImageObject image;
  image.SetPos({1, 2});
  image.SetAngle(0.5f);
  image.Load(parsed.Element(), false);
  EXPECT_EQ(image.GetPos(), Vector<float>(1, 2));
  EXPECT_FLOAT_EQ(image.GetAngle(), 0.5f);
  EXPECT_EQ(image.GetTextureId().GetSize(), 87u);
  EXPECT_TRUE(log.Contains("offset=\"nan 5\">: not a finite number"));
  EXPECT_TRUE(log.Contains("[core][2]: Settings value angle=\"inf\" is not a number")) << log.Text();
  EXPECT_TRUE(log.Contains("image_id longer than 87 characters, cut: " + longId));
}

// 12 x 8, alpha in a pattern of 0, 1 and 255 that changes from pixel to pixel.
std::string WriteCheckerPng() {
  PngLayout checker;
  checker.width = 12;
  checker.height = 8;
  for (int y = 0; y < checker.height; ++y)
    for (int x = 0; x < checker.width; ++x) {
      const unsigned char alpha = (x + 2 * y) % 3 == 0 ? 0 : ((x * 7 + y) % 5 == 0 ? 1 : 255);
      checker.rows.insert(checker.rows.end(), {40, 160, 255, alpha});
    }
  const std::string path = TestTexturesFolder() + "/checker_pixels.png";
  WriteFile(path, EncodePng(checker));
  return path;
}

const char* const CheckerTexture = "checker";
const CTextureDeclaration g_CheckerTexture(FileTexture(CheckerTexture, WriteCheckerPng()));

// The hit test written out plainly, step by step, reading the surface's pixel copy by hand:
// strictly inside the outline by the engine's edge tolerance, the point turned back and
// stretched onto the texture, the pixel of the frame's part of the surface.
bool PlainHit(const CImageObject& _image, const Vector<float>& _point, vq::s32 _frame) {
  const vq::misc::Poly<4> outline = _image.GetPoly();
  const auto side = [&](unsigned int _from, unsigned int _to) {
    const Vector<float> w = _point - outline.Point(_from);
    const Vector<float> d = outline.Point(_to) - outline.Point(_from);
    return w.x * d.y - w.y * d.x;
  };
  const float reference = side(2, 3);
  if (!(reference * side(3, 0) >= 0.001f && reference * side(0, 1) >= 0.001f && reference * side(1, 2) >= 0.001f))
    return false;
  const Vector<float> d = _point - _image.GetPos();
  const float c = std::cos(_image.GetAngle()), s = std::sin(_image.GetAngle());
  const float lx = c * d.x + s * d.y, ly = c * d.y - s * d.x;
  const Vector<float> texture = _image.GetTextureSize(), size = _image.GetSize();
  const Vector<int> pixel(lx * texture.x / size.x + texture.x / 2.0f, ly * texture.y / size.y + texture.y / 2.0f);
  if (pixel.x < 0 || pixel.y < 0 || pixel.x >= texture.x || pixel.y >= texture.y) return false;
  const vq::graphics::CSurface& surface = *_image.GetImage().GetTexture()->GetSurface();
  const auto& part = _image.GetImage().GetTexture()->GetFrameSurfaceRect(_frame < 0 ? 0 : _frame);
  const int x = int(float(surface.GetWidth()) * part.u1) + pixel.x;
  const int y = int(float(surface.GetHeight()) * part.v1) + pixel.y;
  return (surface.GetBuffer()[y * surface.GetWidth() + x] >> 24) != 0;
}

TEST_F(ImageObjectTest, HitsAgreeWithThePlainComputationOverAGridOfPoints) {
  CSteppedClock clock;
  const struct {
    const char* name;
    const char* texture;
    Vector<float> pos, size;
    float angle;
  } cases[] = {
      {"as large as the texture", CheckerTexture, {100, 100}, {12, 8}, 0.0f},
      {"scaled unevenly, pixel edges on the grid", CheckerTexture, {100, 100}, {48, 16}, 0.0f},
      {"turned", CheckerTexture, {100.5f, 99.25f}, {36, 24}, 0.3f},
      {"a quarter turn", CheckerTexture, {100, 100}, {24, 16}, 1.5707964f},
      {"a half turn", CheckerTexture, {100, 100}, {24, 16}, 3.1415927f},
      {"mirrored across", CheckerTexture, {100, 100}, {-24, 16}, 0.0f},
      {"mirrored both ways and turned", CheckerTexture, {100, 100}, {-30, -20}, -0.7f},
      {"thin", CheckerTexture, {100, 100}, {0.05f, 20}, 0.0f},
      {"a frame lying beside another on the surface", FlipTexture, {100, 100}, {20, 20}, 0.2f},
  };
  ASSERT_NE(QuestTexture(CheckerTexture), nullptr);
  for (const auto& c : cases) {
    auto image = Image(c.texture, c.pos, c.size, c.angle);
    image->PlayFromStart();
    const vq::graphics::CTexture& texture = *image->GetImage().GetTexture();
    qe::MakeTexturePixelCopy(texture);
    ASSERT_TRUE(texture.SurfaceIsBuffer()) << c.name;
    int hits = 0, misses = 0;
    // Two frames of an animated texture: 0 ms and 100 ms.
    for (int step = 0; step < (texture.IsAnimated() ? 2 : 1); ++step) {
      const vq::s32 frame = texture.IsAnimated() ? texture.GetFrameByTime(image->GetImage().GetTime()) : -1;
      for (float y = c.pos.y - 25; y <= c.pos.y + 25; y += 0.25f)
        for (float x = c.pos.x - 25; x <= c.pos.x + 25; x += 0.25f) {
          const bool plain = PlainHit(*image, {x, y}, frame);
          ASSERT_EQ(image->IsContains({x, y}), plain) << c.name << " at " << x << ", " << y << " frame " << frame;
          (plain ? hits : misses) += 1;
        }
      clock.Frame(100);
    }
    EXPECT_GT(hits, 0) << c.name;
    EXPECT_GT(misses, 0) << c.name;
  }
}

// A pixel copy dropped and made again, or another texture, is read afresh.
TEST_F(ImageObjectTest, HitsFollowThePixelCopyAndTheTexture) {
  auto image = Image(OpaqueTexture, {100, 100}, {20, 20});
  EXPECT_TRUE(image->IsContains({100, 100}));
  vq::graphics::CSurface& surface = *image->GetImage().GetTexture()->GetSurface();
  surface.DropBuffer();
  EXPECT_TRUE(image->IsContains({100, 100}));
  surface.GetBuffer()[0] = 0x00FFFFFFu;  // the pixel under (91, 91)
  EXPECT_FALSE(image->IsContains({91, 91}));
  EXPECT_TRUE(image->IsContains({96, 91}));
  image->SetTextureId(ProbeTexture);
  EXPECT_FALSE(image->IsContains({96, 91}));
  image->SetSize({200, 100});
  EXPECT_TRUE(image->IsContains({11, 61}));  // pixel (5, 5) of the probe
}

// The pixel copy of a surface that cannot reach the device yet is not kept: once the device
// exists the object is hit.
TEST(ImageObjectPixels, ASurfaceNotYetLoadableGivesAMissWithoutKeepingPixels) {
  LogCapture log;
  RecordingDeviceScope device;
  CTestTexturesUse textures;
  vq::graphics::CTexture* texture = QuestTexture(ProbeTexture);
  auto image = Image(ProbeTexture, {300, 300}, {200, 100});
  EXPECT_FALSE(image->IsContains({300, 300}));
  EXPECT_FALSE(texture->SurfaceIsBuffer());
  ASSERT_TRUE(device.CreateDevice());
  EXPECT_TRUE(image->IsContains({300, 300}));
  EXPECT_TRUE(texture->SurfaceIsBuffer());
}

}  // namespace
}  // namespace k47test
