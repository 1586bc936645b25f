// The scene widget on a level built from quest XML, with input through the real widget
// manager and the quest's hooks recorded by a real "qe_level" state that is also the thread
// manager's: hit testing, the click road in its exact order, generated object functions and
// their cache, focus, dragging, closing, the border's geometry and drawing, and what happens
// when states, hooks, scripts or templates are missing or bad.
#include <algorithm>
#include <functional>
#include <memory>

#include "SceneWidgetTestSupport.h"
#include "quest/Cursor.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/LuaThreadManager.h"
#include "quest/QuestTestSupport.h"
#include "quest/SceneGroup.h"
#include "quest/SceneObject.h"
#include "quest/ScriptNameCache.h"
#include "vq/gui/controls/ControlTestSupport.h"

namespace {

using namespace k47test;
using qe::CBaseSceneObject;
using qe::CSceneWidget;
using qe::CSceneWidgetPtrT;
using Calls = std::vector<std::string>;

const char* const kLevel = R"x(<level id="L">
 <scene id="room" size="800 500" offset="0 0" flags="1">
  <objects>
   <object type="image" id="bg" object_flags="1" offset="400 250" size="800 500" image_id="opaque" color="-1"/>
   <object type="image" id="key" hint="A key" offset="100 100" size="40 40" image_id="opaque" color="-1"
           s1="Rec('key click', self)" s2="Rec('key enter', self)" s3="Rec('key leave', self)" s4="Rec('key use', self)"/>
   <object type="image" id="plain" offset="200 100" size="40 40" image_id="opaque" color="-1"/>
   <group id="door" s1="Rec('door click', self)">
    <object type="image" id="open" offset="300 100" size="40 40" image_id="opaque" color="-1"/>
    <object type="image" id="shut" object_flags="2" offset="300 200" size="40 40" image_id="opaque" color="-1"/>
   </group>
   <group id="safe" object_flags="2">
    <object type="image" id="dial" offset="400 100" size="40 40" image_id="opaque" color="-1" s1="Rec('dial', self)"/>
   </group>
   <object type="image" id="ring" offset="500 100" size="100 50" image_id="probe" color="-1" s1="Rec('ring', self)"/>
  </objects>
  <areas>
   <area id="exit" s1="Rec('exit click', self)">
    <point offset="60 60"/><point offset="160 60"/><point offset="160 160"/><point offset="60 160"/>
   </area>
   <area id="shelf" object_flags="1" s1="Rec('shelf', self)">
    <point offset="600 300"/><point offset="700 300"/><point offset="700 400"/><point offset="600 400"/>
   </area>
  </areas>
 </scene>
</level>)x";

// A window whose child events join the recorded calls, so their order shows.
class CRecordingWindow : public CEventWindow {
 public:
  explicit CRecordingWindow(CRecordingLua& _lua) : m_Lua(_lua) {}
  void OnChildAction(const char* _event, CWidget* _child) override {
    m_Lua.Run(std::string("Rec('window ") + _event + " " + (_child ? _child->GetId().c_str() : "") + "')");
    CEventWindow::OnChildAction(_event, _child);
  }

 private:
  CRecordingLua& m_Lua;
};

