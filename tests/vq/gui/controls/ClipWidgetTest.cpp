// Clip widgets: a clip declared in the working folder's clips file, loaded at its view size,
// stepped with the widget tree, drawn centred at the widget's size, and played again from its
// start whenever the widget is attached to a parent; unknown and missing clip ids.
#include "ControlTestSupport.h"
#include "vq/gui/ClipWidget.h"
#include "vq/misc/animation/ClipsLoader.h"

namespace {

using namespace k47test;
using vq::gui::CClipWidget;
using vq::gui::CClipWidgetPtrT;

const CTextureDeclaration g_Red(SolidTexture("clip_red", 16, 8, 0xFFFF0000u));

// A 16x8 red image at (60, 25) of a 100x50 view, moving 100 units right in a second.
const char* const Clips =
    "<?xml version='1.0' encoding='UTF-8'?><Clips><Clip id='walk' x='0' y='0' w='100' h='50'>"
    "<image id='img' i_id='clip_red' p='60 25' py='-8 -4 8 -4 8 4 -8 4' vis='true'>"
    "<kp t='0' p='60 25' py='-8 -4 8 -4 8 4 -8 4' c='-1' itpl='true'/>"
    "<kp t='1000' p='160 25' py='-8 -4 8 -4 8 4 -8 4' c='-1'/></image></Clip></Clips>";

class ClipWidgetTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    WriteFile(m_Folder.Path() + "/properties/clips.xml", Clips);
    ASSERT_TRUE(vq::misc::anim::CClipsLoader::Instance()->Load());
  }
  void TearDown() override {
    ControlTest::TearDown();
    vq::misc::anim::CClipsLoader::Instance()->Release();
  }
  // The bounds of what the widget draws, alone.
  std::vector<vq::misc::Rect<float>> Drawn(const CClipWidget& _clip) {
    m_Renderer.ClearDraws();
    _clip.Draw(&m_Renderer.Renderer());
    std::vector<vq::misc::Rect<float>> bounds;
    for (const RecordedDraw& draw : m_Renderer.Draws()) bounds.push_back(DrawBounds(draw));
    return bounds;
  }
  static vq::misc::anim::CClipObject& Image(CClipWidget& _clip) { return *_clip.GetClip().FindObject("img"); }
};

TEST_F(ClipWidgetTest, TheClipIsShownCentredAtTheWidgetsSize) {
  const CClipWidgetPtrT clip = ShowWidget<CClipWidget>(
      "clip", "<clip_widget id='clip' clip='walk' x='200' y='100'><label_widget text='hidden'/></clip_widget>", "");
  ASSERT_NE(clip, nullptr);
  ASSERT_EQ(clip->GetClip().GetObjects().size(), 1u);
  EXPECT_EQ(clip->GetSize(), Vector<float>(100, 50));
  EXPECT_EQ(clip->GetPreferredSize(), Vector<float>(100, 50));
  EXPECT_EQ(Drawn(*clip), std::vector<vq::misc::Rect<float>>({{252, 121, 16, 8}})) << "children are not drawn";
  clip->SetSize(200, 100);
  EXPECT_EQ(clip->GetClip().GetSize(), Vector<float>(200, 100));
  EXPECT_EQ(Drawn(*clip), std::vector<vq::misc::Rect<float>>({{304, 142, 32, 16}}));
}

TEST_F(ClipWidgetTest, EveryAttachmentPlaysTheClipFromItsStart) {
  const CClipWidgetPtrT clip =
      ShowWidget<CClipWidget>("clip", "<clip_widget id='clip' clip='walk' x='200' y='100'/>", "");
  ASSERT_NE(clip, nullptr);
  Frame(100);
  Frame(100);
  EXPECT_EQ(Image(*clip).GetPos(), Vector<float>(80, 25)) << "stepped with the widget tree";
  m_Window->RemoveWidget(clip);
  Frame(100);
  ASSERT_EQ(clip->GetParentWidget(), nullptr);
  EXPECT_EQ(Image(*clip).GetPos(), Vector<float>(80, 25)) << "a detached widget is not stepped";
  const vq::gui::WidgetPtrT other(new CWidget("other"));
  clip->RemFlags(CBaseWidget::FlagDead);  // a removed widget keeps the mark until it is cleared
  other->AddWidget(clip);
  EXPECT_EQ(Image(*clip).GetElapsedTime(), 0);
  EXPECT_EQ(Image(*clip).GetAnimationState(), vq::misc::anim::CClipObject::AnimationStatePlaying);
  other->Update();
  EXPECT_EQ(Image(*clip).GetPos(), Vector<float>(60, 25));
}

TEST_F(ClipWidgetTest, AnUnknownOrMissingClipLeavesTheClipEmpty) {
  LogCapture log;
  m_Window = Show("<clip_widget id='lost' clip='nope'/><clip_widget id='bare'/>");
  for (const char* id : {"lost", "bare"}) {
    const CClipWidgetPtrT clip = Find<CClipWidget>(m_Window, id);
    ASSERT_NE(clip, nullptr) << id;
    EXPECT_TRUE(clip->GetClip().GetObjects().empty()) << id;
    EXPECT_EQ(clip->GetSize(), Vector<float>(0, 0)) << id;
    EXPECT_TRUE(Drawn(*clip).empty()) << id;
  }
  Frame(20);
  EXPECT_TRUE(log.Contains("Clip 'nope' is not declared"));
}

}  // namespace
