// Windows, Lua widgets, the cursor, the keyboard query, effects and tree handlers through the
// real bindings, on windows with an application behind them.
#include <SDL.h>

#include <memory>

#include "vq/gui/Cursor.h"
#include "vq/gui/LuaWidget.h"
#include "vq/gui/TreeWidget.h"
#include "vq/gui/window/WindowTestSupport.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/GuiLuaBindWrappers.h"
#include "vq/lua/LuaTestFixture.h"

namespace {

using namespace k47test;
using vq::gui::CTreeWidget;
using vq::lua::gui_bind::SetTreeEventHandler;

// The background of the template "t" that Scripted loads; its 300 x 200 size is the size of the
// scripted window.
const CTextureDeclaration g_Panel(SolidTexture("bind_panel", 300, 200, 0xFF304050u));

// Each test binds vq into a recording Lua state named "ui", which collects the reported errors.
// The manager, renderer, clock and window loading come from WindowTest.
class GuiWindowBindTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    vq::diag::message::Supress(true);
    vq::lua::BindVQ(*m_Lua);
    // The stack height after binding; TearDown fails the test if any call left values on the
    // stack.
    m_Top = lua_gettop(m_Lua->GetState());
  }
  void TearDown() override {
    // Clears the script globals and collects before the stack check, so raw pointers pushed by
    // Global are dropped before WindowTest tears down the engine.
    Run("W = nil w = nil tree = nil manager = nil L = nil");
    lua_gc(m_Lua->GetState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(lua_gettop(m_Lua->GetState()), m_Top) << "the Lua stack height changed";
    WindowTest::TearDown();
  }
  // Expects the chunk to succeed. Chunks that are meant to fail go through m_Lua->Run directly.
  void Run(const std::string& _chunk) { EXPECT_TRUE(m_Lua->Run(_chunk)) << _chunk; }
  // tostring turns any value, nil included, into a string in __eval. If the global is not a string
  // the result is "<error>". The pop keeps the stack height that TearDown checks.
  std::string Eval(const std::string& _expression) {
    m_Lua->Run("__eval = tostring((" + _expression + "))");
    lua_State* state = m_Lua->GetState();
    lua_getglobal(state, "__eval");
    std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "<error>";
    lua_pop(state, 1);
    return text;
  }
  template <class T>
  void Global(const char* _name, T* _object) {
    // Pushes a raw pointer that the script does not own. The caller keeps the object alive and
    // clears the global before it goes.
    vexbind::i::PushByPtr<T>(m_Lua->GetState(), m_Lua.get(), _object);
    lua_setglobal(m_Lua->GetState(), _name);
  }
  // A 300 x 200 main window of the state "ui" with the handler table W, holding the probe.
  CWindowPtrT Scripted() {
    // The window's handlers come from the global table W in the state "ui", so a test sets W
    // before calling this.
    const CWindowPtrT window = LoadWindow("<window id='scripted' window_template='t' lua='ui' lua_overload_table='W'/>",
                                          "<window_template id='t' background='bind_panel'/>");
    // The probe is moved into each new window, so tests detach it again before the next case.
    window->AddWidget(m_Probe);
    MakeMain(window);
    Global<CWindow>("w", window.get());
    return window;
  }
  std::vector<std::string>& Errors() { return m_Lua->m_Errors; }

  // Declared before m_Probe, whose constructor is given the address of m_Log.
  std::unique_ptr<CRecordingLua> m_Lua = std::make_unique<CRecordingLua>("ui");
  int m_Top = 0;
  EventLog m_Log;
  // The probe covers 0,0 to 100,100, which the clicks at 10,20 hit. BroadcastOnChar makes it log
  // characters as "broadcast".
  boost::intrusive_ptr<CProbeWidget> m_Probe =
      Probe("probe", 0, 0, 100, 100, CWidget::BroadcastOnChar, &m_Log);
};

