// Whole clips: built from their declarations (paths first, hidden objects by the switch),
// placed and played as one, drawn through the view with flips and blending, copied deeply,
// and kept safe from clips that contain themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ClipFixtures.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipViewObject.h"
#include "vq/misc/animation/ImageObject.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::misc::anim;
using Vec = misc::Vector<float>;

// A 16x8 red image at (60, 25) of a 100x50 view; it moves 100 units right in a second.
const char* kRedClip =
    "<Clip id='red' x='0' y='0' w='100' h='50'><image id='img' i_id='red' p='60 25' py='-8 -4 8 -4 8 4 -8 4' "
    "vis='true'><kp t='0' p='60 25' py='-8 -4 8 -4 8 4 -8 4' c='-1' itpl='true'/>"
    "<kp t='1000' p='160 25' py='-8 -4 8 -4 8 4 -8 4' c='-1'/></image></Clip>";

// The drawing fixture collects what the renderer is given in m_Frame, instead of drawing to a
// window.
class ClipTest : public ClipDrawingTest {
 protected:
  // The smallest and largest vertex coordinates drawn since the last look, in logical units.
  misc::Rect<float> Extent() {
    // The draws are cleared after they are read, so each call measures only what was drawn since
    // the previous call. Nothing drawn gives an empty Rect, and the 1e9 starting bounds are
    // replaced by the first vertex.
    const auto vertices = m_Frame.Vertices();
    m_Frame.ClearDraws();
    if (vertices.empty()) return misc::Rect<float>();
    Vec lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    for (const auto& v : vertices) {
      lo = Vec(std::min(lo.x, v.x + 0.5f), std::min(lo.y, v.y + 0.5f));
      hi = Vec(std::max(hi.x, v.x + 0.5f), std::max(hi.y, v.y + 0.5f));
    }
    return misc::Rect<float>(lo, hi);
  }
};

// Each field is compared within 0.01, and _what names the failing step.
void ExpectRect(const misc::Rect<float>& _r, float _x, float _y, float _w, float _h, const char* _what) {
  EXPECT_NEAR(_r.X, _x, 0.01f) << _what;
  EXPECT_NEAR(_r.Y, _y, 0.01f) << _what;
  EXPECT_NEAR(_r.Width, _w, 0.01f) << _what;
  EXPECT_NEAR(_r.Height, _h, 0.01f) << _what;
}

// Loading with reset sets the view to the clip's own size (100x50) at (0, 0). Loading without
// reset keeps the placement that was set. A failed load logs the missing id and leaves the size as
// it was.
TEST_F(ClipTest, LoadingPlacesTheViewAtItsOwnSizeAndStartsPlaying) {
  m_World.Clips(std::string("<Clips>") + kRedClip + "<Clip id='other' w='10' h='20'/></Clips>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("red"), true));
  EXPECT_EQ(clip.GetSize(), Vec(100, 50));
  EXPECT_EQ(clip.GetViewSize(), Vec(100, 50));
  EXPECT_EQ(clip.GetPos(), Vec(0, 0));
  EXPECT_EQ(clip.GetId(), CClip::Id("red"));
  ASSERT_EQ(clip.GetObjects().size(), 1u);
  CClipObject* image = clip.FindObject("img");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetAnimationState(), CClipObject::AnimationStatePlaying);
  EXPECT_STREQ(image->GetType(), "image");
  EXPECT_EQ(clip.FindObject("none"), nullptr);

  clip.SetPos(Vec(5, 6));
  clip.SetSize(Vec(7, 8));
  clip.SetAngle(0.5f);
  clip.SetColor(graphics::Color(0x80FF0000u));
  ASSERT_TRUE(clip.Load(CClip::Id("other"), false));
  EXPECT_EQ(clip.GetPos(), Vec(5, 6)) << "without reset the placement stays";
  EXPECT_EQ(clip.GetSize(), Vec(7, 8));
  EXPECT_EQ(clip.GetAngle(), 0.5f);
  EXPECT_EQ(clip.GetColor().ToARGB(), 0x80FF0000u);
  EXPECT_TRUE(clip.GetObjects().empty());

  LogCapture log;
  EXPECT_FALSE(clip.Load(CClip::Id("unknown"), true));
  EXPECT_TRUE(clip.GetObjects().empty());
  EXPECT_EQ(clip.GetSize(), Vec(7, 8)) << "a failed load changes nothing else";
  EXPECT_TRUE(log.Contains("Clip 'unknown' is not declared"));
}

