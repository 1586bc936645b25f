// Walking a widget's children from scripts: the entries in order, each a counted copy of the
// list's holder (nothing done to it reaches the list), read-only through the const iterator,
// and Get or Next at the end as script errors.
#include "GuiBindTestSupport.h"

namespace {

using namespace k47test;

class GuiIteratorBindTest : public GuiBindTest {
 protected:
  void SetUp() override {
    GuiBindTest::SetUp();
    // Anchors tell the children apart; AddWidget puts each new child in front.
    Run("p = vq.gui.CWidget('p', 0, 0) "
        "for i = 1, 3 do local c = vq.gui.CWidget('c' .. i, 0, 0) c.SetAnchors(i) p.AddWidget(c) end "
        "function Walk(it) local s = '' while not it.IsEnd() do s = s .. it.Get().get().GetAnchors() it.Next() end "
        "return s end");
  }
  void TearDown() override {
    Run("p = nil Walk = nil it = nil");
    GuiBindTest::TearDown();
  }
};

TEST_F(GuiIteratorBindTest, WalksTheChildrenInListOrder) {
  ExpectResults({
      {"Walk(p.GetWidgets())", "321"},
      {"Walk(vq.gui.CWidget('e', 0, 0).GetWidgets())", ""},
      {"vq.gui.CWidget('e', 0, 0).GetWidgets().IsEnd()", "true"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// A swap through an entry once wrote into the list itself: a null swapped in made the next
// update call a member on null.
TEST_F(GuiIteratorBindTest, AnEntryIsACountedCopyThatNothingWritesBackIntoTheList) {
  Run("it = p.GetWidgets() local x = vq.gui.CWidget('x', 0, 0) x.SetAnchors(9) "
      "it.Get().swap(vq.gui.CWidgetPtrT(x)) "
      "it.Get().swap(vq.gui.CWidgetPtrT(nil)) p.Update()");
  Collect();
  ExpectResults({
      {"Walk(p.GetWidgets())", "321"},
      {"it.Get() ~= it.Get()", "true"},
      {"it.Get().get().GetAnchors() == it.Get().get().GetAnchors()", "true"},
      {"(function() local e = it.Get() p.RemoveAllWidgets() collectgarbage() "
       "return e.get().GetAnchors() end)()",
       "3"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GuiIteratorBindTest, TheConstIteratorGivesReadOnlyEntries) {
  const boost::intrusive_ptr<vq::gui::CWidget> parent(new vq::gui::CWidget("cp"));
  for (vq::u32 anchors : {1u, 2u}) {
    const vq::gui::WidgetPtrT child(new vq::gui::CWidget("c"));
    child->SetAnchors(anchors);
    parent->AddWidget(child);
  }
  Global<const vq::gui::CWidget>("cp", parent.get());
  ExpectResults({{"Walk(cp.GetWidgets())", "21"}});
  Errors().clear();
  Host().Run("cp.GetWidgets().Get().swap(vq.gui.CWidgetPtrT(nil))");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call", 0), 0u) << Errors()[0];
  Run("cp = nil");
  Collect();
}

// The engine may let go of a widget that Lua only points at while a script still walks its
// children: the walk keeps the widget alive. A widget that no count holds is left alone.
TEST_F(GuiIteratorBindTest, AWalkKeepsAWidgetTheEngineLetsGo) {
  boost::intrusive_ptr<CCountedWidget> held(new CCountedWidget);
  for (vq::u32 anchors : {1u, 2u}) {
    const vq::gui::WidgetPtrT child(new vq::gui::CWidget("c"));
    child->SetAnchors(anchors);
    held->AddWidget(child);
  }
  Global<vq::gui::CWidget>("ep", held.get());
  Run("it = ep.GetWidgets() ep = nil");
  Collect();
  held.reset();
  EXPECT_EQ(CCountedWidget::Alive(), 1);
  ExpectResults({{"Walk(it)", "21"}});
  Run("it = nil");
  Collect();
  EXPECT_EQ(CCountedWidget::Alive(), 0);
  {
    CCountedWidget uncounted;
    Global<vq::gui::CWidget>("ep", &uncounted);
    Run("it = ep.GetWidgets() ep = nil it = nil");
    Collect();
    EXPECT_EQ(CCountedWidget::Alive(), 1) << "a count taken and given back freed a widget that none held";
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GuiIteratorBindTest, GetAndNextAtTheEndAreScriptErrors) {
  Run("it = vq.gui.CWidget('e', 0, 0).GetWidgets()");
  for (const char* chunk : {"it.Get()", "it.Next()"}) {
    Errors().clear();
    Host().Run(chunk);
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_NE(Errors()[0].find("the position is at the end"), std::string::npos) << Errors()[0];
  }
}

}  // namespace
