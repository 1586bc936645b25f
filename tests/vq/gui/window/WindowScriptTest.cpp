// Windows driven by a Lua table: its handlers come before the engine's (which scripts reach
// through the Super methods), a failing handler leaves the event to the engine, handler
// presence is looked up once, widgets' events reach the table or the action script, and a
// script state that is gone or unknown means no script calls.
#include "WindowTestSupport.h"

#include <memory>

#include "../WidgetScriptSupport.h"
#include "vq/lua/GuiLuaBindEnums.h"
#include "vq/lua/LuaTestFixture.h"

namespace {

using namespace k47test;

// Background of every window that Scripted loads, so the 100 x 100 probe at 0,0 lies inside it.
const CTextureDeclaration g_Panel(SolidTexture("panel_300x200", 300, 200, 0xFF304050u));

// A widget that notes its drawing and updates, to see the script's calls come first.
class CNotingWidget : public CWidget {
 public:
  CNotingWidget() : CWidget("noting") {}
  // Notes before calling the base, so its place among the notes marks when the window drew its
  // children.
  void DoDraw(vq::graphics::CRenderer* _renderer) const override {
    Note("widget draw");
    CWidget::DoDraw(_renderer);
  }
  void DoUpdate() override { Note("widget update"); }
};

// Binds the test namespace with the widget bindings and the four CWindow methods that handlers
// call. The temporary states of the last test get the same bindings so their handlers can call
// test.Note.
void BindForWindows(vexbind::CHost& _host) {
  _host.BeginBinding();
  vexbind::Namespace test("test");
  AddWidgetScriptBindings(test);
  _host.Bind(test.AddClass(vexbind::Class<CWindow>("CWindow")
                               .Method("SuperOnMouseDown", &CWindow::SuperOnMouseDown)
                               .Method("SuperOnKeyDown", &CWindow::SuperOnKeyDown)
                               .Method("SetCanDrag", &CWindow::SetCanDrag)
                               .Method("IsCanDrag", &CWindow::IsCanDrag)));
  _host.EndBinding();
}

class WindowScriptTest : public WindowTest {
 protected:
  // The stack height is taken only after the bindings and the global aliases are in place, so
  // TearDown measures only what window events leave behind.
  void SetUp() override {
    WindowTest::SetUp();
    g_Notes.clear();
    BindForWindows(*m_Lua);
    // Short globals let handler chunks write Note and IdOf without the test prefix.
    Run("Note = test.Note IdOf = test.IdOf");
    m_Top = lua_gettop(m_Lua->GetState());
    m_Probe->SetLayer(5);
  }
  void TearDown() override {
    EXPECT_EQ(lua_gettop(m_Lua->GetState()), m_Top) << "the Lua stack height changed";
    WindowTest::TearDown();
  }
  // A 300 x 200 window of the state "ui" with the overload table, holding the probe.
  CWindowPtrT Scripted(const std::string& _table, const std::string& _extra = "", const std::string& _lua = "ui") {
    const CWindowPtrT window =
        LoadWindow("<window id='scripted' window_template='t' lua='" + _lua + "' lua_overload_table='" + _table + "' " +
                       _extra + "/>",
                   "<window_template id='t' background='panel_300x200'/>");
    window->AddWidget(m_Probe);
    MakeMain(window);
    return window;
  }
  // A chunk that fails to run is reported together with its text.
  void Run(const std::string& _chunk) { EXPECT_TRUE(m_Lua->Run(_chunk)) << _chunk; }
  // Takes the probe out of the window for the next one.
  void TakeProbe(const CWindowPtrT& _window) {
    // RemoveWidget leaves the probe flagged dead. The Update lets the removal take effect before
    // the flag is cleared, so the same probe can go into the next window.
    _window->RemoveWidget(m_Probe);
    _window->Update();
    m_Probe->RemFlags(CBaseWidget::FlagDead);
  }
  void Click(int _x, int _y) {
    Manager().OnMouseDown(Vector<int>(_x, _y), CBaseWidget::LeftButton, 0);
    Manager().OnMouseUp(Vector<int>(_x, _y), CBaseWidget::LeftButton, 0);
  }
  std::vector<std::string>& Errors() { return m_Lua->m_Errors; }