class SceneWidgetTest : public ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    BindQuestHooks(*m_Lua);
    ASSERT_TRUE(m_Lua->Run(RecordingQuestScript()));
    qe::g_LuaThreadManager::Instance().SetLua(*m_Lua);
    qe::CCursor::Instance()->SetIsDrag(false);
    const CParsedXml xml(kLevel);
    m_Level->Load(xml.Element(), false);
    m_Scene = m_Level->GetSceneById("room");
    ASSERT_NE(m_Scene, nullptr);
  }
  void TearDown() override {
    if (m_Level) m_Level->UpdateFocusedObject(nullptr);
    qe::g_LuaThreadManager::Instance().Clear();
    ControlTest::TearDown();
  }

  // The scene widget "sw" at the window's origin showing the room, in a window of its own.
  CSceneWidgetPtrT ShowRoom(const std::string& _attributes = "", const std::string& _templates = "") {
    const CXmlSettings settings("<window id='main' width='1024' height='768' moveable='false'>"
                                "<scene_widget id='sw' x='0' y='0' " + _attributes + "/></window>");
    const CXmlSettings templates("<GUITemplates>" + _templates + "</GUITemplates>");
    m_Window = new CRecordingWindow(*m_Lua);
    m_Window->Load(settings.Node(), templates.Node());
    MakeMain(m_Window);
    const CSceneWidgetPtrT widget = Find<CSceneWidget>(m_Window, "sw");
    if (widget) widget->SetScene(m_Scene);
    Run("calls = {}");
    return widget;
  }

  void Run(const std::string& _chunk) { EXPECT_TRUE(m_Lua->Run(_chunk)) << _chunk; }
  std::string Global(const std::string& _expression) {
    m_Lua->Run("__value = tostring(" + _expression + ")");
    lua_getglobal(m_Lua->GetState(), "__value");
    const std::string value = lua_isstring(m_Lua->GetState(), -1) ? lua_tostring(m_Lua->GetState(), -1) : "<error>";
    lua_pop(m_Lua->GetState(), 1);
    return value;
  }
  // The calls recorded since the last take.
  Calls TakeCalls() {
    Calls calls;
    const int count = std::stoi(Global("#calls"));
    for (int i = 1; i <= count; ++i) calls.push_back(Global("calls[" + std::to_string(i) + "]"));
    Run("calls = {}");
    return calls;
  }
  // The function name of the last "CreateScript" call in _calls.
  static std::string CreatedName(const Calls& _calls) {
    for (auto it = _calls.rbegin(); it != _calls.rend(); ++it)
      if (it->rfind("CreateScript ", 0) == 0) return it->substr(13, it->find(' ', 13) - 13);
    return std::string();
  }
  std::string SourceOf(const std::string& _function) { return Global("debug.getinfo(" + _function + ", 'S').source"); }
  void RunThreads() { qe::g_LuaThreadManager::Instance().Update(); }
  CBaseSceneObject* Object(const char* _id) { return m_Level->FindObjectById(_id, true, true); }

  // What a hook may make the engine let go of in the middle of a click or a focus change: the
  // shown scene (with every object in it), or the level itself.
  static SceneWidgetTest*& Dropping() {
    static SceneWidgetTest* s_Dropping = nullptr;
    return s_Dropping;
  }
  static void DropRoom() {
    SceneWidgetTest& test = *Dropping();
    if (const CSceneWidgetPtrT widget = Find<CSceneWidget>(test.m_Window, "sw")) widget->SetScene(nullptr);
    test.m_Level->RemoveScene(test.m_Scene);
    test.m_Scene = nullptr;
  }
  static void DropLevel() { Dropping()->m_Level.reset(); }

  std::unique_ptr<CRecordingLua> m_Lua = std::make_unique<CRecordingLua>("qe_level");
  qe::LevelPtrT m_Level{new qe::CLevel()};
  qe::CScene* m_Scene = nullptr;
  boost::intrusive_ptr<CRecordingWindow> m_Window;
};

TEST_F(SceneWidgetTest, AClickOnAnObjectRunsTheClickRoadInItsOrder) {
  ASSERT_NE(ShowRoom(), nullptr);
  Press(100, 100);
  const Calls calls = TakeCalls();
  const std::string name = CreatedName(calls);
  ASSERT_EQ(name.rfind(CSceneWidget::GeneratedFunctionPrefix, 0), 0u) << name;
  EXPECT_EQ(calls, Calls({"IsClikThread", "SetModifyFlag false", "SetClickPos 100,100", "SetScriptObject object key",
                          "CreateScript " + name + " object key", "GetModifyFlag", "wrong_click 100,100", "clear_cursor"}));
  EXPECT_EQ(SourceOf(name), "function " + name +
                                "(self)\npre_click_event()\nRec('key click', self)\nwrone_item_click()\npost_click_event()\nend");

  // The next frame's pump runs it with the object as self.
  RunThreads();
  EXPECT_EQ(TakeCalls(), Calls({"pre_click_event", "key click object key", "wrone_item_click", "post_click_event"}));

  // The second click reuses the function without defining it again.
  Run("first = " + name);
  Release(100, 100);
  Press(100, 100);
  EXPECT_EQ(CreatedName(TakeCalls()), name);
  EXPECT_EQ(Global(name + " == first"), "true");
  EXPECT_TRUE(m_Lua->m_Errors.empty()) << m_Lua->m_Errors.front();
}