// An empty W lets the engine dispatch the click to the probe. A handler answering false without
// calling SuperOnMouseDown keeps the probe from hearing it. Calling SuperOnMouseDown hands the
// event back to the engine.
TEST_F(GuiWindowBindTest, HandlerTablesFallBackOnTheEngineThroughSuperMethods) {
  const struct {
    const char* table;
    EventLog reached;
  } cases[] = {
      {"W = {}", {"probe down0 10,20"}},
      {"W = {} function W.OnMouseDown(w, pos, button, mods, broadcast) return false end", {}},
      {"W = {} function W.OnMouseDown(w, pos, button, mods, broadcast) "
       "return w.SuperOnMouseDown(pos, button, mods, broadcast) end",
       {"probe down0 10,20"}},
  };
  for (const auto& c : cases) {
    Run(c.table);
    m_Log.clear();
    const CWindowPtrT window = Scripted();
    Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
    EXPECT_EQ(m_Log, c.reached) << c.table;
    // Removing the probe marks it dead, so the flag is cleared to let the next case's window take
    // it again.
    window->RemoveWidget(m_Probe);
    window->Update();
    m_Probe->RemFlags(CBaseWidget::FlagDead);
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// A handler that fails, answers nothing, or is gone after its first lookup is reported, and
// the engine handles the event.
TEST_F(GuiWindowBindTest, FailingHandlersLeaveTheEventToTheEngine) {
  const struct {
    const char* table;
    const char* after;  // run after the window looked its handlers up
    const char* report;
  } cases[] = {
      {"W = {} function W.OnMouseDown() error('broken', 0) end", "", "broken"},
      {"W = {} function W.OnMouseDown() end", "", "CallLuaFunction: return value can't be converted to desired type."},
      {"W = {} function W.OnMouseDown() return true end", "W.OnMouseDown = nil",
       "CallLuaFunction: error - can't find function W.OnMouseDown."},
  };
  for (const auto& c : cases) {
    Run(c.table);
    const CWindowPtrT window = Scripted();
    Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
    Manager().OnMouseUp(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
    Run(c.after);
    m_Log.clear();
    Errors().clear();
    Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
    EXPECT_EQ(m_Log, EventLog({"probe down0 10,20"})) << c.table;
    ASSERT_FALSE(Errors().empty()) << c.table;
    EXPECT_EQ(Errors()[0], c.report) << c.table;
    window->RemoveWidget(m_Probe);
    window->Update();
    m_Probe->RemFlags(CBaseWidget::FlagDead);
  }
}

// A handler that calls its window's handling of the same event calls itself through the
// engine: past the host stack's limit the innermost call is the handler's error, the engine
// handles that one event, and the window goes on hearing its handlers.
TEST_F(GuiWindowBindTest, AHandlerCallingItselfThroughTheEngineStopsAtTheNestingLimit) {
  // w.OnMouseDown re-enters the window's handling, which calls the handler again. depth counts the
  // nesting and deepest keeps its peak, so "32 0" shows the limit was reached and every level
  // unwound.
  Run("depth, deepest = 0, 0 W = {} function W.OnMouseDown(w, pos, button, mods, broadcast) "
      "depth = depth + 1 deepest = math.max(deepest, depth) "
      "local taken = w.OnMouseDown(pos, button, mods, broadcast) depth = depth - 1 return taken end");
  const CWindowPtrT window = Scripted();
  m_Log.clear();
  Errors().clear();
  Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
  // The manager offers the event twice (under the pointer, then as a broadcast): each offer
  // nests to the limit once.
  const std::string limit = "CallLuaFunction: error - can't call W.OnMouseDown: script calls through the engine are "
                            "nested too deeply (limit 32).";
  EXPECT_EQ(Errors(), std::vector<std::string>(2, limit));
  EXPECT_EQ(Eval("deepest .. ' ' .. depth"), "32 0");
  EXPECT_EQ(m_Log, EventLog({"probe down0 10,20"})) << "the innermost event falls to the engine";
  // The host's nesting counter is back to zero, so later script calls start from the bottom.
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
  // After the up, a new handler and a fresh click show the window still calls its handlers after
  // hitting the limit.
  Manager().OnMouseUp(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
  Run("function W.OnMouseDown(w) clicked = true return true end");
  Errors().clear();
  Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
  EXPECT_EQ(Eval("clicked"), "true");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  window->RemoveWidget(m_Probe);
  Run("depth = nil deepest = nil clicked = nil");
}

// 65601 is 65536 + 65, so passing only the low sixteen bits leaves 65, which the probe logs.
TEST_F(GuiWindowBindTest, SuperOnCharPassesTheLowSixteenBits) {
  Run("W = {}");
  Scripted();
  EXPECT_EQ(Eval("w.SuperOnChar(65601, 0, 0, false)"), "false");
  EXPECT_EQ(m_Log, EventLog({"probe char 65 broadcast"}));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The handler gets the character's code, the form SuperOnChar takes, so it can pass it on.
TEST_F(GuiWindowBindTest, OnCharHandsOnTheCodeThatSuperOnCharTakes) {
  // Stores the handler's view of the character in got, then passes it on to SuperOnChar unchanged.
  Run("W = {} function W.OnChar(w, c, mods, data, broadcast) got = type(c) .. ' ' .. tostring(c) "
      "return w.SuperOnChar(c, mods, data, broadcast) end");
  Scripted();
  Manager().OnChar(u'\u20AC', 0, 0);
  // The euro sign reaches the handler as the number 8364, and the probe logs the same code.
  EXPECT_EQ(Eval("got"), "number 8364");
  EXPECT_EQ(m_Log, EventLog({"probe char 8364 broadcast"}));
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The child window sits at offset 10,20. The checks expect X 0 from GetAbsPos(false) and Y 20 from
// GetAbsPos(true).
TEST_F(GuiWindowBindTest, ScriptsBuildWindowsAndChildWindows) {
  const CWindowPtrT main = Scripted();
  Run("d = vq.gui.CWindow() d.SetOffset(10, 20) w.AddChildWindow(d)");
  EXPECT_EQ(Eval("w.GetChildWindow().get() ~= nil"), "true");
  EXPECT_EQ(Eval("d.GetParentWindow() ~= nil"), "true");
  EXPECT_EQ(Eval("d.GetAbsPos(false).X .. ',' .. d.GetAbsPos(true).Y"), "0,20");
  EXPECT_EQ(Eval("d.IsCanDrag()"), "true");
  Run("w.RemoveChildWindow() d = nil");
  EXPECT_EQ(Eval("w.GetChildWindow().get()"), "nil");
  EXPECT_EQ(Eval("vq.gui.CBaseWindow('b').GetParentWindow()"), "nil");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // Found by the script fuzzer: nil reached the engine's development assertion.
  m_Lua->Run("w.AddChildWindow(nil)");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "vq.gui.CBaseWindow.AddChildWindow: a window is needed, not an empty holder\n");
  Errors().clear();
  EXPECT_EQ(Eval("w.GetChildWindow().get()"), "nil");
}

// DoDraw is a const method: its handler gets the window or the Lua widget read-only, so a
// change made there is the layer's mismatch; the update handler gets it writable.
TEST_F(GuiWindowBindTest, DrawHandlersGetTheirWidgetReadOnly) {
  // The window's case sets handlers on W and the Lua widget's case on L. Both tables are reset for
  // each case, and L.__CreateInstance is defined so lw can be built.
  const struct {
    bool window;        // the handler is the window's ("w"), else the Lua widget's ("lw", a child of w)
    const char* handler;
    bool draw;          // a frame's draw runs it, else its update
    const char* seen;   // what the handler got
    const char* offset;
    bool refused;
  } cases[] = {
      {true, "function W.DoDraw(self, r) seen = __get_typeex(self) self.SetOffset(1, 1) end", true,
       "vq.gui.CWindow const", "0,0", true},
      {false, "function L.DoDraw(self, r) seen = __get_typeex(self) self.SetOffset(1, 1) return false end", true,
       "vq.gui.CLuaWidget const", "0,0", true},
      {true, "function W.DoUpdate(self) seen = __get_typeex(self) self.SetOffset(1, 1) end", false, "vq.gui.CWindow",
       "1,1", false},
      {false, "function L.DoUpdate(self) seen = __get_typeex(self) self.SetOffset(1, 1) return true end", false,
       "vq.gui.CLuaWidget", "1,1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    Run("W, L, seen = {}, {}, nil function L.__CreateInstance() return '' end");
    Run(c.handler);
    Scripted();
    Run("lw = vq.gui.CLuaWidget('lw', 0, 0) lw.SetLua('ui') lw.SetOverloadTable('L') w.AddWidget(lw)");
    const bool window = c.window;
    // Cleared after set-up, so a refused case counts exactly the SetOffset mismatch.
    Errors().clear();
    if (c.draw) {
      Manager().Draw(m_Renderer.Renderer());
    } else {
      Manager().Update();
    }
    EXPECT_EQ(Eval("seen"), c.seen);
    const std::string target = window ? "w" : "lw";
    // A refused SetOffset leaves the offset at 0,0, while the update handler's call moves it to
    // 1,1.
    EXPECT_EQ(Eval(target + ".GetOffset().X .. ',' .. " + target + ".GetOffset().Y"), c.offset);
    if (c.refused) {
      ASSERT_EQ(Errors().size(), 1u);
      EXPECT_EQ(Errors()[0].rfind("Can't match method to call 'vq.gui.CBaseWidget.SetOffset const'", 0), 0u) << Errors()[0];
    } else {
      EXPECT_TRUE(Errors().empty()) << Errors().front();
    }
    // Drops lw so the next case builds its own widget in a new window.
    Run("w.RemoveAllWidgets() lw = nil");
  }
  Run("seen = nil");
}

TEST_F(GuiWindowBindTest, LuaWidgetsAndToolTipHelpers) {
  // Each parent update runs L.DoUpdate once, so two updates give "updates" a value of 2.
  Run("L = {} function L.__CreateInstance() return '' end function L.DoUpdate(self) updates = (updates or 0) + 1 self.BaseDoUpdate() return true end "
      "lw = vq.gui.CLuaWidget('lw', 0, 0) lw.SetLua('ui') lw.SetOverloadTable('L') "
      "parent = vq.gui.CWidget('parent', 0, 0) parent.AddWidget(lw) parent.Update() parent.Update()");
  EXPECT_EQ(Eval("updates"), "2");
  EXPECT_EQ(Eval("lw.GetOverloadTable()"), "L");
  Run("lw.SetLua('no such state') parent.Update()");
  EXPECT_EQ(Eval("updates"), "2") << "an unknown state leaves the widget without handlers";
  {
    // This state is destroyed at the end of the block. lw keeps naming it, and the next update
    // must run none of its handlers.
    CRecordingLua closing("closing");
    ASSERT_TRUE(closing.Run("L = {} function L.DoUpdate() error('must not run') end"));
    Run("lw.SetLua('closing') lw.SetOverloadTable('L')");
  }
  Run("parent.Update()");
  EXPECT_EQ(Eval("updates"), "2") << "a closed state runs no handler";
  // Called with nil, the base draw is expected to report no error.
  Run("lw.BaseDoDraw(nil)");
  Run("tip = vq.gui.CToolTipHelperWidget() tip.StopShowToolTip()");
  // Stopping a tooltip that was never shown leaves its flags equal to FlagHidden alone.
  EXPECT_EQ(Eval("tip.GetFlags() == vq.gui.CBaseWidget.FlagHidden"), "true");
  Run("lw = nil parent = nil tip = nil updates = nil");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(GuiWindowBindTest, CursorAndKeyboardState) {
  vq::gui::CCursor& cursor = *vq::gui::CCursor::Instance();
  // The cursor is a singleton shared by all tests, so its type is saved and restored at the end.
  const int type = cursor.GetCursor();
  Run("c = vq.gui.g_Cursor.Instance() c.SetCursor(vq.gui.CCursor.CursorHand) c.HideCursor(true)");
  EXPECT_EQ(cursor.GetCursor(), vq::gui::CCursor::CursorHand);
  EXPECT_EQ(Eval("c.IsHidden()"), "true");
  Errors().clear();
  // 6 and -1 both lie outside 0 to 5, and each refusal is reported on its own.
  Run("c.SetCursor(6) c.SetCursor(-1)");
  ASSERT_EQ(Errors().size(), 2u);
  EXPECT_EQ(Errors()[0], "vq.gui.CCursor.SetCursor: cursor type 6 is not one of 0 to 5\n");
  EXPECT_EQ(Errors()[1], "vq.gui.CCursor.SetCursor: cursor type -1 is not one of 0 to 5\n");
  Errors().clear();
  EXPECT_EQ(cursor.GetCursor(), vq::gui::CCursor::CursorHand) << "a refused type changes nothing";
  // Found by the script fuzzer: the next update showed a texture without texture data.
  m_Lua->Run("c.SetCustomCursor(vq.graphics.CTexture())");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "vq.gui.CCursor.SetCustomCursor: the texture has no texture data to show\n");
  cursor.Update();
  Errors().clear();
  Run("c.SetCustomCursor(nil)");
  EXPECT_EQ(Eval("c.GetCursor()"), "4");
  Run("c.HideCursor(false) c.SetCursor(" + std::to_string(type) + ") c = nil");

  Global<vq::gui::CWidgetManager>("manager", &Manager());
  // Left shift and left control together read 3. The state is reset to no modifiers so later tests
  // see none.
  SDL_SetModState(static_cast<SDL_Keymod>(KMOD_LSHIFT | KMOD_LCTRL));
  EXPECT_EQ(Eval("manager.GetKeyboardState()"), "3");
  SDL_SetModState(KMOD_NONE);
  EXPECT_EQ(Eval("manager.GetKeyboardState()"), "0");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(GuiWindowBindTest, EffectsAttachedByScriptsAnimateWidgets) {
  // dead is marked dead after it is attached. The updates must still run without errors, and it
  // must still read dead at the end.
  Run("x = vq.gui.CWidget('x', 0, 0) "
      "x.AddEffect(vq.gui.CPositionChangeEffect(vq.misc.FloatVector(100, 50), 1000, 0, nil)) "
      "dead = vq.gui.CEffect() x.AddEffect(dead) dead.SetDead(true)");
  // Five frames of 100 advance the clock by 500, which leaves x between its start and the target
  // of 100,50.
  for (int i = 0; i < 5; ++i) {
    m_Clock.Frame(100);
    Run("x.Update()");
  }
  EXPECT_EQ(Eval("x.GetOffset().X > 0 and x.GetOffset().X < 100"), "true") << "on its way";
  m_Clock.Frames(700, 100);
  Run("x.Update() x.Update()");
  EXPECT_EQ(Eval("x.GetOffset().X .. ',' .. x.GetOffset().Y"), "100,50");
  EXPECT_EQ(Eval("dead.IsDead()"), "true");
  Run("x = nil dead = nil");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The handler is named by the path "handlers.OnTree" rather than held as a function, so setting it
// to nil later makes the lookup fail. Answers of true or 1 allow the move, false or 0 refuse it,
// and nil refuses it and adds one report.
TEST_F(GuiWindowBindTest, TreeEventsReachANamedLuaFunction) {
  const boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget());
  Global<CTreeWidget>("tree", tree.get());
  Run("calls = {} handlers = {} function handlers.OnTree(t, event, node, other) "
      "calls[#calls + 1] = event .. ':' .. node.GetUserData() .. ':' .. tostring(other ~= nil) return answer end");
  SetTreeEventHandler(*tree, *m_Lua, "handlers.OnTree");
  const struct {
    const char* answer;
    bool moved;
    size_t reports;
  } cases[] = {{"true", true, 0}, {"1", true, 0}, {"false", false, 0}, {"0", false, 0}, {"nil", false, 1}};
  for (const auto& c : cases) {
    Run(std::string("answer = ") + c.answer);
    // Cleared on every case, so the nodes get user data 1 and 2 afresh and the recorded calls
    // repeat the same events.
    tree->Clear();
    CTreeWidget::CNode* group = tree->AddNode(vq::graphics::CImage(), u"group", nullptr, 0, 1);
    group->RaiseFlag(CTreeWidget::CNode::FlagGroup);
    CTreeWidget::CNode* leaf = tree->AddNode(vq::graphics::CImage(), u"leaf", nullptr, 0, 2);
    Errors().clear();
    EXPECT_EQ(tree->MoveNode(*leaf, group, nullptr), c.moved) << c.answer;
    EXPECT_EQ(Errors().size(), c.reports) << c.answer;
  }
  // calls[1] is "0:1:false": event 0 for node 1 with no other node. calls[3] is "3:2:true": event
  // 3 for node 2 with its new parent given.
  EXPECT_EQ(Eval("calls[1]"), "0:1:false") << "EventNodeAdded for the first node";
  EXPECT_EQ(Eval("calls[3]"), "3:2:true") << "EventCheckNodeParent with the new parent";

  Run("handlers.OnTree = nil");
  Errors().clear();
  // With the handler gone, the move is refused and the failed lookup is reported once.
  EXPECT_FALSE(tree->MoveNode(*tree->FindNodeByUserData(2), nullptr, nullptr));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "CallLuaFunction: error - can't find function handlers.OnTree.");
  Run("tree = nil calls = nil handlers = nil answer = nil");
}

TEST_F(GuiWindowBindTest, ATreeHandlerOfAClosedStateAnswersFalse) {
  const boost::intrusive_ptr<CTreeWidget> tree(new CTreeWidget());
  {
    CRecordingLua closing("closing");
    ASSERT_TRUE(closing.Run("function OnTree() return true end"));
    // The state "closing" is destroyed at the end of this block, before any tree event reaches its
    // handler.
    SetTreeEventHandler(*tree, closing, "OnTree");
  }
  CTreeWidget::CNode* group = tree->AddNode(vq::graphics::CImage(), u"group", nullptr, 0, 1);
  group->RaiseFlag(CTreeWidget::CNode::FlagGroup);
  CTreeWidget::CNode* leaf = tree->AddNode(vq::graphics::CImage(), u"leaf", nullptr, 0, 2);
  // The closed state's handler answers false, so the move is refused.
  EXPECT_FALSE(tree->MoveNode(*leaf, group, nullptr)) << "the closed state's handler refuses";
}

}  // namespace
