// Layout boxes read from settings: flexible shares, packing and alignment along and across
// the axis, nested boxes and spacers, insets, absolute children and preferred sizes.
#include <gtest/gtest.h>

#include "WidgetTestSupport.h"
#include "support/TestSupport.h"
#include "vq/gui/LayoutBox.h"

namespace {

using namespace k47test;
using vq::gui::CBaseWindow;
using CLayoutBox = CBaseWidget::CLayoutBox;

class LayoutBoxTest : public ::testing::Test {
 protected:
  // Loaded settings can only make probe_widget elements once this type is registered.
  void SetUp() override { RegisterProbeType(); }

  // Loads the window from the XML and lays it out by resizing it to its loaded size.
  void Load(const std::string& _xml) {
    CXmlSettings gui(_xml);
    m_Window.Load(gui.Node(), CXmlSettings("<GUITemplates/>").Node());
    // Load does not lay the window out by itself; UpdateLayout applies the loaded sizes to the
    // children.
    m_Window.UpdateLayout();
  }
  // Casts without checking, so the id must name a loaded probe widget.
  CProbeWidget& W(const char* _id) { return static_cast<CProbeWidget&>(*m_Window.GetWidget(_id)); }
  Vector<float> Offset(const char* _id) { return W(_id).GetOffset(); }
  Vector<float> Size(const char* _id) { return W(_id).GetSize(); }