// The engine goes on using the clicked object, the focused one and the level after each hook;
// a hook that drops them leaves them alive until the engine is done (a freed read shows under
// the sanitizers, a freed level's write also in the plain build's later use).
TEST_F(SceneWidgetTest, AHookThatDropsTheSceneOrLevelLeavesWhatTheEngineStillUsesAlive) {
  m_Lua->BeginBinding();
  m_Lua->Bind(vexbind::Namespace("test")
                  .AddFunction(vexbind::Function("DropRoom", &DropRoom))
                  .AddFunction(vexbind::Function("DropLevel", &DropLevel)));
  m_Lua->EndBinding();
  Dropping() = this;
  const struct {
    const char* hook;  // replaced by one that drops, then does as before
    const char* drop;
    int x, y;
    bool click;         // a press, else a move onto the object
    const char* after;  // the last recorded call naming the object
  } cases[] = {
      {"IsClikThread", "DropRoom", 100, 100, true, "CreateScript object key"},
      {"quest.SetModifyFlag", "DropRoom", 100, 100, true, "CreateScript object key"},
      // The group went with the room before its state's click looked for a script.
      {"quest.SetClickPos", "DropRoom", 300, 100, true, "CreateScript object open"},
      {"quest.SetClickPos", "DropRoom", 70, 70, true, "CreateScript object exit"},
      {"quest.SetScriptObject", "DropRoom", 300, 100, true, "CreateScript object door"},
      {"quest.SetClickPos", "DropLevel", 100, 100, true, "CreateScript object key"},
      {"cursor_lua_widget.SetGameCursor", "DropLevel", 100, 100, false, "key enter object key"},
      {"cursor_lua_widget.SetGameCursor", "DropRoom", 300, 100, false, "SetGameCursor door"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.hook) + " " + c.drop);
    if (!m_Level) {
      m_Level = new qe::CLevel();
      m_Level->Load(CParsedXml(kLevel).Element(), false);
    }
    m_Scene = m_Level->GetSceneById("room");
    ASSERT_NE(ShowRoom(), nullptr);
    // Once the hook let go of its argument, a collection frees whatever the engine alone holds.
    Run(std::string("run_at_once = true local before = ") + c.hook + " " + c.hook + " = function(a) " + c.hook +
        " = before local r = before(a) a = nil test." + c.drop + "() collectgarbage() return r end");
    if (c.click) {
      Press(c.x, c.y);
      Release(c.x, c.y);
    } else {
      Move(c.x, c.y);
    }
    Calls calls = TakeCalls();
    for (std::string& call : calls) {
      // The generated function's name is no matter here.
      if (call.rfind("CreateScript ", 0) == 0) call = "CreateScript" + call.substr(call.find(' ', 13));
    }
    EXPECT_NE(std::find(calls.begin(), calls.end(), c.after), calls.end()) << ::testing::PrintToString(calls);
    if (m_Level) m_Level->UpdateFocusedObject(nullptr);
    m_Level.reset();
    MakeMain(nullptr);
    m_Window.reset();
  }
  EXPECT_TRUE(m_Lua->m_Errors.empty()) << m_Lua->m_Errors.front();
}

TEST_F(SceneWidgetTest, AScriptThatSetsTheModifyFlagAtOnceGetsNoWrongClick) {
  ASSERT_NE(ShowRoom(), nullptr);
  m_Scene->IsContentObject("key")->SetLuaScript("quest.SetModifyFlag(true)", CBaseSceneObject::ScriptMouseClick);
  Run("run_at_once = true");
  Press(100, 100);
  const Calls calls = TakeCalls();
  EXPECT_EQ(Calls(calls.begin() + 5, calls.end()),
            Calls({"pre_click_event", "SetModifyFlag true", "wrone_item_click", "post_click_event", "GetModifyFlag",
                   "clear_cursor"}));
}

TEST_F(SceneWidgetTest, EveryMouseButtonClicksTheSameWay) {
  ASSERT_NE(ShowRoom(), nullptr);
  Calls first;
  for (const auto button : {CBaseWidget::LeftButton, CBaseWidget::RightButton, CBaseWidget::MiddleButton}) {
    Press(100, 100, button);
    Release(100, 100, button);
    const Calls calls = TakeCalls();
    if (first.empty()) first = calls;
    EXPECT_EQ(calls, first) << button;
  }
  EXPECT_EQ(first.size(), 8u);
}

// Which object a click at a scene point reaches: objects before areas, hidden states and
// states of hidden groups never, transparent pixels never, disabled objects and areas never.
TEST_F(SceneWidgetTest, HitTestingTakesTheFirstShownObjectElseTheFirstEnabledArea) {
  const CSceneWidgetPtrT widget = ShowRoom();
  ASSERT_NE(widget, nullptr);
  struct Case {
    int x, y;
    const char* hit;
    const char* target;  // what the script acts on
  };
  const Case cases[] = {
      {100, 100, "key", "key"},    // over the area too: the object wins
      {70, 70, "exit", "exit"},    // the area alone
      {300, 100, "open", "door"},  // a shown state, whose group has the script
      {300, 200, "", ""},          // a hidden state
      {400, 100, "", ""},          // a shown state of a hidden group
      {455, 80, "ring", "ring"},   // an opaque pixel
      {470, 90, "", ""},           // a transparent pixel
      {650, 350, "", ""},          // a disabled area
      {700, 450, "", ""},          // the disabled background only
  };
  for (const Case& c : cases) {
    CBaseSceneObject* found = widget->FindObjectAt(Vector<int>(c.x, c.y));
    EXPECT_EQ(found ? found->GetIdRef() : std::string(), c.hit) << c.x << "," << c.y;
    Press(c.x, c.y);
    const Calls calls = TakeCalls();
    if (*c.hit) {
      ASSERT_EQ(calls.size(), 8u) << c.x << "," << c.y;
      EXPECT_EQ(calls[4].substr(calls[4].rfind(' ') + 1), c.target);
    } else {
      const std::string at = std::to_string(c.x) + "," + std::to_string(c.y);
      EXPECT_EQ(calls, Calls({"IsClikThread", "wrong_click " + at, "clear_cursor"})) << at;
    }
  }
}

TEST_F(SceneWidgetTest, WhileAClickThreadRunsNothingHappens) {
  ASSERT_NE(ShowRoom(), nullptr);
  Run("click_thread = true");
  for (const auto& at : {Vector<int>(100, 100), Vector<int>(700, 450)}) {
    Press(at.x, at.y);
    EXPECT_EQ(TakeCalls(), Calls({"IsClikThread"})) << at.x;
  }
  m_Level->UpdateFocusedObject(Object("key"));
  EXPECT_EQ(TakeCalls(), Calls({"IsClikThread", "SetGameCursor key"})) << "no enter script";
}

