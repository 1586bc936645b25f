// The mini-game widget in a real Lua state inside a window: the on-load function, events
// forwarded to the group's functions with the toolkit's handling kept out only by a true
// answer, child actions heard by both, the per-axis preferred size, the game's end and
// result, and states that are unknown, missing functions or dropped by the scripts.
#include <memory>

#include "minigames/MiniGameWidget.h"
#include "vq/gui/WidgetScriptSupport.h"
#include "vq/gui/controls/ControlTestSupport.h"
#include "vq/lua/LuaTestFixture.h"

namespace {

using namespace k47test;
using kminigames::CMiniGameWidget;
using kminigames::CMiniGameWidgetPtrT;

// Binds the widget script helpers, a string class, a float vector with its x and y members, and
// the four CMiniGameWidget methods the scripts call, into the "test" namespace. SetUp binds them
// into the fixture's state, and the last test binds them again into a state made later, so the
// widget can be handed to its functions there too.
void BindForMiniGames(vexbind::CHost& _host) {
  _host.BeginBinding();
  vexbind::Namespace test("test");
  AddWidgetScriptBindings(test);
  using vq::misc::Vector;
  // FloatVector exposes x and y so that Rest can print a vector argument as "x,y" and tbl.Size can
  // return a size. The widget methods are the ones Setup and Finish call through the widget they
  // receive.
  _host.Bind(test.AddClass(vexbind::Class<std::string>("string").Constructor<const char*>())
                 .AddClass(vexbind::Class<Vector<float>>("FloatVector")
                               .Constructor<float, float>()
                               .Member("x", &Vector<float>::x)
                               .Member("y", &Vector<float>::y))
                 .AddClass(vexbind::Class<CMiniGameWidget>("CMiniGameWidget")
                               .Base<CWidget>()
                               .Method("SetOnMouseDownScriptName", &CMiniGameWidget::SetOnMouseDownScriptName)
                               .Method("SetOnUpdateScriptName", &CMiniGameWidget::SetOnUpdateScriptName)
                               .Method("SetGameResult", &CMiniGameWidget::SetGameResult)
                               .Method("OnEndGame", &CMiniGameWidget::OnEndGame)));
  _host.EndBinding();
}

// Each test gets a recording Lua state named "game", which the elements name with lua='game', a
// window from ControlTest, and a probe child whose log shows whenever the toolkit's own handling
// runs.
class MiniGameWidgetTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    g_Notes.clear();
    BindForMiniGames(*m_Lua);
    // Note and IdOf are global shortcuts, and tbl is the function group the elements name with
    // script_name_group. The global answer is what every test handler returns. Args prints the
    // widget's id and then each further argument: a userdata as "x,y", anything else through
    // tostring. For example, Args(w, pos, 0) with pos (50, 20) gives "mg 50,20 0".
    Run("Note = test.Note IdOf = test.IdOf tbl = {} answer = false "
        "function Rest(...) local t = {} for i, v in ipairs({...}) do "
        "  t[i] = type(v) == 'userdata' and (v.x .. ',' .. v.y) or tostring(v) end return table.concat(t, ' ') end "
        "function Args(w, ...) return IdOf(w) .. (select('#', ...) > 0 and ' ' .. Rest(...) or '') end");
    // Taken after the bindings and helpers are in place, so TearDown can check that every call the
    // widget made into Lua left the stack as it found it.
    m_Top = lua_gettop(m_Lua->GetState());
  }
  void TearDown() override {
    // m_Lua is null once a test has dropped the state, and then there is no stack to check.
    if (m_Lua) {
      EXPECT_EQ(lua_gettop(m_Lua->GetState()), m_Top) << "the Lua stack height changed";
    }
    ControlTest::TearDown();
  }
  void Run(const std::string& _chunk) { EXPECT_TRUE(m_Lua->Run(_chunk)) << _chunk; }
  // The messages the recording state collected from failed calls. Tests clear them or count them.
  std::vector<std::string>& Errors() { return m_Lua->m_Errors; }

  // The widget "mg" at (100, 100), 200 x 100, from its element's extra attributes, over a
  // probe that takes every mouse event.
  CMiniGameWidgetPtrT ShowGame(const std::string& _attributes) {
    // The probe is added after ShowWidget returns, so it is not yet a child when the on-load
    // function runs. It covers the widget's whole 200 x 100 area from its corner.
    const CMiniGameWidgetPtrT game = ShowWidget<CMiniGameWidget>(
        "mg", "<minigame_widget id='mg' x='100' y='100' width='200' height='100' " + _attributes + "/>", "");
    if (game) game->AddWidget(m_Probe);
    return game;
  }

  // Declared before m_Probe, and named "game" so that lua='game' finds it.
  std::unique_ptr<CRecordingLua> m_Lua = std::make_unique<CRecordingLua>("game");
  int m_Top = 0;
  EventLog m_Log;
  // With Takes set, the probe answers every mouse event as handled and logs it.
  boost::intrusive_ptr<CProbeWidget> m_Probe = [this] {
    auto probe = Probe("probe", 0, 0, 200, 100, 0, &m_Log);
    probe->Takes = true;
    return probe;
  }();
};

