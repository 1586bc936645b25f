// Check boxes: parts laid out from the template on either side of the text, the three states
// with the mark's fade on the stepped clock, clicks and hovers through the widget manager with
// their events and sounds, and boxes without a template.
#include <functional>

#include "ControlTestSupport.h"
#include "vq/gui/CheckboxWidget.h"

namespace {

using namespace k47test;
using vq::gui::CCheckboxWidget;
using vq::gui::CCheckboxWidgetPtrT;

// The box is 20 x 20 and the mark 12 x 12. The layout test expects the mark at (20 - 12) / 2 = 4
// on each axis, which centres it.
const CTextureDeclaration g_Box(SolidTexture("check_box", 20, 20, 0xFF405060u));
const CTextureDeclaration g_Mark(SolidTexture("check_mark", 12, 12, 0xFF40E040u));
const CTextureDeclaration g_GrayBox(SolidTexture("check_box_gray", 20, 20, 0xFF606060u));
const CTextureDeclaration g_GrayMark(SolidTexture("check_mark_gray", 12, 12, 0xFF909090u));

// "fading" has grey parts, an indent of 6, a 100 ms check time and three sounds. "instant" has
// none of these and puts the text on the left.
const char* const Templates =
    "<checkbox_template id='fading' box_image='check_box' check_image='check_mark' gray_box_image='check_box_gray' "
    "  gray_check_image='check_mark_gray' font='sans12' indent='6' check_time='100' sound_on_check='click' "
    "  sound_on_check_true='pick' sound_on_check_false='step'/>"
    "<checkbox_template id='instant' box_image='check_box' check_image='check_mark' font='sans12' text_loc='left'/>";

// A missing part counts as not shown.
bool Shown(const vq::gui::CImageWidgetPtrT& _part) { return _part && !(_part->GetFlags() & CBaseWidget::FlagHidden); }

class CheckboxTest : public ControlTest {
 protected:
  // The box "box" at (100, 100) in a fresh main window.
  CCheckboxWidgetPtrT ShowBox(const char* _template, const std::string& _extra = "") {
    return ShowWidget<CCheckboxWidget>("box",
                                       "<checkbox_widget id='box' checkbox_template='" + std::string(_template) +
                                           "' text='Music' x='100' y='100' " + _extra + "/>",
                                       Templates);
  }
  // Swapping leaves the window's event list empty, so each call returns only the events since the
  // last one.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> events;
    events.swap(m_Window->Events);
    return events;
  }
  // Dereferences the mark unchecked, so it is only for boxes that have one.
  static int MarkAlpha(const CCheckboxWidget& _box) { return _box.GetCheckMark()->GetColor().Alpha; }
};