TEST_F(SceneWidgetTest, StatesWithoutScriptRunTheirGroupsAndObjectsWithoutAnyRunTheEmptyFunction) {
  ASSERT_NE(ShowRoom(), nullptr);
  Press(300, 100);
  Calls calls = TakeCalls();
  EXPECT_EQ(calls[3], "SetScriptObject object door") << "the group is the target";
  RunThreads();
  EXPECT_EQ(TakeCalls()[1], "door click object door");

  Press(200, 100);
  calls = TakeCalls();
  EXPECT_EQ(calls[4], "CreateScript empty_script_function object plain");
  EXPECT_EQ(qe::FindScriptName(Object("plain"), CBaseSceneObject::ScriptMouseClick), "") << "nothing cached";
  CSceneWidget::RunMouseEnterScript(Object("plain"));
  EXPECT_EQ(TakeCalls(), Calls({"IsClikThread"})) << "an enter without script runs nothing";

  // A disabled group stops its states' scripts, also when scripts run them directly.
  Object("door")->RaiseObjectFlag(CBaseSceneObject::ObjectFlagDisable);
  ShowRoom()->RunMouseCickScript(Object("open"), Vector<float>(1, 2));
  EXPECT_EQ(TakeCalls(), Calls({"IsClikThread", "SetModifyFlag false", "SetClickPos 1,2", "GetModifyFlag",
                                "wrong_click 1,2", "clear_cursor"}));
}

TEST_F(SceneWidgetTest, ClearingTheCacheGivesTheNextClickANewFunction) {
  ASSERT_NE(ShowRoom(), nullptr);
  Press(100, 100);
  const std::string first = CreatedName(TakeCalls());
  CSceneWidget::ClearScriptCache();
  EXPECT_EQ(qe::GetScriptNameCount(), 0u);
  Press(100, 100);
  const std::string second = CreatedName(TakeCalls());
  EXPECT_EQ(std::stoi(second.substr(16)), std::stoi(first.substr(16)) + 1);
}

TEST_F(SceneWidgetTest, InventoryEnterAndLeaveScriptsHaveTheirOwnFrames) {
  const CSceneWidgetPtrT widget = ShowRoom();
  ASSERT_NE(widget, nullptr);
  widget->RunIventoryClickScript(Object("key"));
  Calls calls = TakeCalls();
  std::string name = CreatedName(calls);
  EXPECT_EQ(calls, Calls({"SetScriptObject object key", "CreateScript " + name + " object key"}));
  EXPECT_EQ(SourceOf(name), "function " + name + "(self)\npre_click_event()\nRec('key use', self)\npost_click_event()\nend");

  // The pointer over the key: its enter script; away from it (still inside): its leave script.
  Move(100, 100);
  calls = TakeCalls();
  name = CreatedName(calls);
  EXPECT_EQ(calls, Calls({"IsClikThread", "CreateScript " + name + " object key", "SetGameCursor key"}));
  EXPECT_EQ(SourceOf(name), "function " + name + "(self)\nRec('key enter', self)\nend");
  EXPECT_EQ(m_Level->GetFocusedObject(), Object("key"));
  Move(700, 450);
  calls = TakeCalls();
  EXPECT_EQ(calls, Calls({"IsClikThread", "CreateScript " + CreatedName(calls) + " object key", "DropGameCursor"}));
  EXPECT_EQ(m_Level->GetFocusedObject(), nullptr);
}

TEST_F(SceneWidgetTest, APointerPastTheWidgetsSizeLeavesTheFocusAlone) {
  const CSceneWidgetPtrT widget = ShowRoom();
  ASSERT_NE(widget, nullptr);
  m_Level->UpdateFocusedObject(Object("key"));
  TakeCalls();
  EXPECT_TRUE(widget->OnMouseMove(Vector<int>(801, 10), 0, false));
  EXPECT_EQ(m_Level->GetFocusedObject(), Object("key"));
  EXPECT_FALSE(widget->OnMouseMove(Vector<int>(100, 100), 0, true)) << "a broadcast is not taken";

  // A scene without level drives no focus.
  const qe::ScenePtrT alone(new qe::CScene());
  alone->SetSize(Vector<float>(100, 100));
  widget->SetScene(alone.get());
  EXPECT_TRUE(widget->OnMouseMove(Vector<int>(10, 10), 0, false));
  EXPECT_EQ(m_Level->GetFocusedObject(), Object("key"));
}

TEST_F(SceneWidgetTest, ReleasingADraggedItemClicksWhereItIsDropped) {
  ASSERT_NE(ShowRoom(), nullptr);
  Release(100, 100);
  EXPECT_TRUE(TakeCalls().empty()) << "a release without a drag is no click";
  qe::CCursor::Instance()->SetIsDrag(true);
  Release(100, 100);
  const Calls calls = TakeCalls();
  ASSERT_EQ(calls.size(), 8u);
  EXPECT_EQ(calls[2], "SetClickPos 100,100");
  EXPECT_FALSE(qe::CCursor::Instance()->GetIsDrag());
}