TEST_F(ClipTest, UpdatePlayPauseStopAndTimeReachEveryObject) {
  m_World.Clips(
      "<Clip id='two' w='100' h='100'><image id='a' i_id='red'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='100 0'/>"
      "</image><image id='b' i_id='red'><kp t='0' p='0 0' itpl='true'/><kp t='1000' p='0 100'/></image></Clip>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("two"), true));
  CClipObject& a = *clip.FindObject("a");
  CClipObject& b = *clip.FindObject("b");
  // Five 50 ms frames make 250 ms, a quarter of the way, so a is at 25 on x and b at 25 on y.
  for (int i = 0; i < 5; ++i) {
    m_Clock.Frame(50);
    clip.Update();
  }
  EXPECT_EQ(a.GetPos(), Vec(25, 0));
  EXPECT_EQ(b.GetPos(), Vec(0, 25));
  clip.SetTime(500);
  EXPECT_EQ(a.GetElapsedTime(), 500);
  EXPECT_EQ(a.GetPos(), Vec(50, 0)) << "at once, without waiting for an update";
  EXPECT_EQ(b.GetPos(), Vec(0, 50));
  clip.Pause();
  m_Clock.Frames(200, 50);
  clip.Update();
  EXPECT_EQ(b.GetPos(), Vec(0, 50));
  EXPECT_EQ(b.GetAnimationState(), CClipObject::AnimationStatePaused);
  clip.Play();
  // MoveTime on the clip reaches every object: 800 ms puts a at 80.
  clip.MoveTime(800);
  EXPECT_EQ(a.GetPos(), Vec(80, 0));
  clip.Stop();
  EXPECT_EQ(a.GetAnimationState(), CClipObject::AnimationStateStopped);
  EXPECT_EQ(b.GetElapsedTime(), 0);
}

TEST_F(ClipTest, PathsAreBuiltFirstAndHiddenObjectsOnlyWhenTheSwitchSaysSo) {
  // The follower is declared before its path, yet it is still tied to the path, because paths are
  // built first. Its k of 0.5 on the open edge (0, 0)-(100, 0) gives x 50. The hidden object has
  // no vis and is loaded only while the switch allows it.
  m_World.Clips(
      "<Clip id='c' w='100' h='100'><image id='follower' i_id='red' path='p' snap='true' vis='true'>"
      "<kp t='0' k='0.5'/></image><image id='hidden' i_id='red'><kp t='0'/></image>"
      "<path id='p' closed='0' p='0 0' py='0 0 100 0 100 100 0 100'><p a='0 0' p1='0 0' p2='0 0'/>"
      "<p a='1 0' p1='1 0' p2='1 0'/></path></Clip>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("c"), true));
  ASSERT_EQ(clip.GetObjects().size(), 2u) << "paths are no drawn objects";
  ASSERT_EQ(clip.GetPathObjects().size(), 1u);
  CClipObject* follower = clip.FindObject("follower");
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->GetPath(), clip.FindPathObject(CClip::Id("p"))) << "declared after it, found all the same";
  EXPECT_TRUE(follower->IsSnapToPath());
  clip.Update();
  EXPECT_NEAR(follower->GetPos().x, 50.f, 0.5f);
  follower->SetPos(Vec(30, 40));
  EXPECT_NEAR(follower->GetPos().x, 30.f, 0.5f);
  EXPECT_NEAR(follower->GetPos().y, 0.f, 0.01f) << "snapped onto the path";
  EXPECT_FALSE(clip.FindObject("hidden")->IsVisible());

  CClip::SetLoadInvisibleObjects(false);
  ASSERT_TRUE(clip.Load(CClip::Id("c"), true));
  // The switch is shared by all clips, so it is set back to true right after the load, before any
  // check can fail.
  CClip::SetLoadInvisibleObjects(true);
  EXPECT_EQ(clip.GetObjects().size(), 1u);
  EXPECT_EQ(clip.FindObject("hidden"), nullptr);
}

TEST_F(ClipTest, DrawsThroughTheViewWithItsPlacementFlipsColourAndBlending) {
  m_World.Clips(kRedClip);
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("red"), true));
  // Worked example: a displayed size of 200x100 over the 100x50 view gives a scale of 2. The image
  // centre is 10 units right of the view centre, so it lands at 512 + 20. Its half width of 8
  // becomes 16, so the left edge is at 516 and the width is 32.
  clip.SetPos(Vec(512, 384));
  clip.SetSize(Vec(200, 100));
  clip.Update();
  clip.Draw(&m_Frame.Renderer());
  // The view's centre (50, 25) lands on the position; the image is twice its size.
  ExpectRect(Extent(), 512 + 2 * 2, 384 - 8, 32, 16, "scaled by the displayed size");

  // Mirrored about x 512, the centre moves to 512 - 20, so the left edge is at 476.
  clip.SetFlipFlags(CClipObject::FlipHorizontal);
  clip.Draw(&m_Frame.Renderer());
  ExpectRect(Extent(), 512 - 2 * 2 - 32, 384 - 8, 32, 16, "mirrored about the position");
  clip.SetFlipFlags(0);

  // With additive blending the destination factor is One. The clip's colour times the object's
  // white (c='-1') keeps 0x80FFFFFF.
  clip.SetColor(graphics::Color(0x80FFFFFFu));
  clip.SetAdditiveBlend(true);
  clip.Draw(&m_Frame.Renderer());
  ASSERT_FALSE(m_Frame.Draws().empty());
  EXPECT_EQ(m_Frame.Draws()[0].DestBlend, u32(graphics::BlendFactorOne));
  EXPECT_EQ(m_Frame.Draws()[0].Vertices[0].diffuse, 0x80FFFFFFu) << "the clip's colour times the object's";
  EXPECT_EQ(m_Frame.Renderer().GetBlendMode(), graphics::BlendNormal) << "the renderer's state is given back";
  m_Frame.ClearDraws();

  // At 400 ms the image spans x 92..108 of the view's 0..100.
  clip.SetTime(400);
  clip.Draw(&m_Frame.Renderer());
  ExpectRect(Extent(), 512 + 2 * 42, 384 - 8, 2 * 8, 16, "cut at the view's right edge");
  clip.SetTime(900);
  clip.Draw(&m_Frame.Renderer());
  EXPECT_TRUE(m_Frame.Vertices().empty()) << "outside the view";
}

