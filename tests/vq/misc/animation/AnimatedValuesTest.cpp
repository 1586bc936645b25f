// What scripts read from animated clip objects, bit for bit: each case plays one clip for
// frames of uneven length (and moves the time by hand) and folds the bits of every value an
// object shows into one digest per case. The digests were taken before the animation's fast
// paths existed, so any change in rounding, order of operations or change checks shows here.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "ClipFixtures.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipObject.h"

namespace {

using namespace k47test;
using namespace vq;
using vq::misc::anim::CClip;
using vq::misc::anim::CClipObject;

// FNV-1a over the bytes of each value.
class Digest {
 public:
  template <class T>
  void Add(const T& _value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &_value, sizeof(T));
    for (unsigned char b : bytes) m_Hash = (m_Hash ^ b) * 0x100000001B3ull;
  }
  u64 Value() const { return m_Hash; }

 private:
  u64 m_Hash = 0xCBF29CE484222325ull;
};

void AddObject(Digest& _digest, const CClipObject& _object) {
  _digest.Add(_object.GetPos());
  _digest.Add(_object.GetPoly());
  _digest.Add(_object.GetAngle());
  _digest.Add(_object.GetColor());
  _digest.Add(_object.GetFlipFlags());
  _digest.Add(_object.GetCustomFlags());
  _digest.Add(_object.GetTime());
}

struct ValuesCase {
  const char* name;
  std::string objects;  // the clip's elements
  u64 digest;
};

void PrintTo(const ValuesCase& _case, std::ostream* _out) { *_out << _case.name; }

// Key points whose every value moves: position, contour (by more and by less than the change
// checks' tolerance), angle, colour (channels up and down), flips.
std::string MovingKeyPoints() {
  return "<kp t='0' p='0 0' py='-8 -4 8 -4 8 4 -8 4' a='0' c='-1' itpl='true'/>"
         "<kp t='70' p='33.3 -7.25' py='-8.0004 -4 8 -4 8 4 -8 4.0002' a='0.0005' c='-2130706433' fl='1' "
         "itpl='true'/>"
         "<kp t='170' p='-12.5 91.75' py='-11 -3 9.5 -6 7 5.25 -9 3' a='1.2' c='16777215' fl='2' itpl='true'/>"
         "<kp t='230' p='64 64' py='-1 -1 1 -1 1 1 -1 1' a='-0.7' c='-16711936' fl='3' itpl='true'/>"
         "<kp t='400' p='5 -5' py='-20 -10 20 -10 20 10 -20 10' a='3.14159' c='-1' itpl='true'/>";
}

std::string Image(const char* _id, const std::string& _attributes, const std::string& _keyPoints) {
  return std::string("<image id='") + _id + "' i_id='red' vis='true' " + _attributes + ">" + _keyPoints + "</image>";
}

const std::vector<ValuesCase>& Cases() {
  static const std::vector<ValuesCase> cases = {
      {"once", Image("o", "", MovingKeyPoints()), 0x74a36b994c5b044bull},
      {"loop", Image("o", "at='1'", MovingKeyPoints()), 0xc5f42d6bdaa72795ull},
      {"ping-pong", Image("o", "at='2'", MovingKeyPoints()), 0x51d623cec4099f76ull},
      {"loop backward", Image("o", "at='1' ad='1'", MovingKeyPoints()), 0x71ed42ba2034b2f7ull},
      {"ping-pong backward", Image("o", "at='2' ad='1'", MovingKeyPoints()), 0x19440bae57d8c908ull},
      {"held between key points",
       Image("o", "at='1'",
             "<kp t='0' p='1 2' a='0.5' c='-1'/><kp t='90' p='9 8' a='0.25' c='2130706432' fl='1' itpl='true'/>"
             "<kp t='150' p='3 3' a='0' c='-1'/>"),
       0x534e0674d3c59047ull},
      {"following a closed path",
       "<path id='ring' closed='1' p='0 0' py='0 0 100 0 100 100 0 100'><p a='0 0' p1='0.2 0' p2='0 0.2'/>"
       "<p a='1 0' p1='1 0.2' p2='0.8 0'/><p a='1 1' p1='0.8 1' p2='1 0.8'/><p a='0 1' p1='0 0.8' p2='0.2 1'/>"
       "</path>" +
           Image("o", "at='1' path='ring' snap='true'",
                 "<kp t='0' k='0.9' a='0.1' itpl='true'/><kp t='130' k='0.15' a='0.2' itpl='true'/>"
                 "<kp t='260' k='0.9' a='0.3'/>"),
       0xfd300f1cf34e8a7ull},
      {"several objects of one clip",
       Image("a", "at='1'", MovingKeyPoints()) + Image("b", "at='2' ad='1'", MovingKeyPoints()) +
           "<text id='t' ft='sans' tx='A' bnd='0 0 40 10' at='1'><kp t='0' p='1 1' itpl='true'/>"
           "<kp t='110' p='50 20' a='0.4' itpl='true'/><kp t='200' p='-3 7'/></text>",
       0xfcd7407d49d633f2ull},
      // A later key point before an earlier one: the walk's time runs past the period's end.
      {"key points out of time order",
       Image("o", "at='1'",
             "<kp t='0' p='0 0' a='0' itpl='true'/><kp t='50' p='10 5' a='0.5' itpl='true'/>"
             "<kp t='500' p='-20 40' a='1' itpl='true'/><kp t='100' p='7 7' a='0.25' itpl='true'/>"),
       0xf3419f5559ca7811ull},
  };
  return cases;
}