  // Named "ui", the state that Scripted asks for by default.
  std::unique_ptr<CRecordingLua> m_Lua = std::make_unique<CRecordingLua>("ui");
  int m_Top = 0;
  EventLog m_Log;
  // It logs every event it gets into m_Log, which is how the tests see whether the engine passed
  // an event on.
  boost::intrusive_ptr<CProbeWidget> m_Probe =
      Probe("probe", 0, 0, 100, 100, CWidget::BroadcastOnKeyDown, &m_Log);
};

TEST_F(WindowScriptTest, AnOverloadedHandlerReplacesTheEnginesAndTheOthersStayTheEngines) {
  // The handler takes the press by returning true.
  Run("W = {} function W.OnMouseDown(w, pos, button, mods, broadcast) "
      "  Note('down ' .. pos.x .. ',' .. pos.y .. ' ' .. button .. ' ' .. tostring(broadcast)) return true end");
  const CWindowPtrT window = Scripted("W");
  Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::RightButton, 0);
  // The table's handler runs twice for one press, first with broadcast false and then with true;
  // the right button arrives as 1.
  EXPECT_EQ(g_Notes, std::vector<std::string>({"down 10,20 1 false", "down 10,20 1 true"}));
  EXPECT_TRUE(m_Log.empty()) << "the window base never saw the press";
  EXPECT_FALSE(window->IsDragging()) << "the script took the press";
  // W has no handlers for keys, moves or wheels, so each of these fifteen events goes to the
  // engine and on to the probe.
  for (int i = 0; i < 5; ++i) {
    Manager().OnKeyDown(65, 0, 0);
    Manager().OnMouseMove(Vector<int>(5, 5), 0);
    Manager().OnMouseWheel(Vector<int>(5, 5), 1, 0);
  }
  EXPECT_EQ(m_Log.front(), "probe keydown 65 broadcast");
  EXPECT_EQ(m_Log.size(), 5u * 3) << "keys, moves and wheels reach the widgets";
  EXPECT_TRUE(Errors().empty()) << "absent handlers are looked up once, without a report: " << Errors().front();
}

TEST_F(WindowScriptTest, ScriptsReachTheEnginesHandlingThroughSuperAndActOnTheWindow) {
  // Returning what the Super method returns hands the press on just as if no handler were there.
  Run("W = {} function W.OnMouseDown(w, pos, button, mods, broadcast) "
      "  return w.SuperOnMouseDown(pos, button, mods, broadcast) end "
      "function W.OnKeyDown(w, key, mods, data, broadcast) w.SetCanDrag(false) "
      "  Note(tostring(w.IsCanDrag())) return w.SuperOnKeyDown(key, mods, data, broadcast) end");
  const CWindowPtrT window = Scripted("W");
  Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
  // The left button arrives as 0 in the probe's log.
  EXPECT_EQ(m_Log, EventLog({"probe down0 10,20"}));
  Manager().OnKeyDown(65, 0, 0);
  // SetCanDrag called from the script changes the window itself, as the value the script read back
  // through IsCanDrag shows too.
  EXPECT_FALSE(window->IsCanDrag());
  EXPECT_EQ(g_Notes, std::vector<std::string>({"false"}));
  EXPECT_EQ(m_Log.back(), "probe keydown 65 broadcast");
  EXPECT_TRUE(Errors().empty());
}