// Neither a default-constructed clip nor a view of zero width reaches the renderer with any
// vertex.
TEST_F(ClipTest, AClipOfNoViewDrawsNothing) {
  m_World.Clips(
      "<Clip id='flat' w='0' h='50'><image id='i' i_id='red' vis='true' py='0 0 8 0 8 8 0 8'><kp t='0'/>"
      "</image></Clip>");
  CClip empty;
  empty.Draw(&m_Frame.Renderer());
  CClip flat;
  ASSERT_TRUE(flat.Load(CClip::Id("flat"), true));
  flat.Update();
  flat.Draw(&m_Frame.Renderer());
  EXPECT_TRUE(m_Frame.Vertices().empty());
}

// The copy gets its own paths, objects and nested clips. Its follower is tied to the copy's path,
// so moving that path by 30 on y moves only the copy's follower. Assignment ties the paths the
// same way.
TEST_F(ClipTest, ACopyIsDeepAndItsObjectsFollowItsOwnPaths) {
  m_World.Clips(
      "<Clip id='c' w='100' h='100'><path id='p' closed='0' p='0 0' py='0 0 100 0 100 100 0 100'>"
      "<p a='0 0'/><p a='1 0'/></path><image id='i' i_id='red' path='p' snap='true'><kp t='0' k='0' itpl='true'/>"
      "<kp t='1000' k='1'/></image><clip id='inner' clip_id='leaf'><kp t='0'/></clip></Clip>"
      "<Clip id='leaf' w='10' h='10'><image id='l' i_id='red'><kp t='0'/></image></Clip>");
  CClip original;
  ASSERT_TRUE(original.Load(CClip::Id("c"), true));
  CClip copy(original);
  ASSERT_EQ(copy.GetObjects().size(), 2u);
  CClipObject* follower = copy.FindObject("i");
  EXPECT_EQ(follower->GetPath(), copy.FindPathObject(CClip::Id("p")));
  EXPECT_NE(follower->GetPath(), original.FindPathObject(CClip::Id("p")));
  // Moving the copy's path moves only the copy's follower.
  copy.FindPathObject(CClip::Id("p"))->ApplyPos(Vec(0, 30));
  copy.SetTime(500);
  original.SetTime(500);
  EXPECT_NEAR(follower->GetPos().y, 30.f, 0.01f);
  EXPECT_NEAR(original.FindObject("i")->GetPos().y, 0.f, 0.01f);
  auto* inner = static_cast<CClipViewObject*>(copy.FindObject("inner"));
  EXPECT_EQ(inner->GetClip().GetObjects().size(), 1u);
  EXPECT_NE(inner->GetClip().FindObject("l"),
            static_cast<CClipViewObject*>(original.FindObject("inner"))->GetClip().FindObject("l"));
  CClip assigned;
  assigned = copy;
  EXPECT_EQ(assigned.FindObject("i")->GetPath(), assigned.FindPathObject(CClip::Id("p")));
}