class AnimatedValuesTest : public ::testing::TestWithParam<ValuesCase> {
 protected:
  ClipWorld m_World;
  CSteppedClock m_Clock;
};

TEST_P(AnimatedValuesTest, ShowTheSameBitsAsBefore) {
  const ValuesCase& c = GetParam();
  m_Clock.Frames(20);
  m_World.Clips("<Clips><Clip id='c' w='100' h='100'>" + c.objects + "</Clip></Clips>");
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("c"), true));
  ASSERT_FALSE(clip.GetObjects().empty());
  Digest digest;
  // Frame lengths that land on, just before and just after key points, and pass several at once.
  const double frames[] = {1, 16, 17, 20, 33, 3, 70, 9, 100, 41, 2, 59};
  for (int round = 0; round < 12; ++round) {
    for (double ms : frames) {
      m_Clock.Frame(ms + round);
      clip.Update();
      for (const auto& object : clip.GetObjects()) AddObject(digest, *object);
    }
    // Time moved by hand, forward and back, between the rounds of frames.
    if (round == 4) clip.MoveTime(clip.GetObjects().front()->GetElapsedTime() + 777);
    if (round == 7) clip.SetTime(111);
    if (round == 9) {
      clip.Pause();
      m_Clock.Frame(40);
      clip.Update();
      clip.Play();
    }
    for (const auto& object : clip.GetObjects()) AddObject(digest, *object);
  }
  EXPECT_EQ(digest.Value(), c.digest) << std::hex << "0x" << digest.Value();
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimatedValuesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ValuesCase>& _info) {
                           return "Case" + std::to_string(_info.index);
                         });

// A frame between two key points reuses the way the last frame measured: a key point changed
// by a script in between shows at the next frame as the whole walk would show it.
TEST(ChangedKeyPoints, ShowAtTheNextFrame) {
  // A share _done / _length of the way from _a to _b, as the animation works it out.
  const auto along = [](float _a, float _b, int _done, int _length) {
    return _a + (_b - _a) * (float(_done) / float(_length));
  };
  struct Change {
    const char* name;
    int time;  // the key point changed
    int newTime;
    bool interpolate;
    float x;  // at 40 ms
  };
  const Change changes[] = {
      {"none", 100, 100, true, along(0, 100, 40, 100)},
      {"the way's start no longer interpolates", 0, 0, false, along(0, 100, 30, 100)},
      {"the next key point moved later", 100, 150, true, along(0, 100, 40, 150)},
      {"the next key point moved before the clock", 100, 35, true, along(100, 0, 5, 165)},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ClipWorld world;
    CSteppedClock clock;
    clock.Frames(20);
    world.Clips("<Clips><Clip id='c' w='100' h='100'><image id='o' i_id='red' vis='true'>"
                "<kp t='0' p='0 0' itpl='true'/><kp t='100' p='100 0' itpl='true'/><kp t='200' p='0 0'/>"
                "</image></Clip></Clips>");
    CClip clip;
    ASSERT_TRUE(clip.Load(CClip::Id("c"), true));
    CClipObject& object = *clip.GetObjects().front();
    // The object's own copy of its key points is made before the way is measured.
    ASSERT_NE(object.FindKeyPointForWrite(0), nullptr);
    clock.Frame(30);
    clip.Update();
    ASSERT_EQ(object.GetElapsedTime(), 30);
    ASSERT_EQ(object.GetPos().x, along(0, 100, 30, 100));
    misc::anim::KeyPoint* point = object.FindKeyPointForWrite(change.time);
    ASSERT_NE(point, nullptr);
    point->time = change.newTime;
    point->interpolate = change.interpolate;
    clock.Frame(10);
    clip.Update();
    EXPECT_EQ(object.GetPos().x, change.x);
  }
}

}  // namespace