TEST_F(SceneWidgetTest, TheCloseButtonTellsTheParentThenClosesTheScene) {
  const CSceneWidgetPtrT widget = ShowRoom("show_border='true' scene_widget_template='framed'",
                                           "<scene_widget_template id='framed' background='opaque'/>");
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(widget->GetCloseButton(), nullptr);
  widget->GetCloseButton()->SetSize(80, 30);
  widget->UpdateCloseButtonPos();
  EXPECT_EQ(widget->GetCloseButton()->GetOffset(), Vector<float>(360, 474));
  Click(400, 490);
  EXPECT_EQ(TakeCalls(),
            Calls({"window pressed framed", "window close_button_pressed sw", "OnCloseScene widget sw", "OnLevelChanged"}));
  EXPECT_TRUE(widget->IsDead());

  // The button's overhang below the widget is outside it: the scene hears nothing there.
  Click(400, 502);
  EXPECT_TRUE(TakeCalls().empty());
}

TEST_F(SceneWidgetTest, ChildScenesCloseAllOrById) {
  const CSceneWidgetPtrT widget = ShowRoom();
  ASSERT_NE(widget, nullptr);
  const qe::ScenePtrT other(new qe::CScene());
  other->SetId("closeup");
  CSceneWidgetPtrT first(new CSceneWidget()), second(new CSceneWidget());
  first->SetScene(m_Scene);
  second->SetScene(other.get());
  widget->AddWidget(first);
  widget->AddWidget(second);
  widget->CloseChildSceneById("closeup");
  EXPECT_EQ(TakeCalls(), Calls({"OnCloseScene widget ", "OnLevelChanged"}));
  EXPECT_TRUE(second->IsDead());
  EXPECT_FALSE(first->IsDead());
  widget->CloseChildSceneById("");
  EXPECT_TRUE(TakeCalls().empty()) << "no child shows a scene without id";
  widget->CloseChildScenes();
  EXPECT_EQ(TakeCalls().size(), 4u);
  EXPECT_TRUE(first->IsDead());
  EXPECT_EQ(widget->GetSceneId(), "room");
  EXPECT_FALSE(widget->IsDead());
  first->SetScene(nullptr);
  EXPECT_EQ(first->GetSceneId(), "");
}

TEST_F(SceneWidgetTest, TheBorderComesFromItsTemplate) {
  const std::string templates =
      "<scene_widget_template id='framed' background='opaque'>"
      "<insets left='10' top='20' right='10' bottom='30'/></scene_widget_template>";
  CSceneWidgetPtrT widget = ShowRoom("show_border='true' scene_widget_template='framed'", templates);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetSize(), Vector<float>(820, 550));
  EXPECT_EQ(widget->GetSceneOffset(), Vector<float>(10, 20));
  ASSERT_NE(widget->GetBackground(), nullptr);
  EXPECT_EQ(widget->GetBackground()->GetSize(), Vector<float>(820, 550));
  EXPECT_EQ(widget->GetBackground()->GetImage().GetFlags(),
            vq::graphics::CImage::FlagBoxImage | vq::graphics::CImage::FlagIntDest);
  ASSERT_NE(widget->GetCloseButton(), nullptr);
  EXPECT_EQ(widget->GetCloseButton()->GetParentWidget(), widget.get());
  widget->GetCloseButton()->SetSize(80, 30);
  widget->SetSize(600, 400);
  EXPECT_EQ(widget->GetCloseButton()->GetOffset(), Vector<float>(260, 374));

  // The scene's points lie at the insets: the key's centre is at (110, 120) of the widget.
  widget->SetScene(m_Scene);
  Press(110, 120);
  EXPECT_EQ(TakeCalls()[2], "SetClickPos 110,120");
  EXPECT_EQ(widget->FindObjectAt(Vector<int>(110, 120)), Object("key"));
  // On the frame, outside the scene: a click on nothing.
  Press(5, 5);
  EXPECT_EQ(TakeCalls(), Calls({"IsClikThread", "wrong_click 5,5", "clear_cursor"}));

  // A scene in a window of its own moves the widget so its content lands at its offset.
  const qe::ScenePtrT closeup(new qe::CScene());
  closeup->SetSize(Vector<float>(200, 100));
  closeup->SetOffset(Vector<float>(300, 200));
  closeup->RaiseFlag(qe::CScene::FlagSceneInNewWindow);
  widget->SetScene(closeup.get());
  EXPECT_EQ(widget->GetOffset(), Vector<float>(290, 180));
  widget->SetScene(nullptr);
  EXPECT_EQ(widget->GetSize(), Vector<float>(20, 50));
  widget->SetOffset(0, 0);
  Press(5, 5);
  EXPECT_EQ(TakeCalls(), Calls({"IsClikThread", "wrong_click 5,5", "clear_cursor"})) << "no scene";

  widget->DisableCloseButton(true);
  EXPECT_TRUE(widget->GetCloseButton()->GetFlags() & CBaseWidget::FlagDisabled);
  widget->DisableCloseButton(false);
  EXPECT_FALSE(widget->GetCloseButton()->GetFlags() & CBaseWidget::FlagDisabled);
}

