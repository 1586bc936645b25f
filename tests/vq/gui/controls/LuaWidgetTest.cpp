// Lua-driven widgets in a real Lua state: handlers that answer true, false, nothing, a number
// or fail, the widget's own behaviour when they do not take the event, lookups made once per
// handler until the table is set again, drawing replaced or extended, child events, per-widget
// instance tables, "Load" at every load, long table paths, and hosts unknown or destroyed.
#include <functional>
#include <memory>

#include "ControlTestSupport.h"
#include "vq/gui/WidgetScriptSupport.h"
#include "vq/gui/LuaWidget.h"
#include "vq/lua/LuaTestFixture.h"

namespace {

using namespace k47test;
using vq::gui::CLuaWidget;
using vq::gui::CLuaWidgetPtrT;

const char* SettingOf(const vq::core::CSettingsGroup* _settings, const char* _key) {
  return _settings && _key ? _settings->GetValue(_key).c_str() : "<none>";
}

// Binding runs between BeginBinding and EndBinding. The same binding serves the fixture's host and
// the temporary host made later, so chunks in either can call test.Note.
void BindForLuaWidgets(vexbind::CHost& _host) {
  _host.BeginBinding();
  vexbind::Namespace test("test");
  AddWidgetScriptBindings(test);
  _host.Bind(test.AddClass(vexbind::Class<vq::core::CSettingsGroup>("CSettingsGroup"))
                 .AddClass(vexbind::Class<CLuaWidget>("CLuaWidget")
                               .Base<CWidget>()
                               .Method("BaseDoDraw", &CLuaWidget::BaseDoDraw)
                               .Method("GetOverloadTable", &CLuaWidget::GetOverloadTable))
                 .AddFunction(vexbind::Function("SettingOf", &SettingOf)));
  _host.EndBinding();
}

class LuaWidgetTest : public ControlTest {
 protected:
  // The base setup runs first and the chunk needs the bindings, so the stack height is taken only
  // afterwards, as the baseline TearDown compares against.
  void SetUp() override {
    ControlTest::SetUp();
    g_Notes.clear();
    BindForLuaWidgets(*m_Lua);
    Run("Note = test.Note IdOf = test.IdOf SettingOf = test.SettingOf");
    m_Top = lua_gettop(m_Lua->GetState());
  }
  void TearDown() override {
    EXPECT_EQ(lua_gettop(m_Lua->GetState()), m_Top) << "the Lua stack height changed";
    ControlTest::TearDown();
  }
  // A chunk that fails fails the test and names the chunk.
  void Run(const std::string& _chunk) { EXPECT_TRUE(m_Lua->Run(_chunk)) << _chunk; }
  std::vector<std::string>& Errors() { return m_Lua->m_Errors; }

  // The widget "lw" at (100, 100), 200 x 100, of the state and table given, over a probe that
  // takes every event and fills it.
  CLuaWidgetPtrT ShowLuaWidget(const std::string& _table, const std::string& _lua = "ui") {
    // The templates text is empty and the widget is found by its id after the layout loads; the
    // probe is added as the last step.
    const CLuaWidgetPtrT widget = ShowWidget<CLuaWidget>(
        "lw",
        "<lua_widget id='lw' lua='" + _lua + "' lua_overload_table='" + _table +
            "' x='100' y='100' width='200' height='100'/>",
        "");
    if (widget) widget->AddWidget(m_Probe);
    return widget;
  }