TEST_F(WindowScriptTest, APressTheScriptAnswersFalseStillStartsADrag) {
  Run("W = {} function W.OnMouseDown(w, pos, button, mods, broadcast) return false end");
  const CWindowPtrT window = Scripted("W");
  window->SetOffset(100, 100);
  // The press lands inside the window, which at offset 100,100 spans 100 to 400 across and 100 to
  // 300 down.
  Manager().OnMouseDown(Vector<int>(150, 150), CBaseWidget::LeftButton, 0);
  EXPECT_TRUE(window->IsDragging());
  EXPECT_TRUE(m_Log.empty()) << "false does not hand the press to the window base";
  Manager().OnMouseMove(Vector<int>(160, 170), 0);
  // The pointer moved by 10,20 from the press, so the offset moves from 100,100 to 110,120.
  EXPECT_EQ(window->GetOffset(), Vector<float>(110, 120));
}

TEST_F(WindowScriptTest, AHandlerThatFailsIsReportedAndTheEngineHandlesTheEvent) {
  // The report given when a handler's answer is not a boolean.
  const char* const convert = "CallLuaFunction: return value can't be converted to desired type.";
  // An empty body returns nothing and is reported the same as a number or a string.
  const struct {
    const char* body;
    const char* report;
  } cases[] = {{"error('broken handler', 0)", "broken handler"},
               {"return 1", convert},
               {"return 'yes'", convert},
               {"", convert}};
  // Each case makes its own window and clears the reports and the log first, so one case's
  // leftovers never count in the next.
  for (const auto& c : cases) {
    Run(std::string("W = {} function W.OnMouseDown(w, pos, button, mods, broadcast) ") + c.body + " end");
    m_Log.clear();
    Errors().clear();
    const CWindowPtrT window = Scripted("W");
    Manager().OnMouseDown(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
    ASSERT_FALSE(Errors().empty()) << c.body;
    EXPECT_EQ(Errors().front(), c.report) << c.body;
    // After the report the engine still handles the press, and the probe logs it.
    EXPECT_EQ(m_Log, EventLog({"probe down0 10,20"})) << c.body;
    // The release ends this press before the probe moves on to the next case's window.
    Manager().OnMouseUp(Vector<int>(10, 20), CBaseWidget::LeftButton, 0);
    TakeProbe(window);
  }
}

TEST_F(WindowScriptTest, PresenceIsRememberedUntilTheTableIsSetAgain) {
  Run("W = {}");
  const CWindowPtrT window = Scripted("W");
  // W has no OnKeyDown when the window is made, so the handler is found absent and the key goes to
  // the probe.
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_EQ(m_Log.size(), 1u);
  Run("function W.OnKeyDown(w) Note('script key') return true end");
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_TRUE(g_Notes.empty()) << "added after it was found absent";
  EXPECT_EQ(m_Log.size(), 2u);
  // Setting the table again looks its handlers up anew, which finds the OnKeyDown added since.
  window->SetLuaOverloadTable("W");
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"script key"}));
  EXPECT_EQ(m_Log.size(), 2u);

  // Found once, then taken away: the call reports the missing function and the engine acts.
  Run("W.OnKeyDown = nil");
  Manager().OnKeyDown(65, 0, 0);
  // Unlike a handler that was absent from the start, a removed one is still called and fails,
  // giving exactly one report.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors().front(), "CallLuaFunction: error - can't find function W.OnKeyDown.");
  EXPECT_EQ(m_Log.size(), 3u);
}

TEST_F(WindowScriptTest, TheScriptDrawsAndUpdatesBeforeTheEngine) {
  // The draw handler notes whether it was given a renderer.
  Run("W = {} function W.DoDraw(w, renderer) Note(renderer and 'script draw' or 'no renderer') end "
      "function W.DoUpdate(w) Note('script update') end");
  const CWindowPtrT window = Scripted("W");
  window->AddWidget(boost::intrusive_ptr<CNotingWidget>(new CNotingWidget()));
  // Cleared after AddWidget, so only the notes of the one Update and Draw below remain.
  g_Notes.clear();
  Manager().Update();
  Manager().Draw(m_Renderer.Renderer());
  // The child updates before the window's scripted update, while the script draws before the
  // child.
  EXPECT_EQ(g_Notes, std::vector<std::string>({"widget update", "script update", "script draw", "widget draw"}));
  EXPECT_TRUE(Errors().empty()) << "a window reads no answer of its draw and update handlers";
}