TEST_F(SceneWidgetTest, WithoutShowBorderOrWithAMissingTemplateTheWidgetStillWorks) {
  LogCapture log;
  CSceneWidgetPtrT plain = ShowRoom("scene_widget_template='framed'",
                                    "<scene_widget_template id='framed' background='opaque'/>");
  ASSERT_NE(plain, nullptr);
  EXPECT_FALSE(plain->GetShowBorder()) << "absent show_border reads false";
  EXPECT_EQ(plain->GetCloseButton(), nullptr);
  EXPECT_EQ(plain->GetBackground(), nullptr);
  EXPECT_EQ(plain->GetSize(), Vector<float>(800, 500));

  const CSceneWidgetPtrT missing = ShowRoom("show_border='true' scene_widget_template='gone'");
  ASSERT_NE(missing, nullptr);
  EXPECT_TRUE(log.Contains("[gui][2]: scene_widget: no scene_widget_template \"gone\", the border has no keys"));
  EXPECT_NE(missing->GetCloseButton(), nullptr);
  EXPECT_EQ(missing->GetSize(), Vector<float>(800, 500)) << "no insets";

  const CSceneWidgetPtrT scripted(new CSceneWidget("framed", true, nullptr));
  EXPECT_NE(scripted->GetCloseButton(), nullptr);
  scripted->SetScene(nullptr);
  EXPECT_EQ(scripted->FindObjectAt(Vector<int>(0, 0)), nullptr);
}

TEST_F(SceneWidgetTest, DrawingShowsTheBackgroundThenTheSceneClippedOverBlackThenTheChildren) {
  const CSceneWidgetPtrT widget = ShowRoom("show_border='true' scene_widget_template='framed'",
                                           "<scene_widget_template id='framed' background='opaque'>"
                                           "<insets left='10' top='20' right='10' bottom='30'/></scene_widget_template>");
  ASSERT_NE(widget, nullptr);
  for (const char* id : {"key", "plain", "ring"}) m_Scene->IsContentObject(id)->SetColor(vq::graphics::Color(0xFF102030u));
  m_Renderer.ClearDraws();
  widget->Draw(&m_Renderer.Renderer());
  const std::vector<vq::u32> colours = QuadColours(m_Renderer);
  // The background's box pieces, black once, the scene's background object, then the others.
  const auto black = std::find(colours.begin(), colours.end(), 0xFF000000u);
  ASSERT_NE(black, colours.end());
  EXPECT_GT(black - colours.begin(), 0);
  EXPECT_TRUE(std::all_of(colours.begin(), black, [](vq::u32 _c) { return _c == 0xFFFFFFFFu; }));
  ASSERT_GE(colours.end() - black, 5);
  EXPECT_EQ(black[1], 0xFFFFFFFFu);
  EXPECT_EQ(std::count(black, colours.end(), 0xFF102030u), 3);
  EXPECT_EQ(std::count(colours.begin(), colours.end(), 0xFF000000u), 1);
}

// Counts the scene's per-frame updates of it.
class CCountingObject : public qe::CObject {
 public:
  void Update() override { ++Updates; }
  int Updates = 0;
};

// Taken while the pointer rests on it, an object hides: at the next frame the pointer is on
// what lies under it (here the area "exit", which has no hint), as a mouse move would find,
// and the hint of the object taken is gone without the mouse moving.
TEST_F(SceneWidgetTest, AnObjectHiddenUnderThePointerTakesItsHintAwayAtTheNextFrame) {
  ASSERT_NE(ShowRoom(), nullptr);
  qe::CCursor* cursor = qe::CCursor::Instance();
  cursor->ClearCursor(true);
  Manager().MovePointer(Vector<int>(100, 100), 0);
  ASSERT_EQ(m_Level->GetFocusedObject(), Object("key"));
  ASSERT_EQ(cursor->GetHintText(), u"A key");
  Object("key")->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  Frame(20);
  EXPECT_EQ(m_Level->GetFocusedObject(), Object("exit"));
  EXPECT_EQ(cursor->GetHintText(), u"");
  // Shown again, it is found at the next mouse move as before.
  Object("key")->ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  Manager().MovePointer(Vector<int>(101, 100), 0);
  EXPECT_EQ(m_Level->GetFocusedObject(), Object("key"));
  EXPECT_EQ(cursor->GetHintText(), u"A key");
  cursor->ClearCursor(true);
}

