/*
 * Checks CImage over textures built directly on a CSurface: the rect's defaults, the source
 * rectangle, and the image's own animation timer. AnimatedTexture provides a still texture over
 * the whole 64x32 surface and a two-frame animated one, whose description starts as
 * MakeWholeSurfaceDesc and is then grown by realloc to hold two parts. The clock test steps engine
 * time with CSteppedClock and reads the image's time after each step.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/SteppedClock.h"
#include "support/TestSupport.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/Image.h"

using namespace vq;
using namespace vq::graphics;
using misc::Rect;

namespace {

// A 64x32 surface cut into two 32x32 frames of a 100 ms loop.
struct AnimatedTexture {
  CSurface surface{64, 32, 0};
  CTexture still{&surface};
  CTexture animated;
  AnimatedTexture() {
    CTexture::TextureDesc* desc = MakeWholeSurfaceDesc("anim", 32, 32);
    CTexture::TextureDesc* two = static_cast<CTexture::TextureDesc*>(
        std::realloc(desc, CTexture::TextureDesc::BlockSize(2)));
    two->parts_amount = 2;
    two->Parts()[0] = UVRect{0, 0, 0.5f, 1};
    two->Parts()[1] = UVRect{0.5f, 0, 1, 1};
    two->anim_type = 2;
    two->frame_delays[0] = two->frame_delays[1] = 100;
    two->frame_delays_count = 2;
    two->frame_map[0] = 0;
    two->frame_map[1] = 1;
    two->frame_map_count = 2;
    // Two frames of 100 ms each make the 200 ms loop.
    two->anim_time = 200;
    animated.SetSurface(&surface);
    animated.AdoptData(two);
  }
};

}  // namespace

TEST(Image, RectTakesTheTextureSizeForZeroSides) {
  AnimatedTexture t;
  CImage image(&t.still);
  image.SetRect(Rect<float>(5, 6, 0, 50));
  // The zero width takes the texture's 64, while the given height of 50 is kept.
  EXPECT_FLOAT_EQ(image.GetRect().Width, 64);
  EXPECT_FLOAT_EQ(image.GetRect().Height, 50);
  EXPECT_EQ(image.GetTextureSize(), misc::Vector<int>(64, 32));
  CImage empty;
  EXPECT_EQ(empty.GetTextureSize(), misc::Vector<int>(0, 0));
  EXPECT_EQ(empty.GetFrameCount(), 0u);
  EXPECT_FLOAT_EQ(empty.GetAnimationK(), 1.0f);
}

TEST(Image, SourceRectIsStoredRemovedOrIgnoredWhileAnimated) {
  AnimatedTexture t;
  CImage image(&t.still);
  EXPECT_EQ(image.GetSourceRect().Width, 64);  // the texture's part in surface pixels
  image.SetSourceRect(Rect<int>(1, 2, 3, 4));
  ASSERT_TRUE(image.HasSourceRect());
  EXPECT_EQ(image.GetSourceRect().Height, 4);
  CImage copy(image);
  // A negative width removes the source rectangle; the copy made before keeps its own.
  image.SetSourceRect(Rect<int>(0, 0, -1, 10));
  EXPECT_FALSE(image.HasSourceRect());
  EXPECT_TRUE(copy.HasSourceRect());
  CImage animated(&t.animated);
  animated.SetSourceRect(Rect<int>(1, 2, 3, 4));
  // An animated texture ignores a source rectangle.
  EXPECT_FALSE(animated.HasSourceRect());
}

TEST(Image, AnimatedTextureRunsOnTheImagesOwnTimer) {
  AnimatedTexture t;
  CImage image(&t.animated);
  ASSERT_TRUE(image.IsAnimated());
  EXPECT_EQ(image.GetFrameCount(), 2u);
  image.SetFrame(1);
  // Frame 1 begins after frame 0's 100 ms delay.
  EXPECT_EQ(image.GetTime(), 100);
  image.SetAnimationK(2.0f);
  EXPECT_FLOAT_EQ(image.GetAnimationK(), 2.0f);
  image.SetTexture(&t.still);
  EXPECT_FALSE(image.IsAnimated());
  EXPECT_EQ(image.GetTime(), 0);  // the timer went with the animation
  image.SetTexture(&t.animated, false);
  image.SetTime(150);
  EXPECT_EQ(image.GetTime(), 150);
}

TEST(Image, AnimationFollowsTheEngineClockSteppedByHand) {
  k47test::CSteppedClock clock;
  AnimatedTexture t;
  CImage image(&t.animated);
  clock.Frame(60);
  EXPECT_EQ(image.GetTime(), 60);
  image.SetAnimationK(2.0f);
  clock.Frames(100);
  // At k = 2 the time gains 200 over these frames: 60 + 200 = 260.
  EXPECT_EQ(image.GetTime(), 260);
  image.PauseAnimation(true);
  clock.Frames(500);
  EXPECT_EQ(image.GetTime(), 260);
  image.PauseAnimation(false);
  clock.Frame(250);  // a frame's step is capped as in the game
  // The 250 ms frame counts for only 100 at k = 2, so 260 + 200 = 460.
  EXPECT_EQ(image.GetTime(), 460);
}