TEST_F(ClipTest, AClipInsideItselfIsCutAndNestingStopsAt32) {
  // self holds two views of itself. The chain n0 to n39 each shows the next clip, and n40 is never
  // declared.
  std::string chain = "<Clips><Clip id='self' w='10' h='10'><clip id='v' clip_id='self'><kp t='0'/></clip>"
                      "<clip id='w' clip_id='self'><kp t='0'/></clip></Clip>";
  for (int i = 0; i < 40; ++i)
    chain += "<Clip id='n" + std::to_string(i) + "' w='10' h='10'><clip id='v' clip_id='n" + std::to_string(i + 1) +
             "'><kp t='0'/></clip></Clip>";
  m_World.Clips(chain + "</Clips>");
  LogCapture log;
  CClip self;
  ASSERT_TRUE(self.Load(CClip::Id("self"), true));
  auto& view = static_cast<CClipViewObject&>(*self.FindObject("v"));
  EXPECT_TRUE(view.GetClip().GetObjects().empty()) << "the inner view is left empty";
  EXPECT_TRUE(log.Contains("Clip 'self' is not shown inside itself or deeper than 32 clips"));

  CClip deep;
  ASSERT_TRUE(deep.Load(CClip::Id("n0"), true));
  int depth = 0;
  const CClip* at = &deep;
  // The walk takes the first object of each clip as the view into the next clip and counts levels
  // until a clip is empty. The chain is longer than 32, so the empty clip comes from the depth
  // limit and not from the chain's end.
  while (!at->GetObjects().empty()) {
    at = &static_cast<const CClipViewObject&>(*at->GetObjects()[0]).GetClip();
    ++depth;
  }
  EXPECT_EQ(depth, CClip::MaxNestingDepth);
}

}  // namespace