TEST_F(WindowScriptTest, WidgetEventsReachTheTableOrElseTheActionScript) {
  Run("W = {} function W.OnChildAction(w, event, child) Note('table ' .. event .. ' ' .. IdOf(child)) end "
      "function OnAction(w, event, child) Note('action ' .. event .. ' ' .. IdOf(child)) end "
      "Empty = {}");
  // The table's OnChildAction wins over the action script. Without a table the global OnAction is
  // called. A table lacking the handler does not fall back to the action script, and with neither
  // set nothing runs.
  const struct {
    const char* table;
    const char* action;
    std::vector<std::string> notes;
  } cases[] = {{"W", "OnAction", {"table pressed probe"}},
               {"", "OnAction", {"action pressed probe"}},
               {"Empty", "OnAction", {}},
               {"", "", {}}};
  for (const auto& c : cases) {
    g_Notes.clear();
    const CWindowPtrT window = Scripted(c.table, std::string("on_action_script='") + c.action + "'");
    // The event starts at the probe, which sits in the window.
    m_Probe->OnChildAction("pressed", m_Probe.get());
    EXPECT_EQ(g_Notes, c.notes) << c.table << " / " << c.action;
    TakeProbe(window);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST_F(WindowScriptTest, LongTableNamesWork) {
  // The table name is 300 characters long.
  const std::string name(300, 'T');
  Run(name + " = {} function " + name + ".OnKeyDown(w) Note('long') return true end");
  Scripted(name);
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"long"}));
  // The handler returned true, so the probe never got the key.
  EXPECT_TRUE(m_Log.empty());
}

TEST_F(WindowScriptTest, AnUnknownOrDroppedStateMeansNoScriptCalls) {
  Run("W = {} function W.OnKeyDown(w) Note('ui') return true end");
  // No state is called nobody, so the window has no Lua, and neither the table handler nor the
  // action script named here can run.
  const CWindowPtrT unknown = Scripted("W", "on_action_script='W.OnKeyDown'", "nobody");
  EXPECT_EQ(unknown->GetLua(), nullptr);
  Manager().OnKeyDown(65, 0, 0);
  m_Probe->OnChildAction("pressed", m_Probe.get());
  EXPECT_TRUE(g_Notes.empty());
  // The key went to the engine and on to the probe.
  EXPECT_EQ(m_Log.size(), 1u);

  // A second state bound the same way, with a handler whose note tells it apart.
  auto temporary = std::make_unique<CRecordingLua>("temporary");
  BindForWindows(*temporary);
  ASSERT_TRUE(temporary->Run("W = {} function W.OnKeyDown(w) test.Note('temporary') return true end"));
  // The probe leaves the first window so the new one can hold it.
  TakeProbe(unknown);
  const CWindowPtrT window = Scripted("W", "", "temporary");
  EXPECT_EQ(window->GetLua(), temporary.get());
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"temporary"}));
  // Destroying the state clears the window's pointer to it.
  temporary.reset();
  EXPECT_EQ(window->GetLua(), nullptr);
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_EQ(m_Log.size(), 2u) << "with its state gone the engine handles the key";
  // Another state of the same name is not the one the window was given.
  auto again = std::make_unique<CRecordingLua>("temporary");
  BindForWindows(*again);
  ASSERT_TRUE(again->Run("W = {} function W.OnKeyDown(w) test.Note('again') return true end"));
  // The window does not look the name up again, so the new state's handler is not called and the
  // engine handles the key.
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"temporary"}));
  EXPECT_EQ(m_Log.size(), 3u);
}

}  // namespace