TEST_F(CheckboxTest, ALoadedBoxLaysOutItsPartsBesideTheText) {
  const CCheckboxWidgetPtrT box = ShowBox("fading");
  ASSERT_NE(box, nullptr);
  // The text width comes from the label's font and is used for every expected offset below. It
  // must be positive, or those checks prove nothing.
  const float text = box->GetLabel()->GetPreferredSize().x;
  ASSERT_GT(text, 0.0f);
  EXPECT_EQ(box->GetText(), u"Music");
  EXPECT_EQ(box->GetBox()->GetOffset(), Vector<float>(0, 0));
  // The box is 20 wide and the indent is 6, so the label starts at 26.
  EXPECT_EQ(box->GetLabel()->GetOffset(), Vector<float>(26, 0)) << "right of the box, 6 apart";
  EXPECT_EQ(box->GetLabel()->GetSize(), Vector<float>(text, 20));
  EXPECT_EQ(box->GetCheckMark()->GetOffset(), Vector<float>(4, 4)) << "centred on the box";
  EXPECT_EQ(box->GetGrayBox()->GetOffset(), Vector<float>(0, 0));
  EXPECT_EQ(box->GetGrayCheckMark()->GetOffset(), Vector<float>(4, 4));
  EXPECT_EQ(box->GetSize(), Vector<float>(text + 26, 20));
  // The preferred size counts the box and the text but not the indent: text + 20 against the
  // actual text + 26.
  EXPECT_EQ(box->GetPreferredSize(), Vector<float>(text + 20, 20)) << "without the indent";
  EXPECT_EQ(box->GetBroadcastMask(), CCheckboxWidget::OwnBroadcasts);
  // Back to front: text, box, mark, grey mark, grey box.
  std::vector<CWidget*> order;
  // Inserting each child at the front reverses the child list before it is compared.
  for (const vq::gui::WidgetPtrT& child : box->GetChildWidgets()) order.insert(order.begin(), child.get());
  EXPECT_EQ(order, std::vector<CWidget*>({box->GetLabel().get(), box->GetBox().get(), box->GetCheckMark().get(),
                                          box->GetGrayCheckMark().get(), box->GetGrayBox().get()}));
  EXPECT_FALSE(box->IsChecked());
  EXPECT_FALSE(Shown(box->GetGrayBox()));
  EXPECT_FALSE(Shown(box->GetGrayCheckMark()));

  const struct {
    int location;
    float labelX, boxX;
  } sides[] = {{2, 26, 0}, {0, 0, text + 6}, {3, 0, text + 6}, {1, 26, 0}, {-1, 26, 0}};
  for (const auto& side : sides) {
    box->SetTextLocation(side.location);
    EXPECT_EQ(box->GetLabel()->GetOffset().x, side.labelX) << side.location;
    EXPECT_EQ(box->GetBox()->GetOffset().x, side.boxX) << side.location;
    EXPECT_EQ(box->GetCheckMark()->GetOffset().x, side.boxX + 4) << side.location;
  }
  EXPECT_EQ(box->GetTextLocation(), -1) << "a location below 2 is kept even where it places nothing";

  const CCheckboxWidgetPtrT left = ShowBox("instant", "checked='true'");
  ASSERT_NE(left, nullptr);
  EXPECT_TRUE(left->IsChecked());
  EXPECT_EQ(left->GetLabel()->GetOffset(), Vector<float>(0, 0));
  // "instant" has no indent, so the box starts right at the end of the text.
  EXPECT_EQ(left->GetBox()->GetOffset(), Vector<float>(text, 0));

  // Loaded again inside the window: new parts replace the old ones, and the state is told.
  TakeEvents();
  const vq::gui::CImageWidgetPtrT oldBox = left->GetBox();
  const CXmlSettings settings("<checkbox_widget checkbox_template='fading' text='Music'/>");
  const CXmlSettings templates(std::string("<GUITemplates>") + Templates + "</GUITemplates>");
  // Loading inside a window replaces all five parts, detaches the old ones, unchecks the box and
  // sends one check_changed.
  left->Load(settings.Node(), templates.Node());
  EXPECT_EQ(TakeEvents(), std::vector<std::string>({"box check_changed"}));
  EXPECT_EQ(left->GetChildWidgets().size(), 5u);
  EXPECT_EQ(oldBox->GetParentWidget(), nullptr);
  EXPECT_FALSE(left->IsChecked());
  EXPECT_EQ(left->GetTextLocation(), static_cast<int>(CCheckboxWidget::TextLocationLeft))
      << "a template without \"text_loc\" keeps the side";
}

