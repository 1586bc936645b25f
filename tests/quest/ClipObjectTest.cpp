// Clip objects: a clip of the clip table placed like an image, moved silently to the end of
// its one-shot animations, muted while hidden, and hit by its outline or by its images' pixels
// (nested clips included); their attributes in the quest file.
#include <cmath>

#include "QuestTestSupport.h"
#include "quest/ClipObject.h"
#include "quest/SceneGroup.h"
#include "support/SteppedClock.h"
#include "vq/core/AudioManager.h"
#include "vq/sound/DeclaredSounds.h"
#include "vq/sound/OggFixture.h"

namespace k47test {
namespace {

using qe::CBaseSceneObject;
using qe::CClipObject;
using vq::misc::Vector;

// The quest textures and clips, the clock, and the audio manager on OpenAL Soft's null device
// when a test asks for it.
class ClipObjectTest : public QuestTest {
 protected:
  // This SetUp does no more than step the clock 20 frames before each test.
  void SetUp() override { m_Clock.Frames(20); }
  // Only a test that called Audio started the audio manager, and only then is it destroyed.
  void TearDown() override {
    if (m_Audio) vq::core::CAudioManager::DestroyInstance();
  }
  // Writes a 2-second 22050 Hz tone into the clips folder and declares it as the sound "hum" with
  // repeat -1, then starts the audio manager with that declaration.
  vq::core::CAudioManager* Audio() {
    ToneParams tone;
    tone.seconds = 2.0;
    tone.rate = 22050;
    m_Clips.Folder().Put("sounds/tone.ogg", MakeTone(tone));
    m_Audio = StartAudioWithSounds(
        m_Clips.Folder(), "<?xml version=\"1.0\"?><sounds><sound id='hum' file='sounds/tone.ogg' repeat='-1'/></sounds>");
    return m_Audio;
  }
  // Pos is the object's centre and size its full extent. The default (300, 300) and (200, 100)
  // span x 200..400 and y 250..350.
  static boost::intrusive_ptr<CClipObject> Clip(const char* _id, Vector<float> _pos = {300, 300},
                                                Vector<float> _size = {200, 100}) {
    boost::intrusive_ptr<CClipObject> clip(new CClipObject());
    clip->SetClipId(_id);
    clip->SetPos(_pos);
    clip->SetSize(_size);
    return clip;
  }