TEST_F(MiniGameWidgetTest, LoadReadsTheGroupAndCallsTheOnLoadFunctionOnceWithTheWidget) {
  Run("function tbl.Setup(w) Note('load ' .. IdOf(w)) w.SetOnMouseDownScriptName('OnDown') end "
      "function tbl.OnDown(w, pos, button) Note('down ' .. Args(w, pos, button)) return true end");
  // on_load_script is called as given, without the group prefix. Setup then sets only the short
  // name "OnDown", to which the group is added when the event comes.
  const CMiniGameWidgetPtrT game = ShowGame("lua='game' script_name_group='tbl.' on_load_script='tbl.Setup'");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"load mg"}));
  EXPECT_EQ(game->GetGroupScriptName(), "tbl.");
  EXPECT_EQ(game->GetOnLoadScriptName(), "tbl.Setup") << "used without the group";
  EXPECT_EQ(game->GetOnMouseDownScriptName(), "OnDown");
  EXPECT_EQ(game->GetLua(), m_Lua.get());

  // Through the widget manager: the group and the name give tbl.OnDown.
  Press(150, 120);
  // The press at window (150, 120) reaches the widget at (100, 100) as local (50, 20), and the
  // left button prints as 0. Because tbl.OnDown returned true, the probe never saw the press.
  EXPECT_EQ(g_Notes.back(), "down mg 50,20 0");
  EXPECT_TRUE(m_Log.empty()) << "the toolkit's handling was kept out";
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  EXPECT_EQ(game->GetGameResult(), 0.0f) << "no result set yet";
}

// Each event handler against its Lua function: what the function hears, and that only a
// true answer keeps the toolkit's handling (here the child probe) from running.
TEST_F(MiniGameWidgetTest, EachEventGoesToItsFunctionAndOnlyTrueKeepsTheToolkitOut) {
  const CMiniGameWidgetPtrT game = ShowGame("lua='game' script_name_group='tbl.'");
  ASSERT_NE(game, nullptr);
  // SetFlags(0) is applied to the probe before the cases run, so each case sees the probe in that
  // state.
  m_Probe->SetFlags(0);
  // heard is the one line Args notes for the call. probe is the probe's log line when the widget
  // falls back to the toolkit, and it is empty for the key and char events, which the probe does
  // not log.
  struct Case {
    CMiniGameWidget::ScriptEvent event;
    const char* name;
    std::function<bool(CMiniGameWidget&)> input;
    const char* heard;
    const char* probe;  // what the probe logs when the toolkit runs; "" when it hears nothing
  };
  // The handlers are called directly, not through the widget manager, so (7, 8) is already local
  // and arrives unchanged.
  const Vector<int> at(7, 8);
  // Right and left buttons print as 1 and 0. The char U+00E9 reaches Lua as its two-byte UTF-8
  // string.
  const Case cases[] = {
      {CMiniGameWidget::EventMouseDown, "OnDown", [&](CMiniGameWidget& _w) { return _w.OnMouseDown(at, CBaseWidget::RightButton, 2, false); },
       "mg 7,8 1 2 false", "probe down1 7,8 mods2"},
      {CMiniGameWidget::EventMouseUp, "OnUp", [&](CMiniGameWidget& _w) { return _w.OnMouseUp(at, CBaseWidget::LeftButton, 0, false); },
       "mg 7,8 0 0 false", "probe up0 7,8"},
      {CMiniGameWidget::EventMouseMove, "OnMove", [&](CMiniGameWidget& _w) { return _w.OnMouseMove(at, 1, false); },
       "mg 7,8 1 false", "probe move 7,8 mods1"},
      {CMiniGameWidget::EventDoubleClick, "OnDouble", [&](CMiniGameWidget& _w) { return _w.OnDoubleClick(at, 0, false); },
       "mg 7,8 0 false", "probe double 7,8"},
      {CMiniGameWidget::EventMouseWheel, "OnWheel", [&](CMiniGameWidget& _w) { return _w.OnMouseWheel(at, -3, 0, false); },
       "mg 7,8 -3 0 false", "probe wheel-3 7,8"},
      {CMiniGameWidget::EventKeyDown, "OnKey", [](CMiniGameWidget& _w) { return _w.OnKeyDown(65, 4, 9, true); },
       "mg 65 4 9 true", ""},
      {CMiniGameWidget::EventKeyUp, "OnKeyUp", [](CMiniGameWidget& _w) { return _w.OnKeyUp(66, 0, 1, false); },
       "mg 66 0 1 false", ""},
      {CMiniGameWidget::EventChar, "OnChar", [](CMiniGameWidget& _w) { return _w.OnChar(u'\u00e9', 0, 3, false); },
       "mg \xc3\xa9 0 3 false", ""},
  };
  // For each event, the name is set for that event only and the function is redefined to note its
  // arguments and return the global answer. Both answers are then tried.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    game->SetScriptName(c.event, c.name);
    Run(std::string("function tbl.") + c.name + "(...) Note(Args(...)) return answer end");
    for (const bool answer : {true, false}) {
      Run(std::string("answer = ") + (answer ? "true" : "false"));
      // Cleared per answer, so each expectation sees only the single call that follows.
      g_Notes.clear();
      m_Log.clear();
      const bool taken = c.input(*game);
      // The script hears the event exactly once whatever it answers.
      EXPECT_EQ(g_Notes, std::vector<std::string>({c.heard}));
      // A true answer is the widget's result, and the toolkit's handling (the probe) is skipped.
      if (answer) {
        EXPECT_TRUE(taken);
        EXPECT_TRUE(m_Log.empty());
      } else {
        // On false the toolkit runs. The probe logs a mouse event and takes it, so taken is true.
        // A key or char event leaves the probe silent and taken false. The result is therefore
        // whatever the toolkit answered.
        EXPECT_EQ(m_Log, *c.probe ? EventLog({c.probe}) : EventLog());
        EXPECT_EQ(taken, *c.probe != 0) << "the toolkit's own answer";
      }
    }
  }
  EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(MiniGameWidgetTest, ChildActionsReachTheScriptAndStillTheToolkit) {
  const CMiniGameWidgetPtrT game = ShowGame("lua='game' script_name_group='tbl.'");
  ASSERT_NE(game, nullptr);
  // Joined to the group, the name becomes tbl.OnChild.
  game->SetOnChildActionScriptName("OnChild");
  Run("function tbl.OnChild(w, action, child) Note(IdOf(w) .. ' ' .. action .. ' ' .. IdOf(child)) end");
  // Cleared so that only the event raised next is seen.
  m_Window->Events.clear();
  // The script hears the widget, the action and the child that raised it. The window still
  // receives "probe picked", so the script does not replace the toolkit's passing-on.
  m_Probe->RaiseEvent("picked");
  EXPECT_EQ(g_Notes, std::vector<std::string>({"mg picked probe"}));
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"probe picked"})) << "the toolkit passed it on";
}