  // Named 'ui' to match the lua attribute ShowLuaWidget uses by default.
  std::unique_ptr<CRecordingLua> m_Lua = std::make_unique<CRecordingLua>("ui");
  int m_Top = 0;
  EventLog m_Log;
  // The probe covers the whole widget from (0, 0), so any position in it hits the probe. Takes
  // makes it take every event, and Fill gives its drawing a colour to count. The broadcast flags
  // let key and character events reach it, which its log marks as broadcast.
  boost::intrusive_ptr<CProbeWidget> m_Probe = [this] {
    auto probe = Probe("probe", 0, 0, 200, 100, CWidget::BroadcastOnKeyDown | CWidget::BroadcastOnChar, &m_Log);
    probe->Takes = true;
    probe->Fill = 0xFF00FF00u;
    return probe;
  }();
};

TEST_F(LuaWidgetTest, HandlersTakeTheEventOnlyWhenTheyAnswerTrue) {
  // The handlers answer in different ways: true, false, nothing, the wheel's step count, a raised
  // error with no position prefix (level 0), and a text.
  Run("T = {} "
      "function T.OnMouseDown(w, pos, button, mods, broadcast) "
      "  Note('down ' .. pos.x .. ',' .. pos.y .. ' ' .. button .. ' ' .. tostring(broadcast)) return true end "
      "function T.OnKeyDown(w, key, mods, data, broadcast) Note('key ' .. key) return false end "
      "function T.OnMouseUp(w, pos, button, mods, broadcast) Note('up') end "
      "function T.OnMouseWheel(w, pos, steps, mods, broadcast) Note('wheel') return steps end "
      "function T.OnChar(w, c, mods, data, broadcast) error('broken char', 0) end "
      "function T.OnDoubleClick(w, pos, mods, broadcast) return 'yes' end");
  const CLuaWidgetPtrT widget = ShowLuaWidget("T");
  ASSERT_NE(widget, nullptr);
  // The error the host records when a handler's answer cannot be read, as with nothing or a text.
  const char* const convert = "CallLuaFunction: return value can't be converted to desired type.";
  // act's answer is compared with result; notes, probe and errors hold the expected g_Notes, probe
  // log and host errors.
  struct Case {
    const char* what;
    std::function<bool()> act;
    bool result;
    std::vector<std::string> notes;
    EventLog probe;
    std::vector<std::string> errors;
  };
  CLuaWidget& w = *widget;
  const Vector<int> at(10, 20);
  // Only true and a nonzero number take the event outright. False, zero, nothing, an error, a text
  // or no handler let the probe have it, and then the result comes from the widget's own handling:
  // true where the probe took a mouse event, false for the key and the character, which reach it
  // only as broadcasts. RightButton arrives in Lua as 1.
  const Case cases[] = {
      {"true", [&] { return w.OnMouseDown(at, CBaseWidget::RightButton, 0, false); }, true, {"down 10,20 1 false"}, {}, {}},
      {"false", [&] { return w.OnKeyDown(65, 0, 0, false); }, false, {"key 65"}, {"probe keydown 65 broadcast"}, {}},
      {"nothing", [&] { return w.OnMouseUp(at, CBaseWidget::LeftButton, 0, false); }, true, {"up"}, {"probe up0 10,20"},
       {convert}},
      {"a number", [&] { return w.OnMouseWheel(at, 1, 0, false); }, true, {"wheel"}, {}, {}},
      {"zero", [&] { return w.OnMouseWheel(at, 0, 0, false); }, true, {"wheel"}, {"probe wheel0 10,20"}, {}},
      {"an error", [&] { return w.OnChar(u'a', 0, 0, false); }, false, {}, {"probe char 97 broadcast"}, {"broken char"}},
      {"a text", [&] { return w.OnDoubleClick(at, 0, false); }, true, {}, {"probe double 10,20"}, {convert}},
      {"no handler", [&] { return w.OnMouseMove(at, 0, false); }, true, {}, {"probe move 10,20"}, {}},
  };
  // Each case starts from empty notes, log and errors.
  for (const Case& c : cases) {
    g_Notes.clear();
    m_Log.clear();
    Errors().clear();
    EXPECT_EQ(c.act(), c.result) << c.what;
    EXPECT_EQ(g_Notes, c.notes) << c.what;
    EXPECT_EQ(m_Log, c.probe) << c.what;
    EXPECT_EQ(Errors(), c.errors) << c.what;
  }
}

TEST_F(LuaWidgetTest, AbsentHandlersAreLookedUpOnceUntilTheTableIsSetAgain) {
  // Absent keys of the table go through __index, which counts them.
  Run("Lookups = {} T = setmetatable({}, {__index = function(t, k) Lookups[k] = (Lookups[k] or 0) + 1 end}) "
      "function T.OnMouseDown(w) return true end");
  const CLuaWidgetPtrT widget = ShowLuaWidget("T");
  ASSERT_NE(widget, nullptr);
  // Reads Lookups[_name] and pops both the Lookups table and the value, keeping the stack as
  // TearDown expects; an uncounted name gives 0.
  auto lookups = [&](const char* _name) {
    lua_State* state = m_Lua->GetState();
    lua_getglobal(state, "Lookups");
    lua_getfield(state, -1, _name);
    const int count = lua_isnumber(state, -1) ? static_cast<int>(lua_tointeger(state, -1)) : 0;
    lua_pop(state, 2);
    return count;
  };
  // Taken before the rounds of events, so it holds only what the load looked up.
  const int createInstance = lookups("__CreateInstance");
  // Five rounds of every kind of event, update and draw: a widget that looked handlers up at every
  // call would count 5 or more.
  for (int i = 0; i < 5; ++i) {
    Click(150, 150);
    Move(160, 150);
    Manager().OnKeyDown(65, 0, 0);
    Wheel(150, 150, 1);
    Frame(20);
    Manager().Draw(m_Renderer.Renderer());
  }
  EXPECT_TRUE(m_Log.size() > 0) << "the probe took what the table did not";
  for (const char* handler : {"OnMouseUp", "OnMouseMove", "OnKeyDown", "OnMouseWheel", "DoUpdate", "DoDraw"})
    EXPECT_EQ(lookups(handler), 1) << handler;
  EXPECT_EQ(lookups("OnMouseDown"), 0) << "a present handler costs no failed lookup";
  EXPECT_EQ(lookups("Load"), 1) << "looked up once at the load";
  EXPECT_EQ(createInstance, 1) << "asked once, and reported missing";

  // Added after its lookup: not seen until the table is set again.
  Run("function T.OnKeyDown(w) Note('late key') return true end");
  // The key goes through the window manager, and the remembered absence hides the new handler.
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_TRUE(g_Notes.empty());
  // Setting the table again drops what was remembered, so the next key finds the handler.
  widget->SetOverloadTable("T");
  Manager().OnKeyDown(65, 0, 0);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"late key"}));
  // The reset itself looks nothing up: OnMouseUp is counted again only at the next click.
  EXPECT_EQ(lookups("OnMouseUp"), 1);
  Click(150, 150);
  EXPECT_EQ(lookups("OnMouseUp"), 2) << "forgotten with the table";

  // Found, then taken away: the call reports it and the widget's own behaviour runs.
  Run("T.OnKeyDown = nil");
  Errors().clear();
  m_Log.clear();
  // OnKeyDown was found last time and is now nil, so the call fails with an error and the probe
  // gets the key.
  Manager().OnKeyDown(66, 0, 0);
  EXPECT_EQ(Errors(), std::vector<std::string>({"CallLuaFunction: error - can't find function T.OnKeyDown."}));
  EXPECT_EQ(m_Log, EventLog({"probe keydown 66 broadcast"}));
}