  CBaseWindow m_Window;
};

TEST_F(LayoutBoxTest, FlexibleChildrenShareWhatTheFixedOnesLeave) {
  Load("<w width='300' height='50'>"
       "  <probe_widget id='fixed' width='100' height='20'/>"
       "  <probe_widget id='one' flex='1'/>"
       "  <probe_widget id='three' flex='3'/>"
       "</w>");
  EXPECT_EQ(Size("fixed"), Vector<float>(100, 50)) << "stretched across the axis";
  EXPECT_EQ(Size("one"), Vector<float>(50, 50));
  // Fixed 100 of 300 leaves 200, shared 1:3 as 50 and 150; across the axis, each child is
  // stretched to the full 50.
  EXPECT_EQ(Size("three"), Vector<float>(150, 50));
  EXPECT_EQ(Offset("fixed").x, 0);
  EXPECT_EQ(Offset("one").x, 100);
  EXPECT_EQ(Offset("three").x, 150);

  m_Window.SetSize(500, 50);
  // At 500 wide, 400 is left, split into 100 and 300, so "three" starts at 100 + 100 = 200.
  EXPECT_EQ(Size("three").x, 300) << "a resize shares the room again";
  EXPECT_EQ(Offset("three").x, 200);
}

TEST_F(LayoutBoxTest, PackPlacesTheRowAlongTheAxis) {
  struct Case {
    const char* pack;
    float firstX;
  };
  // The 120 + 80 row in 300 leaves 100 free: "center" starts at 50, "end" at 100, and the unknown
  // "middle" falls back to start.
  const Case cases[] = {{"start", 0}, {"center", 50}, {"end", 100}, {"middle", 0}};
  for (const Case& c : cases) {
    // The widgets from the previous case are removed so each Load starts from an empty window.
    m_Window.RemoveAllWidgets();
    Load(std::string("<w width='300' height='20' align='start' pack='") + c.pack +
         "'>"
         "  <probe_widget id='a' width='120' height='10'/>"
         "  <probe_widget id='b' width='80' height='10'/>"
         "</w>");
    EXPECT_EQ(Offset("a").x, c.firstX) << c.pack;
    EXPECT_EQ(Offset("b").x, c.firstX + 120) << c.pack;
  }
}

TEST_F(LayoutBoxTest, AlignPlacesEachChildAcrossTheAxis) {
  struct Case {
    const char* align;
    float x;
    float width;
  };
  // In a 200-wide column, a 50-wide child starts at 0, (200 - 50) / 2 = 75 or 150, and "stretch"
  // widens it to 200.
  const Case cases[] = {{"start", 0, 50}, {"center", 75, 50}, {"end", 150, 50}, {"stretch", 0, 200}};
  for (const Case& c : cases) {
    m_Window.RemoveAllWidgets();
    Load(std::string("<w orient='vertical' width='200' height='100' align='") + c.align +
         "'><probe_widget id='a' width='50' height='10'/><probe_widget id='b' width='50' height='30'/></w>");
    EXPECT_EQ(Offset("a"), Vector<float>(c.x, 0)) << c.align;
    EXPECT_EQ(Size("a").x, c.width) << c.align;
    EXPECT_EQ(Offset("b").y, 10) << "stacked downwards";
  }
}

TEST_F(LayoutBoxTest, SpacersNestedBoxesAndInsets) {
  Load("<w width='200' height='100'>"
       "  <named_object name='insets'><insets left='5' top='6' right='7' bottom='8'/></named_object>"
       "  <probe_widget id='left' width='20' height='10'/>"
       "  <spacer flex='1'/>"
       "  <vbox align='start'>"
       "    <probe_widget id='top' width='30' height='10'/>"
       "    <probe_widget id='bottom' width='40' height='10'/>"
       "  </vbox>"
       "</w>");
  EXPECT_EQ(m_Window.GetInsets().Left, 5);
  EXPECT_EQ(m_Window.GetInsets().Bottom, 8);
  EXPECT_EQ(Offset("left"), Vector<float>(5, 6));
  // Insets leave 200 - 12 by 100 - 14, so the inner height is 86.
  EXPECT_EQ(Size("left"), Vector<float>(20, 86)) << "stretched over the inner height";
  // The vbox fits its children: 40 wide, pushed to the right edge by the spacer.
  EXPECT_EQ(Offset("top"), Vector<float>(153, 6));
  EXPECT_EQ(Offset("bottom"), Vector<float>(153, 16));
}

TEST_F(LayoutBoxTest, AbsoluteChildrenKeepTheirOwnPlaceAndSize) {
  Load("<w width='100' height='100'>"
       "  <probe_widget id='flow' flex='1'/>"
       "  <probe_widget id='pinned' abs_pos='true' x='70' y='80' width='10' height='5'/>"
       "</w>");
  m_Window.SetSize(300, 200);
  // abs_pos children keep their loaded place and size through a resize, and flow fills the rest.
  EXPECT_EQ(Offset("pinned"), Vector<float>(70, 80));
  EXPECT_EQ(Size("pinned"), Vector<float>(10, 5));
  EXPECT_EQ(Size("flow"), Vector<float>(300, 200));
}

TEST_F(LayoutBoxTest, PreferredSizeGivesEachFlexibleChildAtLeastItsOwn) {
  Load("<w><probe_widget id='one' flex='1'/><probe_widget id='three' flex='3'/>"
       "<named_object name='insets'><insets left='1' right='2' top='3' bottom='4'/></named_object></w>");
  W("one").Preferred = Vector<float>(40, 12);
  W("three").Preferred = Vector<float>(30, 9);
  // Flex units must give "one" at least 40 (a unit of 40) and "three" at least 30 (a unit of 10).
  // The larger unit, 40, gives 4 x 40 = 160, plus 1 + 2 of insets; the height is the tallest, 12,
  // plus 3 + 4.
  EXPECT_EQ(m_Window.GetLayoutBox()->GetPreferredSize(), Vector<float>(160 + 3, 12 + 7));
}

TEST_F(LayoutBoxTest, UnknownValuesChangeNothing) {
  Load("<w orient='vertical' align='center'>"
       "  <vbox orient='Horizontal' align='sideways' pack='nowhere'/>"
       "  <hbox orient='vertical'/>"
       "  <probe_widget id='a'/>"
       "</w>");
  const auto& boxes = m_Window.GetLayoutBox()->GetChildren();
  ASSERT_EQ(boxes.size(), 3u);
  auto it = boxes.begin();
  // "Horizontal" does not match, case included, so the vbox keeps its vertical orientation,
  // stretch align and start pack.
  EXPECT_FALSE((*it)->IsHorizontal()) << "a vbox stays vertical for an unknown orientation";
  EXPECT_EQ((*it)->GetAlign(), CLayoutBox::AlignStretch);
  EXPECT_EQ((*it)->GetPack(), CLayoutBox::PackStart);
  ++it;
  EXPECT_FALSE((*it)->IsHorizontal()) << "a nested key wins over the element's name";
  EXPECT_FALSE(m_Window.GetLayoutBox()->IsHorizontal());
  EXPECT_EQ(m_Window.GetLayoutBox()->GetAlign(), CLayoutBox::AlignCenter);
}

TEST_F(LayoutBoxTest, PlainBoxWithoutFlowingChildrenPrefersNothingAndMinimumSizesOnlyGrow) {
  // A box with no widget behind it and no children.
  CLayoutBox box(nullptr);
  box.SetMinSize(50, 60);
  EXPECT_EQ(box.GetPreferredSize(), Vector<float>(0, 0));
  EXPECT_EQ(box.GetSize(), Vector<float>(50, 60));
  box.SetMinSize(10, 80);
  // SetMinSize keeps the larger of the old and new value on each axis: (50, 60) and (10, 80) give
  // (50, 80).
  EXPECT_EQ(box.GetMinSize(), Vector<float>(50, 80));
  box.SetSize(5, 5);
  // SetSize below the minimum is raised to the minimum.
  EXPECT_EQ(box.GetSize(), Vector<float>(50, 80));
}

TEST_F(LayoutBoxTest, ADetachedChildLeavesTheLayout) {
  Load("<w width='100' height='10'><probe_widget id='a' flex='1'/><probe_widget id='b' flex='1'/></w>");
  EXPECT_EQ(Size("b").x, 50);
  m_Window.RemoveWidget(m_Window.GetWidget("a"));
  m_Window.Update();
  // Update drops the detached widget from the layout, and UpdateLayout gives "b" the whole 100
  // from x 0.
  m_Window.UpdateLayout();
  EXPECT_EQ(Size("b").x, 100);
  EXPECT_EQ(Offset("b").x, 0);
}

}  // namespace
