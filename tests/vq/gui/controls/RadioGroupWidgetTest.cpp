// Radio button groups: boxes made from the captions and laid out in columns, presses taken by
// the group (at most one box checked, "change_checked", none of the boxes' own events or
// sounds), and checks by index.
#include <algorithm>
#include <functional>

#include "ControlTestSupport.h"
#include "vq/gui/RadioButtonGroupWidget.h"

namespace {

using namespace k47test;
using vq::gui::CRadioButtonGroupWidget;
using vq::gui::CRadioButtonGroupWidgetPtrT;

// The 20-pixel box height is the row pitch the layout test expects, and Middle's offset of 10 is
// half of it.
const CTextureDeclaration g_Box(SolidTexture("radio_box", 20, 20, 0xFF405060u));
const CTextureDeclaration g_Mark(SolidTexture("radio_mark", 10, 10, 0xFFE0E040u));

// The template declares three check sounds, so any sound a box made on a press would show up in
// m_Sounds.
const char* const Templates =
    "<checkbox_template id='radio' box_image='radio_box' check_image='radio_mark' font='sans12' indent='4' "
    "  sound_on_check='click' sound_on_check_true='pick' sound_on_check_false='step'/>";

// The third caption is the longest, so in the two- and three-column layouts it sets the width of
// the first column.
const char* const FiveCaptions =
    "<buttons><b caption='Easy'/><b caption='Normal'/><b caption='A hard one'/><b caption='Expert'/>"
    "<b caption='Insane'/></buttons>";

class RadioGroupTest : public ControlTest {
 protected:
  // The group "radio" at (100, 100) with the five captions.
  CRadioButtonGroupWidgetPtrT ShowGroup(const std::string& _columns) {
    // _columns is pasted into the tag as raw attribute text, such as "columns_count='2'", or left
    // empty to use the default.
    return ShowWidget<CRadioButtonGroupWidget>("radio",
                                               "<radio_group_widget id='radio' checkbox_template='radio' x='100' "
                                               "y='100' " + _columns + ">" + FiveCaptions + "</radio_group_widget>",
                                               Templates);
  }
  // The window point at the middle of box _index.
  Vector<int> Middle(const CRadioButtonGroupWidget& _group, int _index) const {
    // Adds half the 20-pixel box to the group's and the box's offsets. For example, box 0 at (0,
    // 0) in the group at (100, 100) gives the window point (110, 110).
    const CWidget& box = *_group.GetButtons()[static_cast<std::size_t>(_index)];
    return Vector<int>(static_cast<int>(_group.GetOffset().x + box.GetOffset().x + 10),
                       static_cast<int>(_group.GetOffset().y + box.GetOffset().y + 10));
  }
};

TEST_F(RadioGroupTest, BoxesFillColumnsTopDownEachRightOfTheWidestBeforeIt) {
  // Rows per column are the five boxes divided by the count, rounded up: 2 columns give 3 + 2 and
  // 3 columns give 2 + 2 + 1. A missing, zero or negative count falls back to 1, and a count of 9
  // is kept as given, with one box per column.
  const struct {
    const char* columns;
    vq::u32 count;
    // The column of each box.
    std::vector<int> column;
  } cases[] = {
      {"columns_count='2'", 2, {0, 0, 0, 1, 1}}, {"", 1, {0, 0, 0, 0, 0}},
      {"columns_count='0'", 1, {0, 0, 0, 0, 0}}, {"columns_count='-3'", 1, {0, 0, 0, 0, 0}},
      {"columns_count='3'", 3, {0, 0, 1, 1, 2}}, {"columns_count='9'", 9, {0, 1, 2, 3, 4}},
  };
  for (const auto& c : cases) {
    const CRadioButtonGroupWidgetPtrT group = ShowGroup(c.columns);
    ASSERT_NE(group, nullptr) << c.columns;
    ASSERT_EQ(group->GetButtons().size(), 5u) << c.columns;
    EXPECT_EQ(group->GetColumnsCount(), c.count) << c.columns;
    // These values rebuild the expected layout box by box and track the bounding box the group's
    // size must match.
    float columnX = 0, widest = 0, y = 0, right = 0, bottom = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      const auto& box = group->GetButtons()[i];
      // A new column starts 10 to the right of the previous column's widest box and begins again
      // at the top. With 2 columns, box 3 sits at the width of "A hard one" plus 10.
      if (i > 0 && c.column[i] != c.column[i - 1]) columnX += widest + 10, widest = 0, y = 0;
      EXPECT_EQ(box->GetOffset(), Vector<float>(columnX, y)) << c.columns << " box " << i;
      EXPECT_EQ(box->GetSize().y, 20.0f);
      widest = std::max(widest, box->GetSize().x);
      right = std::max(right, columnX + box->GetSize().x);
      y += 20;
      bottom = std::max(bottom, y);
    }
    EXPECT_EQ(group->GetSize(), Vector<float>(right, bottom)) << c.columns;
    EXPECT_EQ(group->GetPreferredSize(), Vector<float>(right, bottom)) << c.columns;
    // No box is checked after loading.
    EXPECT_EQ(group->GetChecked(), -1) << c.columns;
  }
  const CRadioButtonGroupWidgetPtrT group = ShowGroup("columns_count='2'");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetButtons()[2]->GetText(), u"A hard one");
  // The group's boxes report a check time of 5 even though the template sets none.
  EXPECT_EQ(group->GetButtons()[0]->GetCheckTime(), 5);
  EXPECT_GT(group->GetButtons()[2]->GetSize().x, group->GetButtons()[0]->GetSize().x) << "the widest sets the gap";
}