TEST_F(CheckboxTest, ClicksToggleAndHoversAreToldOnce) {
  const CCheckboxWidgetPtrT box = ShowBox("fading");
  ASSERT_NE(box, nullptr);
  TakeEvents();
  struct Step {
    const char* what;
    std::function<void()> act;
    bool checked;
    std::vector<std::string> events, sounds;
  };
  // Checking plays "click" then "pick", and unchecking plays "click" then "step". Clicking the
  // text toggles like clicking the box, and so does the right button. A broadcast press returns
  // false and changes nothing.
  const Step steps[] = {
      {"move over the box", [&] { Move(105, 105); }, false, {"box overed"}, {}},
      {"move over the text", [&] { Move(140, 110); }, false, {}, {}},
      {"click", [&] { Click(105, 105); }, true, {"box check_changed"}, {"click", "pick"}},
      {"click the text", [&] { Click(140, 110); }, false, {"box check_changed"}, {"click", "step"}},
      {"right button", [&] { Click(105, 105, CBaseWidget::RightButton); }, true, {"box check_changed"}, {"click", "pick"}},
      {"move away", [&] { Move(400, 400); }, true, {"box lost_over"}, {}},
      {"move further away", [&] { Move(500, 400); }, true, {}, {}},
      {"a broadcast press",
       [&] { EXPECT_FALSE(box->OnMouseDown(Vector<int>(5, 5), CBaseWidget::LeftButton, 0, true)); }, true, {}, {}},
      {"back over it", [&] { Move(101, 101); }, true, {"box overed"}, {}},
      {"told without a change", [&] { box->Check(true, true); }, true, {"box check_changed"}, {}},
      {"changed silently", [&] { box->Check(false, false); }, false, {}, {}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(box->IsChecked(), step.checked) << step.what;
    EXPECT_EQ(TakeEvents(), step.events) << step.what;
    EXPECT_EQ(m_Sounds.Take(), step.sounds) << step.what;
  }
}

TEST_F(CheckboxTest, TheMarkFadesOverTheCheckTimeAndTheUnspecifiedStateIsGrey) {
  const CCheckboxWidgetPtrT box = ShowBox("fading");
  ASSERT_NE(box, nullptr);
  Frame(20);
  struct Step {
    const char* what;
    std::function<void()> act;
    int state, alpha;
    bool greyShown;
  };
  const Step steps[] = {
      {"loaded unchecked", [] {}, 0, 0, false},
      {"checked, half way", [&] { box->Check(true, false), Frame(50); }, 1, 127, false},
      {"to the end", [&] { Frame(80); }, 1, 255, false},
      {"unchecked, 30 ms", [&] { box->Check(false, false), Frame(30); }, 0, 178, false},
      {"checked again mid-fade", [&] { box->Check(true, false), Frame(10); }, 1, 204, false},
      {"unspecified", [&] { box->SetUnspecifiedState(), Frame(20); }, 2, 0, true},
      {"a click from unspecified: opaque at once", [&] { Click(105, 105), Frame(20); }, 1, 255, false},
      {"unspecified again", [&] { box->SetUnspecifiedState(), Frame(20); }, 2, 0, true},
      {"unchecked from unspecified fades out", [&] { box->Check(false, false), Frame(40); }, 0, 153, false},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(box->GetCheckState(), step.state) << step.what;
    EXPECT_EQ(MarkAlpha(*box), step.alpha) << step.what;
    EXPECT_EQ(Shown(box->GetCheckMark()), !step.greyShown) << step.what;
    EXPECT_EQ(Shown(box->GetGrayBox()), step.greyShown) << step.what;
    EXPECT_EQ(Shown(box->GetGrayCheckMark()), step.greyShown) << step.what;
  }
}

TEST_F(CheckboxTest, WithoutACheckTimeTheMarkShowsAtOnceAndKeepsItsOpacity) {
  const CCheckboxWidgetPtrT box = ShowBox("instant");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MarkAlpha(*box), 255) << "a loaded mark is opaque";
  EXPECT_FALSE(Shown(box->GetCheckMark()));
  box->Check(true, false);
  EXPECT_TRUE(Shown(box->GetCheckMark()));
  // With no check time, the mark's own alpha is left untouched. The 100 set here is still there
  // after hiding and showing it again.
  vq::graphics::Color half = box->GetCheckMark()->GetColor();
  half.Alpha = 100;
  box->GetCheckMark()->SetColor(half);
  box->Check(false, false);
  EXPECT_FALSE(Shown(box->GetCheckMark()));
  box->Check(true, false);
  Frame(50);
  EXPECT_TRUE(Shown(box->GetCheckMark()));
  EXPECT_EQ(MarkAlpha(*box), 100);

  // A check time given later starts the fade from the transparent mark.
  box->SetCheckTime(100.9f);
  EXPECT_EQ(box->GetCheckTime(), 100);
  box->Check(false, false);
  box->Check(true, false);
  Frame(60);
  EXPECT_EQ(MarkAlpha(*box), 153);
  Frame(60);
  EXPECT_EQ(MarkAlpha(*box), 255);

  // A box made in code has the constructor's transparent mark.
  const CCheckboxWidgetPtrT made(new CCheckboxWidget(vq::graphics::CImage("check_box"),
                                                     vq::graphics::CImage("check_mark"), Sans12Font(), u"Sound", "made",
                                                     0, 0));
  made->Check(true, false);
  EXPECT_TRUE(Shown(made->GetCheckMark()));
  EXPECT_EQ(MarkAlpha(*made), 0);
  // A box built in code has no indent: its width is the 20 of the box plus the label width.
  EXPECT_EQ(made->GetSize(), Vector<float>(20 + made->GetLabel()->GetSize().x, 20));
}

TEST_F(CheckboxTest, ABoxWithoutTemplateHasPartsOfNoSizeAndStillToggles) {
  // Without a template, the parts have no size and the label has no font. The layout's indent of 9
  // does not show in the size.
  const CCheckboxWidgetPtrT box = ShowBox("none", "indent='9'");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetBox()->GetSize(), Vector<float>(0, 0));
  EXPECT_EQ(box->GetLabel()->GetFont(), nullptr);
  EXPECT_EQ(box->GetSize(), Vector<float>(box->GetLabel()->GetSize().x, 0));
  EXPECT_EQ(box->GetPreferredSize(), Vector<float>(box->GetLabel()->GetSize().x, 0));
  box->SetUnspecifiedState();
  // A direct press from the unspecified state checks the box even though none of its parts has a
  // size.
  EXPECT_TRUE(box->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false));
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>()) << "no sounds named";
  Frame(20);
}

}  // namespace
