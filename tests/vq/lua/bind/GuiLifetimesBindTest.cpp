// What scripts keep of a widget's children and of a window's child windows after the engine let
// go: positions fail with the position error once their child left, children and views read
// through them stay whole, handlers may drop the widget whose handler runs, and no widget or
// window becomes its own ancestor.
#include "GuiBindTestSupport.h"
#include "ChunkRows.h"

namespace {

using namespace k47test;

// The report that rows expect when a position is used after the child it stood on has left its
// container.
constexpr const char* STALE = "error: the position is no longer inside its container";

// Each test gets a fresh host from GuiBindTest and builds its widgets through the script globals W
// and Family defined in SetUp.
class GuiLifetimesBindTest : public GuiBindTest {
 protected:
  // The base set-up runs before any script, and W and Family then stay global for every row of the
  // test. For example, Family(2) gives a parent of anchors 8 holding c1 (anchors 1) and c2
  // (anchors 2), with c2 in front; the rows read anchors to tell which child a position stands on.
  void SetUp() override {
    GuiBindTest::SetUp();
    // A parent with anchors 8 and n children "c1".."cn" of anchors 1..n (the last added in
    // front).
    Run("W = vq.gui.CWidget function Family(n) local p = W('p', 0, 0) p.SetAnchors(8) "
        "for i = 1, n do local c = W('c' .. i, 0, 0) c.SetAnchors(i) p.AddWidget(c) end return p end");
  }
  // Clears every global the tests set (W, Family, T, lw, holder, kid) before the base tear-down,
  // so no script global still holds a widget then.
  void TearDown() override {
    Run("W = nil Family = nil T = nil lw = nil holder = nil kid = nil");
    GuiBindTest::TearDown();
  }
};

// Where an expected text carries both an error and " => value", the chunk reported the error and
// still returned the value. Family(2) orders its children c2 then c1. So the row that removes c1
// reads anchors 2 and then reaches the end ("2true"), and the row that steps once reads c1's
// anchors 1.
TEST_F(GuiLifetimesBindTest, WidgetChildren) {
  // Rows run one after another on the same host. A row may refer to W and Family, but its locals
  // end with the row, and the collectgarbage calls inside the chunks then release what it dropped.
  ExpectChunkRows(Host(), {
      {"a position whose child left steps",
       "local p = Family(2) local it = p.GetWidgets() p.RemoveWidget(p.GetWidget('c2')) p.Update() collectgarbage() "
       "it.Next()",
       STALE},
      {"a position whose child left reads", "local p = Family(2) local it = p.GetWidgets() p.RemoveAllWidgets() return it.Get()",
       STALE},
      {"a position asks for its end after RemoveAllWidgets",
       "local p = Family(2) local it = p.GetWidgets() p.RemoveAllWidgets() collectgarbage() return it.IsEnd()", STALE},
      {"a position on a child that stayed steps on",
       "local p = Family(2) local it = p.GetWidgets() p.RemoveWidget(p.GetWidget('c1')) p.Update() "
       "return it.Get().get().GetAnchors() .. tostring((function() it.Next() return it.IsEnd() end)())",
       "2true"},
      {"a child read through a position outlives its removal",
       "local p = Family(2) local c = p.GetWidgets().Get().get() p.RemoveAllWidgets() p = nil collectgarbage() "
       "return c.GetAnchors()",
       "2"},
      {"the list's entry read through a position is gone once its child left",
       "local p = Family(2) local e = p.GetWidgets().Get() p.RemoveAllWidgets() p = nil collectgarbage() "
       "return e.get()",
       "error: vq.gui.CWidgetPtrT: the object is gone"},
      {"an entry is never emptied",
       "local p = Family(2) p.GetWidgets().Get().swap(vq.gui.CWidgetPtrT(nil)) p.Update() "
       "return p.GetWidgets().Get().get().GetAnchors()",
       "error: vq.gui.CWidgetPtrT.swap: a list entry holds an object, not nil or an empty holder\n => 2"},
      {"a position keeps the widget the script let go",
       "local it = Family(2).GetWidgets() collectgarbage() it.Next() return it.Get().get().GetAnchors()", "1"},
      {"GetWidget's child outlives RemoveAllWidgets",
       "local p = Family(2) local k = p.GetWidget('c1').get() p.RemoveAllWidgets() p = nil collectgarbage() "
       "k.SetAnchors(9) return k.GetAnchors()",
       "9"},
      {"a child another parent took and let go is left alone when its first parent resizes",
       "local p, q = Family(1), W('q', 0, 0) local c = p.GetWidget('c1').get() q.AddWidget(c) q.RemoveAllWidgets() "
       "p.SetSize(50, 50) return tostring(c.GetParentWidget()) .. c.GetOffset().X",
       "nil0"},
      {"the parent outlives its last holder once GetParentWidget read it",
       "local p = Family(1) local q = p.GetWidget('c1').get().GetParentWidget() p = nil collectgarbage() "
       "return q.GetWidget('c1').get().GetAnchors()",
       "1"},
      {"a parent that went is no parent",
       "local c = W('c', 0, 0) Family(0).AddWidget(c) collectgarbage() return tostring(c.GetParentWidget())", "nil"},
      {"get() of a holder outlives the holder",
       "local h = vq.gui.CWidgetPtrT(W('g', 0, 0)) local w = h.get() h = nil collectgarbage() w.SetAnchors(3) "
       "return w.GetAnchors()",
       "3"},
      {"a cast of a parent outlives its last holder",
       "local p = Family(1) local q = __cast(p.GetWidget('c1').get().GetParentWidget(), W) p = nil collectgarbage() "
       "return q.GetAnchors()",
       "8"},
      {"views of a widget its owner let go",
       "local p = Family(1) local c = p.GetWidget('c1').get() c.SetOffset(5, 6) c.SetSize(7, 8) "
       "c.SetColor(vq.graphics.Color(1, 2, 3, 4)) local o, s, k = c.GetOffset(), c.GetSize(), c.GetColor() "
       "c = nil p.RemoveAllWidgets() p = nil collectgarbage() return o.X + o.Y + s.X + s.Y .. ' ' .. k.Red + k.Alpha",
       "26 3"},
      {"a widget adding itself", "local w = W('w', 0, 0) w.AddWidget(w)", "error: 'w' lies within 'w'"},
      {"two widgets adding each other", "local a, b = W('a', 0, 0), W('b', 0, 0) a.AddWidget(b) b.AddWidget(a)",
       "error: 'b' lies within 'a'"},
      {"a child adding its grandparent",
       "local a, b, c = W('a', 0, 0), W('b', 0, 0), W('c', 0, 0) a.AddWidget(b) b.AddWidget(c) c.AddWidget(a)",
       "error: 'c' lies within 'a'"},
      {"a refused cycle leaves the tree whole",
       "local a, b = W('a', 0, 0), W('b', 0, 0) b.SetAnchors(2) a.AddWidget(b) b.AddWidget(a) "
       "a.Update() b.Update() return a.GetWidgets().Get().get().GetAnchors() .. tostring(b.GetWidgets().IsEnd())",
       "error: 'b' lies within 'a': it cannot be its child\n => 2true"},
      {"a nil child is none", "local p = Family(1) p.AddWidget(nil) p.Update() return p.GetWidgets().Get().get().GetAnchors()",
       "1"},
  });
}

// A Lua widget's handler drops every holder of the widget while the engine's handler still runs
// on it; the engine holds it until its own part is done.
TEST_F(GuiLifetimesBindTest, ALuaWidgetsHandlerDropsTheWidget) {
  // T is the handler table of the Lua widget lw in the state 'gui_bind'. OnMouseDown empties
  // holder, drops both globals and collects while lw's own handler is still running. Returning
  // false leaves the event unhandled. OnChildAction drops lw, kid and holder the same way.
  Run("T = {} function T.__CreateInstance() return '' end function T.OnMouseDown(self) holder.RemoveAllWidgets() lw = nil holder = nil collectgarbage() "
      "return false end "
      "function T.OnChildAction(self, event, child) lw = nil kid = nil holder = nil collectgarbage() return false end");
  // The first row calls lw's handler directly. The second reaches it through holder's dispatch,
  // and "falsetrue" shows the dispatch answered false and holder's list was empty afterwards. The
  // third has kid report an action, which lw's handler meets by dropping all three globals; "done"
  // shows the chunk ran to its end.
  ExpectChunkRows(Host(), {
      {"OnMouseDown", "holder = W('h', 0, 0) lw = vq.gui.CLuaWidget('lw', 0, 0) lw.SetLua('gui_bind') lw.SetOverloadTable('T') "
       "lw.SetSize(10, 10) holder.AddWidget(lw) local p = vq.misc.IntVector(1, 1) "
       "return tostring(lw.OnMouseDown(p, 0, 0, false))",
       "false"},
      {"OnMouseDown from the parent's dispatch",
       "holder = W('h', 0, 0) holder.SetSize(10, 10) lw = vq.gui.CLuaWidget('lw', 0, 0) lw.SetLua('gui_bind') "
       "lw.SetOverloadTable('T') lw.SetSize(10, 10) holder.AddWidget(lw) local h = holder "
       "return tostring(h.OnMouseDown(vq.misc.IntVector(1, 1), 0, 0, false)) .. tostring(h.GetWidgets().IsEnd())",
       "falsetrue"},
      {"OnChildAction",
       "holder = W('h', 0, 0) lw = vq.gui.CLuaWidget('lw', 0, 0) lw.SetLua('gui_bind') lw.SetOverloadTable('T') "
       "kid = W('k', 0, 0) lw.AddWidget(kid) holder.AddWidget(lw) kid.OnChildAction('clicked', kid) return 'done'",
       "done"},
  });
}

// A window has one child window, read by GetChildWindow. Any link that would make a window its own
// ancestor is refused, whether by AddChildWindow or by DoModal.
TEST_F(GuiLifetimesBindTest, WindowChildren) {
  // Wn is not among the globals TearDown clears, so the test clears it itself at its end.
  Run("Wn = vq.gui.CWindow");
  // The row where a takes b and then c expects b opening a to be refused, so a still counts as b's
  // ancestor after taking c. The "refused ring" row shows the refusal leaves b without a child
  // window ("nil") after the error.
  ExpectChunkRows(Host(), {
      {"a window opening itself", "local w = Wn() w.AddChildWindow(w)", "error: '' stands in the child windows of ''"},
      {"two windows opening each other", "local a, b = Wn(), Wn() a.AddChildWindow(b) b.AddChildWindow(a)",
       "error: stands in the child windows"},
      {"a modal run of the parent", "local a, b = Wn(), Wn() a.AddChildWindow(b) b.DoModal(a)",
       "error: stands in the child windows"},
      {"a chain of three closed into a ring",
       "local a, b, c = Wn(), Wn(), Wn() a.AddChildWindow(b) b.AddChildWindow(c) c.AddChildWindow(a)",
       "error: stands in the child windows"},
      {"a window opening the parent that left it for another",
       "local a, b, c = Wn(), Wn(), Wn() a.AddChildWindow(b) a.AddChildWindow(c) b.AddChildWindow(a)",
       "error: stands in the child windows"},
      {"a refused ring leaves the chain whole",
       "local a, b = Wn(), Wn() a.AddChildWindow(b) b.AddChildWindow(a) a.Update() "
       "return tostring(b.GetChildWindow().get())",
       "error: stands in the child windows of ''\n => nil"},
      {"a child window outlives RemoveChildWindow",
       "local a = Wn() a.AddChildWindow(Wn()) local c = a.GetChildWindow().get() a.RemoveChildWindow() a = nil "
       "collectgarbage() c.SetOffset(3, 4) return c.GetOffset().X",
       "3"},
      {"a child window whose parent went has none",
       "local a, c = Wn(), Wn() a.AddChildWindow(c) a = nil collectgarbage() return tostring(c.GetParentWindow())", "nil"},
      {"a position over a window's widgets after RemoveAllWidgets",
       "local w = Wn() w.AddWidget(W('c', 0, 0)) local it = w.GetWidgets() w.RemoveAllWidgets() return it.Get()", STALE},
      {"a window's widget read through a position outlives the window",
       "local w = Wn() local c = W('c', 0, 0) c.SetAnchors(6) w.AddWidget(c) c = nil local e = w.GetWidgets().Get() "
       "w = nil collectgarbage() return e.get().GetAnchors()",
       "6"},
  });
  // Drops the Wn alias set at the start, which the fixture's TearDown does not clear.
  Run("Wn = nil");
}

}  // namespace