TEST_F(RadioGroupTest, TheGroupTakesEveryPressAndKeepsOneBoxChecked) {
  const CRadioButtonGroupWidgetPtrT group = ShowGroup("columns_count='2'");
  ASSERT_NE(group, nullptr);
  // Clearing what loading left behind means that each step counts only its own events and sounds.
  m_Window->Events.clear();
  m_Sounds.Take();
  // Calls the group directly in its own coordinates, the window point less the group's position at
  // (100, 100), so the returned handled flag can be seen.
  const auto press = [&](int _index) {
    const Vector<int> p = Middle(*group, _index);
    return group->OnMouseDown(Vector<int>(p.x - 100, p.y - 100), CBaseWidget::LeftButton, 0, false);
  };
  const struct {
    const char* what;
    std::function<bool()> act;
    bool handled;
    int checked;
    int changes;
  } steps[] = {
      {"click the second box", [&] { Click(Middle(*group, 1).x, Middle(*group, 1).y); return true; }, true, 1, 1},
      {"press it again", [&] { return press(1); }, false, 1, 0},
      {"press the fourth, in the second column", [&] { return press(3); }, true, 3, 1},
      {"press with the right button", [&] {
         const Vector<int> p = Middle(*group, 4);
         // The right button checks a box just as the left one does.
         return group->OnMouseDown(Vector<int>(p.x - 100, p.y - 100), CBaseWidget::RightButton, 0, true);
       }, true, 4, 1},
      {"press below every box", [&] { return group->OnMouseDown(Vector<int>(5, 200), CBaseWidget::LeftButton, 0, false); },
       false, 4, 0},
      {"check the third", [&] { group->Check(2); return true; }, true, 2, 1},
      {"check past the last", [&] { group->Check(5); return true; }, true, -1, 0},
      {"check the first", [&] { group->Check(0); return true; }, true, 0, 1},
      {"check -1", [&] { group->Check(-1); return true; }, true, -1, 0},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(step.act(), step.handled) << step.what;
    EXPECT_EQ(group->GetChecked(), step.checked) << step.what;
    // Exactly one box is checked after every step except where the expected index is -1, when none
    // is.
    int checkedBoxes = 0;
    for (const auto& box : group->GetButtons()) checkedBoxes += box->IsChecked();
    EXPECT_EQ(checkedBoxes, step.checked < 0 ? 0 : 1) << step.what;
    EXPECT_EQ(m_Window->Events, std::vector<std::string>(static_cast<std::size_t>(step.changes), "radio change_checked"))
        << step.what << ": the boxes' own events stop at the group";
    m_Window->Events.clear();
    EXPECT_EQ(m_Sounds.Take(), std::vector<std::string>()) << step.what << ": the boxes never hear the press";
  }
}

TEST_F(RadioGroupTest, TheCheckedBoxShowsItsMarkThoughTheTemplateHasNoCheckTime) {
  const CRadioButtonGroupWidgetPtrT group = ShowGroup("");
  ASSERT_NE(group, nullptr);
  group->Check(1);
  // The mark's alpha is read only after Frame(20) has run.
  Frame(20);
  const auto alpha = [&](int _index) {
    return group->GetButtons()[static_cast<std::size_t>(_index)]->GetCheckMark()->GetColor().Alpha;
  };
  // The checked box's mark is fully opaque, and the mark of the box that lost the check turns
  // fully transparent.
  EXPECT_EQ(alpha(1), 255);
  group->Check(2);
  Frame(20);
  EXPECT_EQ(alpha(1), 0);
  EXPECT_EQ(alpha(2), 255);
}

TEST_F(RadioGroupTest, AGroupWithoutButtonsIsEmpty) {
  const CRadioButtonGroupWidgetPtrT group = ShowWidget<CRadioButtonGroupWidget>(
      "radio", "<radio_group_widget id='radio' checkbox_template='radio' x='10' y='10'/>", Templates);
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->GetButtons().empty());
  EXPECT_EQ(group->GetSize(), Vector<float>(0, 0));
  EXPECT_EQ(group->GetChecked(), -1);
  // Checking on a group with no boxes sends no event.
  group->Check(0);
  EXPECT_TRUE(m_Window->Events.empty());
  EXPECT_FALSE(group->OnMouseDown(Vector<int>(0, 0), CBaseWidget::LeftButton, 0, false));
}

}  // namespace