TEST_F(LuaWidgetTest, DrawingIsExtendedOrReplaced) {
  // False or nothing keeps the widget's own drawing, which draws the probe; true replaces it;
  // calling BaseDoDraw before answering true draws it anyway.
  const struct {
    const char* body;
    int probeFills;
  } cases[] = {{"return false", 1}, {"return true", 0}, {"w.BaseDoDraw(r) return true", 1}, {"", 1}};
  for (const auto& c : cases) {
    // Each case redefines T and loads a new widget, so the new DoDraw is read.
    Run(std::string("T = {} function T.DoDraw(w, r) Note('draw') ") + c.body + " end");
    const CLuaWidgetPtrT widget = ShowLuaWidget("T");
    ASSERT_NE(widget, nullptr);
    g_Notes.clear();
    m_Renderer.ClearDraws();
    widget->Draw(&m_Renderer.Renderer());
    int fills = 0;
    // Counts vertices in the probe's fill colour; only whether any exist matters.
    for (const vq::graphics::ScreenVertex& v : m_Renderer.Vertices()) fills += v.diffuse == m_Probe->Fill;
    EXPECT_EQ(fills > 0 ? 1 : 0, c.probeFills) << c.body;
    EXPECT_EQ(g_Notes, std::vector<std::string>({"draw"})) << c.body;
    // The probe is detached, the widget updated and FlagDead cleared on the probe, so the next
    // case's widget can add it.
    widget->RemoveWidget(m_Probe);
    widget->Update();
    m_Probe->RemFlags(CBaseWidget::FlagDead);
  }
}

