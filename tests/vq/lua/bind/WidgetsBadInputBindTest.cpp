// Values that the concrete widgets' constructors and members refuse: nil where an object is
// needed, userdata of other libraries, objects and holders of the wrong class, texts and
// tables for numbers, impossible counts. Each is one report, and nothing is made or changed.
#include "WidgetsBindTestSupport.h"

#include "vq/gui/ListWidget.h"

namespace {

using namespace k47test;

class WidgetsBadInputBindTest : public WidgetsBindTest {
 protected:
  void SetUp() override {
    WidgetsBindTest::SetUp();
    Run("label = vq.gui.CLabelWidget(font, 'x', 'label', 0, 0) "
        "list = vq.gui.CListWidget(img, vq.gui.CScrollWidgetPtrT(nil), font, 'list', 0, 0) list.AddLine('a') "
        "edit = vq.gui.CEditWidget(img, img, 'abc', font, vq.gui.FloatInsets(), 'edit', 0, 0) "
        "slider = vq.gui.CSliderWidget(img, img, 'slider', 0, 0) image = vq.gui.CImageWidget(img, 'image', 0, 0) "
        "tree = vq.gui.CTreeWidget() nodes = vq.gui.CTreeWidget.SelectedNodesT() "
        "table_ = vq.gui.CTableWidget('table', 0, 0) tabs = vq.gui.CTabWidget('tabs', 0, 0) "
        "parent.AddWidget(list)");
  }
  void TearDown() override {
    Run("label = nil list = nil edit = nil slider = nil image = nil tree = nil nodes = nil table_ = nil tabs = nil");
    WidgetsBindTest::TearDown();
  }
};

TEST_F(WidgetsBadInputBindTest, EveryParameterFormRefusesWhatItCannotTake) {
  const char* const CONSTRUCTOR = "Can't match constructor to create vq.gui.";
  const char* const METHOD = "Can't match method to call 'vq.gui.";
  const struct {
    const char* chunk;
    const char* start;
  } cases[] = {
      // Images by reference: nil, another library's userdata, a widget, a font.
      {"vq.gui.CImageWidget(nil, 'a', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CImageWidget(io.stdout, 'a', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CSliderWidget(img, label, 's', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CCheckboxWidget(img, font, font, 'c', 'c', 0, 0)", CONSTRUCTOR},
      {"image.SetImage(font)", METHOD},
      // A font by pointer: nil is allowed, other things are not.
      {"vq.gui.CLabelWidget(io.stdout, 'x', 'l', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CLabelWidget(img, 'x', 'l', 0, 0)", CONSTRUCTOR},
      // Holders by value: the wrong holder class, a widget of the wrong class.
      {"vq.gui.CButtonWidget(img, vq.gui.CButtonWidgetPtrT(nil), 'b', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CButtonWidget(img, image, 'b', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CListWidget(img, vq.gui.CWidgetPtrT(nil), font, 'l', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CListWidget(img, slider, font, 'l', 0, 0)", CONSTRUCTOR},
      // Records of the wrong kind, texts and tables for numbers and flags, wrong counts.
      {"vq.gui.CEditWidget(img, img, 'abc', font, vq.gui.IntInsets(), 'e', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CScrollWidget(img, img, img, img, 'yes', 's', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CFlashWidget('m.swf', 'wide', 40, '', 'f', 0, 0)", CONSTRUCTOR},
      {"vq.gui.CProgressBarWidget('p', 0)", CONSTRUCTOR},
      {"vq.gui.CRadioButtonGroupWidget('', '', nil, 'g', 0)", CONSTRUCTOR},
      {"vq.gui.CTableWidget({}, 0, 0)", CONSTRUCTOR},
      {"label.SetText(io.stdout)", METHOD},
      {"label.SetFontScale('big')", METHOD},
      {"list.SelectLine({}, true)", METHOD},
      {"list.SetListColors(vq.gui.CListWidget.ListColorSelection, img)", METHOD},
      {"edit.SetEditColors(0, nil)", METHOD},
      {"slider.SetValue('half', false)", METHOD},
      {"table_.GetCell('a', 0)", METHOD},
      {"tabs.GetPanelContent(io.stdout)", METHOD},
      {"tabs.SelectPanel(nil)", METHOD},
      // The tree and its selection vector.
      {"tree.AddNode(font, 'n', 0, 0)", METHOD},
      {"tree.ScrollToNode(nil)", METHOD},
      {"tree.GetSelectedNodes(nil)", METHOD},
      {"tree.GetSelectedNodes({})", METHOD},
      {"tree.FindNodeByPos(nil)", METHOD},
      {"tree.FindNodeByPos(nodes)", METHOD},
      {"nodes.push_back(label)", METHOD},
      {"local p = 1 + nodes.begin()", METHOD},
      {"local v = vq.gui.CTreeWidget.SelectedNodesT(-1)",
       "vq.gui.CTreeWidget.SelectedNodesT constructor: count 4294967295 exceeds the maximum 1073741823\n"},
      {"nodes.reserve(2000000000)",
       "vq.gui.CTreeWidget.SelectedNodesT.reserve: count 2000000000 exceeds the maximum 1073741823\n"},
      // Holders of the timeline's classes take nothing else.
      {"vq.gui.CTimeLineWidget.CAnimationBarWidgetPtrT(img)", "Can't match constructor to create vq.gui.CTimeLineWidget."},
      {"vq.gui.CTimeLineWidget.CKeyPointWidgetPtrT(label)", "Can't match constructor to create vq.gui.CTimeLineWidget."},
  };
  for (const auto& c : cases) {
    Errors().clear();
    Host().Run(c.chunk);
    ASSERT_EQ(Errors().size(), 1u) << c.chunk;
    EXPECT_EQ(Errors()[0].rfind(c.start, 0), 0u) << c.chunk << "\n" << Errors()[0];
  }
  Errors().clear();
  ExpectResults({
      {"list.EnumLines() .. ' ' .. list.GetSelectedLine() .. ' ' .. tostring(label.GetText())", "1 -1 x"},
      {"slider.GetValue() .. ' ' .. nodes.size() .. ' ' .. nodes.capacity()", "0 0 0"},
      {"tostring(tree.GetFirstNode()) .. ' ' .. tabs.EnumPanels()", "nil 0"},
  });
  EXPECT_TRUE(Events().empty());
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The handlers up the tree compare a child event's name (the tab widget's with strcmp): a
// script's nil event is refused, on the tab widget and on any widget below it.
TEST_F(WidgetsBadInputBindTest, AChildEventNeedsAName) {
  Run("child = vq.gui.CWidget('child', 0, 0) tabs.AddWidget(child) parent.AddWidget(tabs)");
  ExpectReports({
      {"tabs.OnChildAction(nil, child)", "vq.gui.CBaseWidget.OnChildAction: an event name is needed, not nil\n"},
      {"child.OnChildAction(nil, child)", "vq.gui.CBaseWidget.OnChildAction: an event name is needed, not nil\n"},
      {"list.OnChildAction(nil, nil)", "vq.gui.CBaseWidget.OnChildAction: an event name is needed, not nil\n"},
  });
  Errors().clear();
  Run("child.OnChildAction('pressed', child)");
  EXPECT_EQ(Events(), std::vector<std::string>{"pressed:child"}) << "a named event still goes up to the parent";
  Run("child = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