TEST_F(MiniGameWidgetTest, TheUpdateFunctionRunsOnceAFrameAndNothingElseDoes) {
  const CMiniGameWidgetPtrT game = ShowGame("lua='game' script_name_group='tbl.'");
  ASSERT_NE(game, nullptr);
  Run("ticks = 0 function tbl.Tick(w) ticks = ticks + 1 end");
  // This frame runs before any update name is set and must not call Tick.
  Frame(20);
  game->SetOnUpdateScriptName("Tick");
  // Two frames after the name is set give exactly two calls, hence "ticks 2".
  Frame(20);
  Frame(20);
  Run("Note('ticks ' .. ticks)");
  EXPECT_EQ(g_Notes, std::vector<std::string>({"ticks 2"}));
}

TEST_F(MiniGameWidgetTest, PreferredSizeIsPerAxisTheGreaterOfTheToolkitsAndTheScripts) {
  const CMiniGameWidgetPtrT game = ShowGame("lua='game' script_name_group='tbl.'");
  ASSERT_NE(game, nullptr);
  // With no function named, the result is the toolkit's size, which is (0, 0) here.
  EXPECT_EQ(game->GetPreferredSize(), Vector<float>(0, 0)) << "no function named: the toolkit's";
  game->SetOnPreferredSizeScriptName("Size");
  Run("function tbl.Size(w) return test.FloatVector(-20, 300) end");
  // Per axis, the greater of the toolkit's (0, 0) and the script's (-20, 300): x = max(0, -20) = 0
  // and y = max(0, 300) = 300.
  EXPECT_EQ(game->GetPreferredSize(), Vector<float>(0, 300));
  Run("function tbl.Size(w) return 'wide' end");
  // A string cannot convert to a vector. The call logs one error and the script's answer becomes
  // (0, 0), so the greater is still (0, 0).
  EXPECT_EQ(game->GetPreferredSize(), Vector<float>(0, 0)) << "an answer of another type counts as a zero vector";
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "CallLuaFunction: return value can't be converted to desired type.");
}