// A lua_widget reads every handler's answer: an update or draw handler that returns nothing
// is reported at every call, so every frame.
TEST_F(LuaWidgetTest, UpdateAndDrawHandlersThatReturnNothingAreReportedAtEveryFrame) {
  // Two handlers answer nothing, each called once a frame, so 3 frames give 3 * 2 = 6 identical
  // errors.
  Run("T = {} function T.DoUpdate(w) end function T.DoDraw(w, r) end");
  const CLuaWidgetPtrT widget = ShowLuaWidget("T");
  ASSERT_NE(widget, nullptr);
  Errors().clear();
  for (int frame = 0; frame < 3; ++frame) {
    Frame(20);
    widget->Draw(&m_Renderer.Renderer());
  }
  EXPECT_EQ(Errors(), std::vector<std::string>(6, "CallLuaFunction: return value can't be converted to desired type."));
}

TEST_F(LuaWidgetTest, ChildEventsReachTheParentUnlessTheTableTakesThem) {
  // OnChildAction takes only 'taken'; DoUpdate notes the id of the widget it is given.
  Run("T = {} function T.OnChildAction(w, event, child) Note(event .. ' ' .. IdOf(child)) "
      "  return event == 'taken' end "
      "function T.DoUpdate(w) Note('update ' .. IdOf(w)) return true end");
  const CLuaWidgetPtrT widget = ShowLuaWidget("T");
  ASSERT_NE(widget, nullptr);
  g_Notes.clear();
  // The probe raises both events as a child of lw: the table sees both, and only 'passed' reaches
  // the window.
  m_Probe->RaiseEvent("taken");
  m_Probe->RaiseEvent("passed");
  EXPECT_EQ(g_Notes, std::vector<std::string>({"taken probe", "passed probe"}));
  EXPECT_EQ(m_Window->Events, std::vector<std::string>({"probe passed"}));
  g_Notes.clear();
  // One frame runs DoUpdate once, with the widget itself as w.
  Frame(20);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"update lw"}));
}

TEST_F(LuaWidgetTest, AnInstanceTableTakesThePlaceOfTheTable) {
  // Each call of __CreateInstance makes a fresh global table (Instance1 for the first widget) and
  // returns its name. That name becomes the widget's table path in place of T.
  Run("Count = 0 T = {} function T.__CreateInstance() Count = Count + 1 "
      "  local name = 'Instance' .. Count _G[name] = {OnKeyDown = function(w, key) Note(name .. ' ' .. key) "
      "  return true end} return name end "
      "function T.OnKeyDown(w) Note('shared') return true end");
  const CLuaWidgetPtrT widget = ShowLuaWidget("T");
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetOverloadTable(), "Instance1");
  // Handled by Instance1, not by T's shared OnKeyDown.
  widget->OnKeyDown(70, 0, 0, false);
  EXPECT_EQ(g_Notes, std::vector<std::string>({"Instance1 70"}));
  EXPECT_TRUE(Errors().empty());

  Run("U = {} function U.OnKeyDown(w) Note('plain') return true end");
  // U has no __CreateInstance, so the missing function is reported and U itself is used.
  widget->SetOverloadTable("U");
  EXPECT_EQ(Errors(), std::vector<std::string>({"CallLuaFunction: error - can't find function U.__CreateInstance."}));
  EXPECT_EQ(widget->GetOverloadTable(), "U") << "the path is kept";
  widget->OnKeyDown(71, 0, 0, false);
  EXPECT_EQ(g_Notes.back(), "plain");
}