// What lies under a pointer that rests in the room changes, each row one way; at the next
// frame the focus, and the hint with it, is what a mouse move there would find, and a frame
// in which nothing changed runs no script.
TEST_F(SceneWidgetTest, WhatComesUnderAStillPointerTakesTheFocusAtTheNextFrame) {
  using Change = std::function<void(CSceneWidget& _room)>;
  boost::intrusive_ptr<CSceneWidget> child;
  qe::ScenePtrT other;
  const struct Row {
    const char* what;
    Change before;  // before the pointer comes, if anything
    Vector<int> pointer;
    const char* focusedBefore;
    Change change;
    const char* focusedAfter;
  } rows[] = {
      {"a hidden group shown", nullptr, {400, 100}, "<none>",
       [&](CSceneWidget&) { Object("safe")->ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden); }, "dial"},
      {"the group's other state", nullptr, {300, 200}, "<none>",
       [&](CSceneWidget&) {
         dynamic_cast<qe::CSceneGroup*>(Object("door"))->SetCurrent("shut", false, 0, nullptr);
       },
       "shut"},
      {"an object moved there", nullptr, {200, 300}, "<none>",
       [&](CSceneWidget&) { Object("plain")->SetPos(Vector<float>(200, 300)); }, "plain"},
      {"the object moved away", nullptr, {200, 100}, "plain",
       [&](CSceneWidget&) { Object("plain")->SetPos(Vector<float>(200, 300)); }, "<none>"},
      {"an area enabled", nullptr, {650, 350}, "<none>",
       [&](CSceneWidget&) { Object("shelf")->ClearObjectFlag(CBaseSceneObject::ObjectFlagDisable); }, "shelf"},
      {"the object taken out of the scene", nullptr, {200, 100}, "plain",
       [&](CSceneWidget&) {
         m_Scene->RemoveObject(*Object("plain"));
         m_Scene->UpdateTotalChildList();
       },
       "<none>"},
      {"another scene shown", nullptr, {100, 100}, "key",
       [&](CSceneWidget& _room) {
         other = new qe::CScene();
         other->SetSize(Vector<float>(800, 500));
         const boost::intrusive_ptr<qe::CObject> lamp(new qe::CObject());
         lamp->SetId("lamp");
         lamp->SetPos(Vector<float>(100, 100));
         lamp->SetSize(Vector<float>(40, 40));
         other->InsertObject(lamp, nullptr);
         other->UpdateTotalChildList();
         m_Level->InsertScene(other, nullptr);
         _room.SetScene(other.get());
       },
       "lamp"},
      {"the widget moved", nullptr, {100, 100}, "key", [&](CSceneWidget& _room) { _room.SetOffset(-100, 0); },
       "plain"},
      {"a dialog closed after the pointer went on under it", nullptr, {100, 100}, "key",
       [&](CSceneWidget&) {
         m_Window->AddChildWindow(CWindowPtrT(new vq::gui::CWindow()));
         Frame(20);
         Manager().MovePointer(Vector<int>(200, 100), 0);
         m_Window->RemoveChildWindow();
       },
       "plain"},
      {"a child widget that had the pointer taken away",
       [&](CSceneWidget& _room) {
         child = new CSceneWidget();
         child->SetOffset(150, 50);
         child->SetSize(100, 100);
         _room.AddWidget(child);
       },
       {200, 100}, "<none>", [&](CSceneWidget& _room) { _room.RemoveWidget(child); }, "plain"},
  };
  qe::CCursor* cursor = qe::CCursor::Instance();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m_Level->UpdateFocusedObject(nullptr);
    m_Level = new qe::CLevel();
    const CParsedXml xml(kLevel);
    m_Level->Load(xml.Element(), false);
    m_Scene = m_Level->GetSceneById("room");
    const CSceneWidgetPtrT room = ShowRoom();
    ASSERT_NE(room, nullptr);
    cursor->ClearCursor(true);
    if (row.before) row.before(*room);
    Manager().MovePointer(row.pointer, 0);
    Frame(20);
    EXPECT_EQ(ObjectIdOf(m_Level->GetFocusedObject()), std::string(row.focusedBefore));
    TakeCalls();
    Frame(20);
    EXPECT_EQ(TakeCalls(), Calls()) << "nothing changed";
    row.change(*room);
    Frame(20);
    EXPECT_EQ(ObjectIdOf(m_Level->GetFocusedObject()), std::string(row.focusedAfter));
    EXPECT_EQ(cursor->GetHintText(), row.focusedAfter == std::string("key") ? u"A key" : u"");
  }
  cursor->ClearCursor(true);
}

TEST_F(SceneWidgetTest, EachFrameUpdatesTheSceneObjectsThatAreNotRemoved) {
  const CSceneWidgetPtrT widget = ShowRoom();
  ASSERT_NE(widget, nullptr);
  boost::intrusive_ptr<CCountingObject> shown(new CCountingObject()), removed(new CCountingObject());
  removed->RaiseObjectFlag(CBaseSceneObject::ObjectFlagRemoved);
  m_Scene->InsertObject(shown, nullptr);
  m_Scene->InsertObject(removed, nullptr);
  Frame(20);
  Frame(20);
  EXPECT_EQ(shown->Updates, 2);
  EXPECT_EQ(removed->Updates, 0);
}