  CQuestClips m_Clips;
  CSteppedClock m_Clock;
  vq::core::CAudioManager* m_Audio = nullptr;
};

TEST_F(ClipObjectTest, AssigningAClipMovesItToTheEndOfItsOneShotAnimations) {
  auto lamp = Clip("lamp");
  // Assigning the clip moves it to the end of its one-shot animations, 1200 here, with "flash"
  // already at its final (20, 10). The looping clip keeps -1 and stays where it started.
  EXPECT_FLOAT_EQ(lamp->GetClipTime(), 1200.0f);
  EXPECT_EQ(lamp->GetTextureSize(), Vector<float>(100, 50));
  const auto* flash = lamp->GetClip().FindObject("flash");
  ASSERT_NE(flash, nullptr);
  EXPECT_EQ(flash->GetPos(), Vector<float>(20, 10));

  auto loops = Clip("loops");
  EXPECT_FLOAT_EQ(loops->GetClipTime(), -1.0f);
  EXPECT_EQ(loops->GetClip().FindObject("a")->GetPos(), Vector<float>(5, 5)) << "not moved";

  LogCapture log;
  // An unknown clip id leaves the time at -1 and the size at zero. The object then draws nothing
  // and is never hit, even with UseAlpha set.
  auto missing = Clip("no_such_clip");
  EXPECT_FLOAT_EQ(missing->GetClipTime(), -1.0f);
  EXPECT_EQ(missing->GetTextureSize(), Vector<float>(0, 0));
  missing->DrawGame(&m_Renderer);
  EXPECT_TRUE(m_Frame.Draws().empty());
  missing->UseAlpha(true);
  EXPECT_FALSE(missing->IsContains({300, 300}));
}

TEST_F(ClipObjectTest, WithUseAlphaAClickHitsOnlyTheClipsVisiblePixels) {
  // The probe texture fills "lamp": (300, 300) maps to its pixel (50, 25), (210, 260) to (5, 5).
  const struct {
    const char* clip;
    bool useAlpha;
    Vector<float> point;
    bool hit;
  } cases[] = {
      {"lamp", false, {302, 300}, true},   // the outline alone
      {"lamp", true, {302, 300}, false},   // a transparent pixel
      {"lamp", true, {300, 300}, true},    // alpha 1
      {"lamp", true, {210, 260}, true},
      {"lamp", true, {401, 300}, false},   // outside the outline
      {"framed", true, {300, 300}, true},  // through the nested clip
      {"framed", true, {302, 300}, false},
      {"hidden", true, {302, 300}, false},  // the covering image is not visible
  };
  // A fresh object per case, so one case's UseAlpha does not carry over.
  for (const auto& c : cases) {
    auto clip = Clip(c.clip);
    clip->UseAlpha(c.useAlpha);
    EXPECT_EQ(clip->IsContains(c.point), c.hit) << c.clip << (c.useAlpha ? " alpha " : " ") << c.point.x << ", "
                                                << c.point.y;
  }
  // A turned object: (5, 5) of the probe under a quarter turn.
  auto turned = Clip("lamp");
  // A quarter turn. (339, 211) is the offset (39, -89), which the turn takes back to about (-89,
  // -39): pixel (50 - 44.5, 25 - 19.5), that is (5, 5), the opaque pixel found above.
  turned->SetAngle(1.5707964f);
  turned->UseAlpha(true);
  EXPECT_TRUE(turned->IsContains({339, 211}));
  // An object too thin for a pixel test is never hit that way.
  auto thin = Clip("lamp", {300, 300}, {0.05f, 100});
  thin->UseAlpha(true);
  EXPECT_FALSE(thin->IsContains({300, 300}));
}

TEST_F(ClipObjectTest, HidingMutesTheClipUnlessTheScriptsSilencedIt) {
  vq::core::CAudioManager* audio = Audio();
  auto clip = Clip("hum", {50, 50}, {40, 40});
  // Stepped far enough that the clip's sound has started and has id 1 in the manager, and its
  // volume is taken as full.
  m_Clock.Frames(60);
  clip->Update();
  ASSERT_TRUE(audio->IsSound(1u)) << "the sound at 50 ms started";
  const float full = audio->GetVolume(1u);
  ASSERT_GT(full, 0.0f);
  qe::CSceneGroup group;
  // The group is the clip's parent, so hiding the group counts as hiding the clip.
  clip->SetParentGroup(&group);
  const struct {
    const char* name;
    bool hidden, groupHidden, disabled;
    bool muted;
  } steps[] = {
      {"hidden", true, false, false, true},
      {"shown", false, false, false, false},
      {"group hidden", false, true, false, true},
      {"disabled, shown", false, false, true, true},
      {"enabled", false, false, false, false},
  };
  for (const auto& s : steps) {
    // Each step sets all three conditions, so any one of them alone decides whether the sound is
    // muted, and clearing them restores the full volume.
    clip->SetObjectFlags(s.hidden ? int(CBaseSceneObject::ObjectFlagHidden) : 0);
    group.SetObjectFlags(s.groupHidden ? int(CBaseSceneObject::ObjectFlagHidden) : 0);
    clip->DisableSounds(s.disabled);
    clip->Update();
    EXPECT_EQ(audio->GetVolume(1u), s.muted ? 0.0f : full) << s.name;
  }
}

TEST_F(ClipObjectTest, DrawsTheClipStretchedToTheObjectsSize) {
  auto clip = Clip("lamp", {300, 300}, {200, 100});
  // The 100 x 50 clip is drawn stretched over the object's full 200 x 100, centred on (300, 300).
  clip->DrawGame(&m_Renderer);
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (const auto& v : m_Frame.Vertices()) {
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
  EXPECT_NEAR(left, 200, 0.51);
  EXPECT_NEAR(right, 400, 0.51);
  EXPECT_NEAR(top, 250, 0.51);
  EXPECT_NEAR(bottom, 350, 0.51);
}

TEST_F(ClipObjectTest, SavesAndLoadsItsClipAndUseAlpha) {
  auto clip = Clip("lamp", {300, 300}, {200, 100});
  clip->UseAlpha(true);
  clip->SetColor(vq::graphics::Color(0x80FFFFFFu));
  const std::string xml = Written([&](vq::misc::CXmlElement& _root) { clip->Save(_root, false); });
  // Clip objects write the image attributes and then clip_id and use_alpha, in this order.
  EXPECT_EQ(AttributeNames(xml, "object"),
            (std::vector<std::string>{"object_flags", "id", "hint", "editor_flags", "s1", "s2", "s3", "s4", "sound",
                                      "offset", "angle", "size", "type", "color", "clip_id", "use_alpha"}));
  // 0x80FFFFFF is written as a signed 32-bit value: 2164260863 - 4294967296 = -2130706433.
  EXPECT_NE(xml.find("type=\"clip\" color=\"-2130706433\" clip_id=\"lamp\" use_alpha=\"true\""), std::string::npos)
      << xml;
  CParsedXml parsed(xml);
  CClipObject loaded;
  loaded.Load(parsed.Element()->GetFirstChildRef(), false);
  EXPECT_STREQ(loaded.GetClipId().c_str(), "lamp");
  EXPECT_TRUE(loaded.IsUsingAlpha());
  // Loading the clip id moves the clip to the end of its one-shot animations again, and saving the
  // loaded object gives the same text.
  EXPECT_FLOAT_EQ(loaded.GetClipTime(), 1200.0f);
  EXPECT_EQ(Written([&](vq::misc::CXmlElement& _root) { loaded.Save(_root, false); }), xml);
  // A state save keeps only the flags, id, hint, type and color.
  EXPECT_EQ(AttributeNames(Written([&](vq::misc::CXmlElement& _root) { loaded.Save(_root, true); }), "object"),
            (std::vector<std::string>{"object_flags", "id", "hint", "type", "color"}));

  // Only the exact text "true" turns use_alpha on. "TRUE", "1" and an empty value all leave it
  // off.
  for (const char* value : {"TRUE", "1", ""}) {
    CParsedXml other(std::string("<object type='clip' clip_id='loops' use_alpha='") + value + "'/>");
    loaded.Load(other.Element(), false);
    EXPECT_FALSE(loaded.IsUsingAlpha()) << value;
  }
  boost::intrusive_ptr<CBaseSceneObject> copy(clip->Clone());
  auto* cloned = static_cast<CClipObject*>(copy.get());
  EXPECT_STREQ(cloned->GetClipId().c_str(), "lamp");
  EXPECT_TRUE(cloned->IsUsingAlpha());
  // The clone carries the clip id and UseAlpha, but its clip's first object is a different object
  // from the original's.
  EXPECT_NE(&cloned->GetClip().GetObjects()[0], &clip->GetClip().GetObjects()[0]);
}

}  // namespace
}  // namespace k47test
