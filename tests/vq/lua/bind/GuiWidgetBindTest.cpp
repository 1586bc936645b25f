// CBaseWidget and CWidget members from scripts: views that follow the widget and copies that
// do not, children by id, removal, layers, flags, read-only widgets, and layering that is
// refused unless among siblings.
#include "GuiBindTestSupport.h"

namespace {

using namespace k47test;

// Each test starts from the chain p > c > g and the widget other, which has no parent, all held by
// script globals.
class GuiWidgetBindTest : public GuiBindTest {
 protected:
  void SetUp() override {
    GuiBindTest::SetUp();
    // g is a grandchild of p, so p reaches it directly only through the deep lookup of GetWidget.
    Run("p = vq.gui.CWidget('p', 0, 0) c = vq.gui.CWidget('c', 0, 0) g = vq.gui.CWidget('g', 0, 0) "
        "p.AddWidget(c) c.AddWidget(g) other = vq.gui.CWidget('other', 0, 0)");
  }
  void TearDown() override {
    // Drops the four globals so the widgets they hold are released before the base tear-down.
    Run("p = nil c = nil g = nil other = nil");
    GuiBindTest::TearDown();
  }
};

// offset, taken before SetOffset(5, 6), later reads 5,6, so GetOffset hands back a view of the
// widget. abs still reads 1,2, so GetAbsPos hands back a copy. g, at offset 0 inside c, ends up at
// absolute X 5.
TEST_F(GuiWidgetBindTest, ViewsFollowTheWidgetAndCopiesDoNot) {
  Run("c.SetOffset(1, 2) offset = c.GetOffset() abs = c.GetAbsPos(false) preferred = c.GetPreferredSize() "
      "c.SetOffset(5, 6) c.SetSize(30, 40)");
  ExpectResults({
      {"offset.X .. ',' .. offset.Y", "5,6"},
      {"abs.X .. ',' .. abs.Y", "1,2"},
      {"preferred.X", "0"},
      {"c.GetSize().Y", "40"},
      {"g.GetAbsPos(false).X", "5"},
  });
  // Drops the views and copies before the errors are checked and the fixture tears down.
  Run("offset = nil abs = nil preferred = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// GetWidget('g') on p is nil because g is a grandchild; passing true finds it. RemoveWidget(g) on
// p answers false for the same reason. Adding Hidden and ClipDraw and then removing Hidden leaves
// flags reading 4. LayerAlwaysOnTop reads 4294967295, the largest 32-bit unsigned value.
TEST_F(GuiWidgetBindTest, ChildrenByIdLayersAndFlags) {
  ExpectResults({
      {"p.GetWidget('g').get()", "nil"},
      {"p.GetWidget('g', true).get() ~= nil", "true"},
      {"p.GetWidget('c').get().GetWidget('g').get() ~= nil", "true"},
      {"g.GetParentWidget().GetWidget('g').get() ~= nil", "true"},
      {"other.GetParentWidget()", "nil"},
      {"p.RemoveWidget(nil)", "false"},
      {"p.RemoveWidget(g)", "false"},
      {"(function() other.SetLayer(vq.gui.CWidget.LayerAlwaysOnTop) return other.GetLayer() end)()", "4294967295"},
      {"(function() c.AddFlags(vq.gui.CBaseWidget.FlagHidden + vq.gui.CBaseWidget.FlagClipDraw) "
       "c.RemFlags(vq.gui.CBaseWidget.FlagHidden) return c.GetFlags() end)()",
       "4"},
      {"c.GetAnchors()", "5"},
      {"(function() c.AddEffect(vq.gui.CEffect()) c.Update() return 1 end)()", "1"},
  });
  // c is p's direct child, so this removal answers true. The list and c's parent are checked only
  // after p.Update().
  ExpectResults({{"p.RemoveWidget(c)", "true"}});
  Run("p.Update()");
  ExpectResults({{"p.GetWidgets().IsEnd()", "true"}, {"c.GetParentWidget()", "nil"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GuiWidgetBindTest, AReadOnlyWidgetReachesOnlyConstMembers) {
  // C++ owns the widget through this pointer. The script gets a const raw pointer and must drop it
  // ("ro = nil") and collect before the pointer dies at the end of the test.
  const boost::intrusive_ptr<vq::gui::CWidget> widget(new vq::gui::CWidget("ro"));
  widget->AddWidget(vq::gui::WidgetPtrT(new vq::gui::CWidget("child")));
  Global<const vq::gui::CWidget>("ro", widget.get());
  ExpectResults({{"ro.GetWidget('child', false).get() ~= nil", "true"}, {"ro.GetLayer()", "0"}});
  // Cleared so the size check below counts only the report from SetOffset.
  Errors().clear();
  Host().Run("ro.SetOffset(1, 1)");
  ASSERT_EQ(Errors().size(), 1u);
  // rfind with start 0 checks that the report begins with the text, so the rest of the message may
  // vary.
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call", 0), 0u) << Errors()[0];
  // The refusal leaves the C++ widget unmoved.
  EXPECT_EQ(widget->GetOffset().x, 0.0f);
  Run("ro = nil");
  Collect();
}

// Layering is among siblings: a widget without a parent, or one that is no sibling, is refused
// and nothing moves.
TEST_F(GuiWidgetBindTest, LayInFrontTakesSiblingsOnly) {
  // The layers are set first, so the checks after the refusals can show that nothing moved.
  Run("c.SetLayer(1) g.SetLayer(2)");
  // other has no parent, g is c's child and not its sibling, and other is not c's child. Each
  // report names the parent that both widgets would need to share.
  ExpectReports({
      {"other.LayInFront(c)", "vq.gui.CWidget.LayInFront: 'other' has no parent\n"},
      {"c.LayInFront(g)", "vq.gui.CWidget.LayInFront: both widgets must be children of 'p'\n"},
      {"p.LayChildWidgetInFront(g, c)",
       "vq.gui.CBaseWidget.LayChildWidgetInFront: both widgets must be children of 'p'\n"},
      {"c.LayChildWidgetInFront(g, other)",
       "vq.gui.CBaseWidget.LayChildWidgetInFront: both widgets must be children of 'c'\n"},
  });
  // Cleared so the final check counts only errors from the sibling move.
  Errors().clear();
  ExpectResults({{"other.GetLayer()", "0"}, {"c.GetLayer()", "1"}, {"g.GetLayer()", "2"}});
  // x joins p beside c with layer 5, and c.LayInFront(x) gives c that layer.
  Run("x = vq.gui.CWidget('x', 0, 0) x.SetLayer(5) p.AddWidget(x) c.LayInFront(x) x = nil");
  ExpectResults({{"c.GetLayer()", "5"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