// The hooks and the scripts may be missing or bad: each fault is reported and the road
// goes on.
TEST_F(SceneWidgetTest, MissingOrFailingHooksAreReportedAndTheRoadGoesOn) {
  ASSERT_NE(ShowRoom(), nullptr);
  Run("wrong_click = nil function IsClikThread() error('thread check failed') end "
      "function quest.GetModifyFlag() Rec('GetModifyFlag') return 'yes' end");
  Press(100, 100);
  const Calls calls = TakeCalls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[0], "SetModifyFlag false") << "a failing check counts as false";
  EXPECT_EQ(calls.back(), "clear_cursor");
  ASSERT_EQ(m_Lua->m_Errors.size(), 3u);
  EXPECT_NE(m_Lua->m_Errors[0].find("thread check failed"), std::string::npos);
  EXPECT_EQ(m_Lua->m_Errors[1], "CallLuaFunction: return value can't be converted to desired type.");
  EXPECT_EQ(m_Lua->m_Errors[2], "CallLuaFunction: error - can't find function wrong_click.");
}

TEST_F(SceneWidgetTest, AnObjectScriptThatDoesNotCompileIsReportedAndItsNameKept) {
  ASSERT_NE(ShowRoom(), nullptr);
  Object("key")->SetLuaScript("if then", CBaseSceneObject::ScriptMouseClick);
  Press(100, 100);
  const std::string name = CreatedName(TakeCalls());
  ASSERT_FALSE(name.empty());
  ASSERT_GE(m_Lua->m_Errors.size(), 1u);
  EXPECT_NE(m_Lua->m_Errors[0].find("unexpected symbol"), std::string::npos) << m_Lua->m_Errors[0];
  EXPECT_EQ(qe::FindScriptName(Object("key"), CBaseSceneObject::ScriptMouseClick), name);
  m_Lua->m_Errors.clear();
  RunThreads();
  EXPECT_EQ(m_Lua->m_Errors.size(), 1u) << "the scripts' pump meets the missing function";
}

TEST_F(SceneWidgetTest, WithoutTheLevelStateOrTheManagersStateTheCallsAreSkippedWithALogLine) {
  const CSceneWidgetPtrT widget = ShowRoom();
  ASSERT_NE(widget, nullptr);
  {
    LogCapture log;
    qe::g_LuaThreadManager::Instance().Clear();
    Press(100, 100);
    Press(100, 100);
    EXPECT_EQ(TakeCalls(), Calls({"IsClikThread", "SetModifyFlag false", "SetClickPos 100,100", "GetModifyFlag",
                                  "wrong_click 100,100", "clear_cursor", "IsClikThread", "SetModifyFlag false",
                                  "SetClickPos 100,100", "GetModifyFlag", "wrong_click 100,100", "clear_cursor"}));
    const std::string line = "[quest][3]: the thread manager has no Lua state, object scripts are skipped";
    EXPECT_TRUE(log.Contains(line));
    EXPECT_EQ(log.Text().find(line), log.Text().rfind(line));
  }
  LogCapture log;
  m_Lua.reset();
  Press(100, 100);
  Move(300, 100);
  Press(700, 450);
  widget->RunIventoryClickScript(Object("key"));
  EXPECT_TRUE(log.Contains("[quest][3]: Lua state qe_level not found, its scripts are skipped"));
}

// An object destroyed and a new one made at the same address: the new object's click must
// define a function of its own, not run the old object's script.
class CPooledImage : public qe::CImageObject {
 public:
  static void* operator new(std::size_t) { return s_Slot; }
  static void operator delete(void*) {}

 private:
  // As aligned as the image object asks (its placement cache sits on a cache line of its own).
  alignas(qe::CImageObject) static inline unsigned char s_Slot[1024];
};
static_assert(sizeof(CPooledImage) <= 1024, "the pool's slot holds one image object");

TEST_F(SceneWidgetTest, ANewObjectAtAFreedObjectsAddressGetsItsOwnFunction) {
  const CSceneWidgetPtrT widget = ShowRoom();
  ASSERT_NE(widget, nullptr);
  auto make = [](const char* _id, const char* _script) {
    boost::intrusive_ptr<CPooledImage> image(new CPooledImage());
    image->SetId(_id);
    image->SetTextureId(OpaqueTexture);
    image->SetPos(Vector<float>(50, 50));
    image->SetSize(Vector<float>(10, 10));
    image->SetLuaScript(_script, CBaseSceneObject::ScriptMouseClick);
    return image;
  };
  CBaseSceneObject* address = nullptr;
  std::string oldName;
  {
    auto old = make("old", "Rec('old script')");
    address = old.get();
    widget->RunMouseCickScript(old.get(), Vector<float>(50, 50));
    oldName = CreatedName(TakeCalls());
    // The script's values of the object hold counts of their own until they are collected.
    Run("threads = {} collectgarbage()");
  }
  auto fresh = make("fresh", "Rec('fresh script')");
  ASSERT_EQ(fresh.get(), address) << "the pool gave the same memory";
  widget->RunMouseCickScript(fresh.get(), Vector<float>(50, 50));
  const std::string freshName = CreatedName(TakeCalls());
  EXPECT_NE(freshName, oldName);
  RunThreads();
  EXPECT_EQ(TakeCalls()[1], "fresh script");
}

}  // namespace