TEST_F(LuaWidgetTest, LoadIsLookedUpAtEveryLoad) {
  // Returning an empty name keeps T as the table and avoids the missing __CreateInstance error.
  Run("T = {} function T.__CreateInstance() return '' end");
  const CXmlSettings settings("<lua_widget id='loaded' lua='ui' lua_overload_table='T' flavour='mint'/>");
  const CXmlSettings templates("<GUITemplates/>");
  // Built directly and loaded by hand, outside any window.
  const CLuaWidgetPtrT widget(new CLuaWidget("", 0, 0));
  // T has no Load yet, so nothing is noted.
  widget->Load(settings.Node(), templates.Node());
  EXPECT_TRUE(g_Notes.empty());
  // Load is defined after the first load, yet the second load calls it, passing the widget and the
  // settings node that holds the flavour attribute.
  Run("function T.Load(w, settings, templates) Note('load ' .. IdOf(w) .. ' ' .. SettingOf(settings, 'flavour')) end");
  widget->Load(settings.Node(), templates.Node());
  EXPECT_EQ(g_Notes, std::vector<std::string>({"load loaded mint"}));
  EXPECT_TRUE(Errors().empty());
  const vq::gui::WidgetPtrT made(vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>("lua_widget")));
  ASSERT_NE(dynamic_cast<CLuaWidget*>(made.get()), nullptr);
}

TEST_F(LuaWidgetTest, LongTablePathsWork) {
  // 'Deep.' plus 195 characters makes a path of 5 + 195 = 200 characters.
  const std::string key(195, 'k');
  Run("Deep = {} Deep." + key + " = {} function Deep." + key + ".OnKeyDown(w) Note('deep') return true end " +
      "function Deep." + key + ".__CreateInstance() return '' end");
  const CLuaWidgetPtrT widget = ShowLuaWidget("Deep." + key);
  ASSERT_NE(widget, nullptr);
  ASSERT_EQ(widget->GetOverloadTable().size(), 200u);
  // The deep table's handler takes the key, so the probe logs nothing.
  EXPECT_TRUE(widget->OnKeyDown(65, 0, 0, false));
  EXPECT_EQ(g_Notes, std::vector<std::string>({"deep"}));
  EXPECT_TRUE(m_Log.empty());
}

TEST_F(LuaWidgetTest, AnUnknownOrDestroyedHostMeansTheWidgetsOwnBehaviour) {
  Run("T = {} function T.OnKeyDown(w) Note('ui') return true end");
  // No host is named 'nobody': GetLua is null, the path is kept, and events go to the widget's own
  // behaviour.
  const CLuaWidgetPtrT unknown = ShowLuaWidget("T", "nobody");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->GetLua(), nullptr);
  EXPECT_EQ(unknown->GetOverloadTable(), "T");
  EXPECT_FALSE(unknown->OnKeyDown(65, 0, 0, false));
  EXPECT_EQ(m_Log, EventLog({"probe keydown 65 broadcast"}));

  // A second host bound like the first; SetLua finds it by the name 'temporary'.
  auto temporary = std::make_unique<CRecordingLua>("temporary");
  BindForLuaWidgets(*temporary);
  ASSERT_TRUE(temporary->Run("T = {} function T.OnKeyDown(w) test.Note('temporary') return true end "
                             "function T.__CreateInstance() return '' end"));
  // Switching host and then setting the table again lets the call reach the new state.
  unknown->SetLua("temporary");
  unknown->SetOverloadTable("T");
  EXPECT_TRUE(unknown->OnKeyDown(65, 0, 0, false));
  EXPECT_EQ(g_Notes, std::vector<std::string>({"temporary"}));
  // The widget notices that the host is destroyed: GetLua goes null, and the next key reaches only
  // the probe.
  temporary.reset();
  EXPECT_EQ(unknown->GetLua(), nullptr);
  m_Log.clear();
  EXPECT_FALSE(unknown->OnKeyDown(65, 0, 0, false));
  EXPECT_EQ(m_Log, EventLog({"probe keydown 65 broadcast"})) << "no call into the destroyed host";
  EXPECT_EQ(g_Notes.size(), 1u);
}

}  // namespace
