// Walking a widget's children from scripts: the entries in order, each the list's own holder
// (a swap through it replaces the child, never by nil or by a widget the parent lies within),
// read-only through the const iterator, gone once the child left, and Get or Next at the end as
// script errors.
#include "GuiBindTestSupport.h"
#include "vq/lua/bind/ChunkRows.h"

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

// The prelude of each row: "p" with the children of anchors 3, 2 and 1 in that order, "old" the
// first of them, "x" a widget of anchors 9 outside the tree.
constexpr const char* FRESH_CHILDREN =
    "p = vq.gui.CWidget('p', 0, 0) "
    "for i = 1, 3 do local c = vq.gui.CWidget('c' .. i, 0, 0) c.SetAnchors(i) p.AddWidget(c) end "
    "old = p.GetWidgets().Get().get() x = vq.gui.CWidget('x', 0, 0) x.SetAnchors(9)";

// What the parent's list holds and where the two widgets link up to.
constexpr const char* TREE_AFTER =
    " p.Update() return Walk(p.GetWidgets()) .. ' old:' .. tostring(old.GetParentWidget() and old.GetParentWidget().GetId()) "
    ".. ' x:' .. tostring(x.GetParentWidget() and x.GetParentWidget().GetId())";

std::string Then(const char* _chunk) { return std::string(_chunk) + TREE_AFTER; }

TEST_F(GuiIteratorBindTest, ASwapThroughAnEntryReplacesTheChild) {
  const std::string rows[][3] = {
      {"the entry takes the holder's widget", Then("p.GetWidgets().Get().swap(vq.gui.CWidgetPtrT(x))"), "921 old:nil x:p"},
      {"the entry given as the argument", Then("vq.gui.CWidgetPtrT(x).swap(p.GetWidgets().Get())"), "921 old:nil x:p"},
      {"a widget converted to a holder", Then("p.GetWidgets().Get().swap(x)"), "921 old:nil x:p"},
      {"two entries of one list trade places",
       Then("local a, b = p.GetWidgets(), p.GetWidgets() b.Next() a.Get().swap(b.Get())"), "231 old:p x:nil"},
      {"entries of two lists trade children",
       Then("q = vq.gui.CWidget('q', 0, 0) q.AddWidget(x) p.GetWidgets().Get().swap(q.GetWidgets().Get())"),
       "921 old:q x:p"},
  };
  for (const auto& row : rows) ExpectChunkRows(Host(), {{row[0].c_str(), row[1].c_str(), row[2].c_str()}}, FRESH_CHILDREN);
  // The entry a script kept reads what the list holds there now.
  Run(FRESH_CHILDREN);
  Run("e = p.GetWidgets().Get() e.swap(vq.gui.CWidgetPtrT(x))");
  ExpectResults({{"e.get().GetAnchors()", "9"}, {"Walk(p.GetWidgets())", "921"}});
  Run("p, old, x, q, e = nil, nil, nil, nil, nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// A swap through an entry once wrote a null into the list, which the next update called a
// member on; a widget the parent lies within would make every walk down the tree endless.
TEST_F(GuiIteratorBindTest, AnEntryRefusesNilEmptyHoldersAndItsAncestors) {
  const char* const EMPTY = "error: a list entry holds an object, not nil or an empty holder";
  const char* const CYCLE = "error: the widget cannot become a child of itself or of a widget within it";
  const std::string rows[][2] = {
      {Then("p.GetWidgets().Get().swap(vq.gui.CWidgetPtrT(nil))"), EMPTY},
      {Then("p.GetWidgets().Get().swap(nil)"), EMPTY},
      {Then("vq.gui.CWidgetPtrT(nil).swap(p.GetWidgets().Get())"), EMPTY},
      {Then("p.GetWidgets().Get().swap(p)"), CYCLE},
      {Then("local g = vq.gui.CWidget('g', 0, 0) g.AddWidget(p) p.GetWidgets().Get().swap(vq.gui.CWidgetPtrT(g))"), CYCLE},
  };
  for (const auto& row : rows) {
    ExpectChunkRows(Host(), {{row[0].c_str(), row[0].c_str(), row[1].c_str()}}, FRESH_CHILDREN);
    SCOPED_TRACE(row[0]);
    ExpectResults({{"Walk(p.GetWidgets()) .. ' ' .. tostring(old.GetParentWidget().GetId())", "321 p"}});
  }
  Run("p, old, x = nil, nil, nil");
  Collect();
}

// Every child of p taken by q as well links up to q: p's list has no child that names its owner.
// The entry still knows its owner (p handed out the walk): a swap there refuses an ancestor of
// p, links the new child up to p and leaves the link of the one that left, which is q's.
TEST_F(GuiIteratorBindTest, AListWhoseChildrenAllLinkElsewhere) {
  const std::string taken =
      "q = vq.gui.CWidget('q', 0, 0) local it = p.GetWidgets() "
      "while not it.IsEnd() do q.AddWidget(it.Get()) it.Next() end ";
  const std::string rows[][2] = {
      {Then((taken + "p.GetWidgets().Get().swap(x)").c_str()), "921 old:q x:p"},
      {Then((taken + "local g = vq.gui.CWidget('g', 0, 0) g.AddWidget(p) p.GetWidgets().Get().swap(g)").c_str()),
       "error: the widget cannot become a child of itself or of a widget within it"},
  };
  for (const auto& row : rows) ExpectChunkRows(Host(), {{row[0].c_str(), row[0].c_str(), row[1].c_str()}}, FRESH_CHILDREN);
  ExpectResults({{"Walk(p.GetWidgets())", "321"}});
  Run("p, old, x, q = nil, nil, nil, nil");
  Collect();
}

TEST_F(GuiIteratorBindTest, AnEntryIsGoneOnceItsChildLeftTheList) {
  ExpectChunkRows(Host(),
                  {
                      {"all children removed", "local e = p.GetWidgets().Get() p.RemoveAllWidgets() return e.get()",
                       "error: the object is gone"},
                      {"the child dead at the update", "local e = p.GetWidgets().Get() p.RemoveWidget(e) p.Update() return e.get()",
                       "error: the object is gone"},
                      {"the parent's script value dropped",
                       "local e = p.GetWidgets().Get() p = nil collectgarbage() return e.get().GetAnchors()", "3"},
                  },
                  FRESH_CHILDREN);
  Run("p, old, x = nil, nil, nil");
  Collect();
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