TEST_F(MiniGameWidgetTest, EndGameTellsTheParentAndTheResultIsKept) {
  const CMiniGameWidgetPtrT game = ShowGame("lua='game' script_name_group='tbl.' on_load_script='Won'");
  ASSERT_NE(game, nullptr);
  Run("function Won(w) end");
  m_Window->Events.clear();
  // Finish uses the bound methods on the widget it is given: it sets the result and then ends the
  // game, which the window records as "mg end_game".
  Run("function Finish(w) w.SetGameResult(0.75) w.OnEndGame() end");
  vexbind::CallLuaFunction(*m_Lua, "Finish", game.get());
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"mg end_game"}));
  EXPECT_EQ(game->GetGameResult(), 0.75f);

  // Built alone, this widget has no parent. Its OnEndGame adds no event, so the count stays at the
  // one from Finish.
  const CMiniGameWidgetPtrT alone(new CMiniGameWidget("alone"));
  alone->OnEndGame();  // no parent: nothing
  EXPECT_EQ(m_Window->Events.size(), 1u);
}

// Bad names: an unknown state is logged and leaves the toolkit in charge; functions that do
// not exist or are not functions are reported and count as false.
TEST_F(MiniGameWidgetTest, UnknownStatesAndBadFunctionNamesLeaveTheToolkitInCharge) {
  LogCapture log;
  // No state is named "nowhere", so the widget logs that and keeps no state. Its on-load function
  // is never called.
  const CMiniGameWidgetPtrT orphan = ShowGame("lua='nowhere' script_name_group='tbl.' on_load_script='Setup'");
  ASSERT_NE(orphan, nullptr);
  EXPECT_TRUE(log.Contains("[gui][2]: minigame_widget \"mg\": no Lua state \"nowhere\", the scripts are not called"));
  EXPECT_EQ(orphan->GetLua(), nullptr);
  orphan->SetOnMouseDownScriptName("OnDown");
  Run("function tbl.OnDown() Note('called') return true end");
  // Without a state, tbl.OnDown is never called. The toolkit handles the press: the probe logs it
  // and its answer, true, is returned.
  EXPECT_TRUE(orphan->OnMouseDown(Vector<int>(1, 1), CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(m_Log.size(), 1u) << "the toolkit's handling ran";
  EXPECT_TRUE(g_Notes.empty());

  m_Log.clear();
  // Naming the state here binds the widget to "game" and calls Missing at once, so the error
  // appears before any event.
  orphan->SetOnLoadScriptName("Missing", "game");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "CallLuaFunction: error - can't find function Missing.");
  // tbl.OnNumber exists but is not a function, unlike tbl.OnNothing, which does not exist.
  Run("tbl.OnNumber = 5");
  // Each bad name reports one error and counts as false. The toolkit then runs, the probe takes
  // the press (so the result is true), and the probe logs it, which is two entries over both
  // names.
  for (const char* name : {"OnNothing", "OnNumber"}) {
    Errors().clear();
    orphan->SetOnMouseDownScriptName(name);
    EXPECT_TRUE(orphan->OnMouseDown(Vector<int>(1, 1), CBaseWidget::LeftButton, 0, false)) << name;
    EXPECT_EQ(Errors().size(), 1u) << name;
  }
  EXPECT_EQ(m_Log.size(), 2u);
}

TEST_F(MiniGameWidgetTest, AStateTheScriptsDroppedIsNeverCalled) {
  const CMiniGameWidgetPtrT game = ShowGame("lua='game' script_name_group='tbl.'");
  ASSERT_NE(game, nullptr);
  game->SetOnMouseDownScriptName("OnDown");
  game->SetOnUpdateScriptName("Tick");
  // Destroying the state must clear the widget's pointer to it. After that, events fall to the
  // toolkit and frames must not call Tick.
  m_Lua.reset();
  EXPECT_EQ(game->GetLua(), nullptr);
  EXPECT_TRUE(game->OnMouseDown(Vector<int>(1, 1), CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(m_Log.size(), 1u);
  Frame(20);

  // Configured again by name, a state made later under that name is used.
  CRecordingLua again("game");
  // The new state needs the bindings too, because Setup is handed the widget.
  BindForMiniGames(again);
  EXPECT_TRUE(again.Run("loaded = 0 function Setup(w) loaded = loaded + 1 end"));
  // Giving a state name looks the state up again, so the widget now uses the state made after the
  // first was dropped. Each call also runs the on-load function, which makes loaded 2 after the
  // second call.
  game->SetOnLoadScriptName("Setup", "game");
  EXPECT_EQ(game->GetLua(), &again);
  game->SetOnLoadScriptName("Setup", "game");
  EXPECT_TRUE(again.Run("assert(loaded == 2)"));
}

}  // namespace
