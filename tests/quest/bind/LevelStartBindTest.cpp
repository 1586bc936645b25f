// qe.StartLevel from the state "main" into the level state: what the level state gets, what
// quest.StartLevel receives and how its answer comes back, and the broken inputs on the way.
#include <filesystem>
#include <string>
#include <vector>

#include "quest/Level.h"
#include "quest/bind/QuestBindTestSupport.h"

namespace k47test {
namespace {

// Notes each load, the kinds of what quest.StartLevel receives, and answers what the level
// state's global "answer" says ("none" for no value at all).
const char* const RECORDING_QUEST_SCRIPT = R"lua(
loads = (loads or 0) + 1
quest = {}
function Kind(v) if type(v) == 'userdata' then return __get_typeex(v) end return type(v) .. ' ' .. tostring(v) end
function quest.StartLevel(...)
  local kinds = {}
  for i = 1, select('#', ...) do kinds[#kinds + 1] = Kind((select(i, ...))) end
  received = select('#', ...) .. ': ' .. table.concat(kinds, ', ')
  if answer == 'none' then return end
  return answer
end
function quest.OnClose() return close_answer end
)lua";

// The fixture writes the recording script to this relative path in its working folder, and some
// tests overwrite or remove it.
const char* const QUEST_SCRIPT_PATH = "scripts/game_engine/quest.lua";

class LevelStartBindTest : public QuestBindTest {
 protected:
  void SetUp() override {
    QuestBindTest::SetUp();
    m_Folder.Put(QUEST_SCRIPT_PATH, RECORDING_QUEST_SCRIPT);
    Level();
    Global("level", m_LevelObject.get());
    // Settings are passed as const, which is why the quest script sees the settings class with "
    // const" after it.
    Global("settings", static_cast<const vq::core::CSettings*>(&m_Settings));
  }

  // The level state's value of a Lua expression.
  std::string InLevel(const std::string& _expression) {
    // The outer parentheses cut a multi-valued expression to its first value before tostring. The
    // C API reads the global back and pops it, leaving the level state's stack as it was.
    Level().Run("__level_result = tostring((" + _expression + "))");
    lua_State* state = Level().GetState();
    lua_getglobal(state, "__level_result");
    std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "<error>";
    lua_pop(state, 1);
    return text;
  }

  std::string SettingsClass() const {
    // This is the level host's full script name for CSettings, which appears in the expected
    // argument kinds.
    return m_Level->FindGenericClass(typeid(vq::core::CSettings))->GetFullName().c_str();
  }

  static std::string Start(const std::string& _initScript) {
    return "qe.StartLevel(level_lua, nil, level, 's1', settings, " + _initScript + ", 'wide', 's2', true)";
  }

  WorkingFolder m_Folder;
  boost::intrusive_ptr<qe::CLevel> m_LevelObject{new qe::CLevel};
  vq::core::CSettings m_Settings;
};

TEST_F(LevelStartBindTest, TheLevelStateGetsTheBindingsTheInitScriptAndTheLevel) {
  EXPECT_EQ(Eval("kminigames"), "nil") << "main has no mini-games";
  EXPECT_EQ(Eval(Start("'init_ran = true'")), "0") << "no answer from the quest script yet";
  EXPECT_EQ(InLevel("type(qe.CScene)"), "table");
  EXPECT_EQ(InLevel("type(kminigames.CMiniGameWidget)"), "table");
  EXPECT_EQ(InLevel("rawequal(kminigames.g_MainLua, nil)"), "false") << "the level state is qe_level";
  EXPECT_EQ(InLevel("type(__g_InitScript)"), "function");
  EXPECT_EQ(InLevel("init_ran"), "nil") << "defined, not called";
  // The window is passed as nil and shows as "nil nil", its type and its tostring.
  EXPECT_EQ(InLevel("received"), "7: nil nil, qe.CLevel, std.string owned, " + SettingsClass() +
                                     " const, std.wstring owned, std.string owned, boolean true");
  EXPECT_EQ(Eval("kminigames"), "nil") << "main still has no mini-games";
}

// true gives 1 and 2.9 truncates to 2. No value ('none'), nil or a table all give 0 with one
// conversion report in the level state.
TEST_F(LevelStartBindTest, TheAnswerOfTheQuestScriptConverts) {
  struct Case {
    const char* answer;
    const char* expected;
    const char* report;
  };
  const std::vector<Case> cases = {
      {"true", "1", nullptr},
      {"false", "0", nullptr},
      {"2.9", "2", nullptr},
      {"'none'", "0", "CallLuaFunction: return value can't be converted to desired type."},
      {"nil", "0", "CallLuaFunction: return value can't be converted to desired type."},
      {"{}", "0", "CallLuaFunction: return value can't be converted to desired type."},
  };
  for (const Case& c : cases) {
    Level().Run(std::string("answer = ") + c.answer);
    Level().m_Errors.clear();
    EXPECT_EQ(Eval(Start("''")), c.expected) << c.answer;
    if (c.report) {
      ASSERT_EQ(Level().m_Errors.size(), 1u) << c.answer;
      EXPECT_EQ(Level().m_Errors[0], c.report) << c.answer;
    } else {
      EXPECT_TRUE(Level().m_Errors.empty()) << c.answer << ": " << Level().m_Errors[0];
    }
  }
  // loads counts up across starts, so every start reruns the quest script in the same level state.
  EXPECT_EQ(InLevel("loads"), std::to_string(cases.size())) << "every start ran the quest script";
  EXPECT_TRUE(Errors().empty()) << "a second start in one state leaves every function callable: " << Errors()[0];
}

// __g_InitScript is reset before each case so a definition left by an earlier case cannot show. A
// syntax error leaves it undefined with one report, yet the start still returns the answer 3. A
// nil script still defines a function, and a trailing comment does not break compilation.
TEST_F(LevelStartBindTest, BrokenInitScriptsAreReportedOnceAndTheStartGoesOn) {
  Level().Run("answer = 3");
  struct Case {
    const char* script;
    const char* defined;
    std::size_t reports;
  };
  const std::vector<Case> cases = {
      {"'x = '", "nil", 1},
      {"nil", "function", 0},
      {"'init_ran = true -- a closing note'", "function", 0},
  };
  for (const Case& c : cases) {
    Level().m_Errors.clear();
    Level().Run("__g_InitScript = nil");
    EXPECT_EQ(Eval(Start(c.script)), "3") << c.script;
    EXPECT_EQ(InLevel("type(__g_InitScript)"), c.defined) << c.script;
    EXPECT_EQ(Level().m_Errors.size(), c.reports) << c.script;
  }
  // The last definition, from the script with the closing comment, runs only when it is called
  // here.
  Level().Run("__g_InitScript()");
  EXPECT_EQ(InLevel("init_ran"), "true");
}

TEST_F(LevelStartBindTest, MissingPiecesGiveZeroWithTheirReport) {
  Level().Run("answer = 5");
  // With no state the report lands in the main state's errors, not the level state's.
  EXPECT_EQ(Eval("qe.StartLevel(nil, nil, level, 's1', settings, '', 'wide', 's2', true)"), "0");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "qe.StartLevel: no Lua state given.");
  EXPECT_EQ(Eval("qe.StartLevel(level_lua, nil, nil, 's1', nil, '', 'wide', 's2', false)"), "5")
      << "nil window, level and settings reach the quest script as nil";
  EXPECT_EQ(InLevel("received"),
            "7: nil nil, nil nil, std.string owned, nil nil, std.wstring owned, std.string owned, boolean false");

  // The rewritten script defines no quest.StartLevel, so the call finds no function.
  m_Folder.Put(QUEST_SCRIPT_PATH, "quest = {}");
  Level().m_Errors.clear();
  Level().Run("quest = nil");
  EXPECT_EQ(Eval(Start("''")), "0");
  ASSERT_EQ(Level().m_Errors.size(), 1u);
  EXPECT_EQ(Level().m_Errors[0], "CallLuaFunction: error - can't find function quest.StartLevel.");

  // From here on the log and the assertion recorder capture the broken-script and missing-script
  // cases.
  LogCapture log;
  AssertionRecorder assertions;
  m_Folder.Put(QUEST_SCRIPT_PATH, "quest = {");
  Level().m_Errors.clear();
  EXPECT_EQ(Eval(Start("''")), "0");
  ASSERT_EQ(Level().m_Errors.size(), 1u) << "the broken script, and not the function it did not get to define";
  EXPECT_EQ(Level().m_Errors[0], std::string(QUEST_SCRIPT_PATH) + ":1: unexpected symbol near '<eof>'");
  EXPECT_FALSE(log.Contains("[message]")) << "reported through the state alone\n" << log.Text();

  // With the file gone the log notes the failed open, and the single assertion recorded comes from
  // this case only.
  std::filesystem::remove(QUEST_SCRIPT_PATH);
  Level().m_Errors.clear();
  EXPECT_EQ(Eval(Start("''")), "0");
  ASSERT_EQ(Level().m_Errors.size(), 1u);
  EXPECT_EQ(Level().m_Errors[0], "CallLuaFunction: error - can't find function quest.StartLevel.");
  EXPECT_TRUE(log.Contains("can't open script scripts/game_engine/quest.lua")) << log.Text();
  ASSERT_EQ(assertions.Count(), 1u) << "the missing script; a broken one is the scripter's error, no assertion";
  EXPECT_EQ(assertions.Records()[0].expression, "g_GamePack::Instance().Access(_script)");
}

// qe.StartLevel binds the quest engine into the level state, where no protected call of the
// script's stands: with the arena too full for it, Lua's panic there ended the process.
TEST_F(LevelStartBindTest, BindingTheQuestEngineWithTheArenaFullIsTheScriptsErrorNotTheProcesssEnd) {
  // The level state has no garbage whose collection would make room.
  lua_gc(Level().GetState(), LUA_GCCOLLECT, 0);
  // Exactly one report is expected, and it comes back as a script error while the process
  // continues.
  EXPECT_EQ(ReportsWithTheArenaFull(Start("''")),
            std::vector<std::string>({"qe.StartLevel: not enough memory to bind the quest engine into the state\n"}));
  // The binding host's stack and current host are unwound after the failed bind.
  EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
  EXPECT_EQ(vexbind::CHost::GetCurrentBindingHost(), nullptr);
  // Once memory is available again, a normal start binds the engine into the level state.
  EXPECT_EQ(Eval(Start("'init_ran = true'")), "0");
  EXPECT_EQ(InLevel("type(kminigames.CMiniGameWidget)"), "table");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(LevelStartBindTest, AStateWithoutTheEngineGetsNoCall) {
  // Drops the fixture's level state so that the only "qe_level" state is the bare one, which has
  // no engine bindings.
  m_Level.reset();
  CRecordingLua bare("qe_level");
  Global("bare_lua", static_cast<vq::lua::CLua*>(&bare));
  EXPECT_EQ(Eval("qe.StartLevel(bare_lua, nil, level, 's1', settings, '', 'wide', 's2', true)"), "0");
  // The mini-game widget's base and g_MainLua need classes of the engine too; the first
  // argument that cannot be pushed stops the call.
  ASSERT_EQ(bare.m_Errors.size(), 4u);
  EXPECT_EQ(bare.m_Errors[0], "ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for vq::gui::CWidget!\n");
  EXPECT_EQ(bare.m_Errors[2], "CreateCustomLuaVariable<ByPtr> can't find GenericClass for vq::lua::CLua!\n");
  EXPECT_EQ(bare.m_Errors[3].rfind("CreateCustomLuaVariable<ByVal> can't find GenericClass for std::", 0), 0u)
      << bare.m_Errors[3];
  bare.Run("__received = tostring(received)");
  lua_getglobal(bare.GetState(), "__received");
  EXPECT_STREQ(lua_tostring(bare.GetState(), -1), "nil") << "quest.StartLevel was not called";
  lua_pop(bare.GetState(), 1);
  // Clears main's reference to bare and collects before bare is destroyed at the end of the test.
  Run("bare_lua = nil");
  Collect();
}

TEST_F(LevelStartBindTest, OnCloseTakesTheQuestScriptsAnswerAsAFlag) {
  // A first start loads the quest script into the level state so that OnClose can reach it.
  EXPECT_EQ(Eval(Start("''")), "0");
  struct Case {
    const char* answer;
    const char* expected;
    std::size_t reports;
  };
  // A number is not taken by Lua truthiness: 1 gives true but 0.5 gives false. A nil answer gives
  // false with one report.
  for (const Case& c : std::vector<Case>{{"true", "true", 0}, {"1", "true", 0}, {"0.5", "false", 0}, {"nil", "false", 1}}) {
    Level().Run(std::string("close_answer = ") + c.answer);
    Level().m_Errors.clear();
    EXPECT_EQ(Eval("qe.OnClose(level_lua)"), c.expected) << c.answer;
    EXPECT_EQ(Level().m_Errors.size(), c.reports) << c.answer;
  }
  Errors().clear();
  // With no state, OnClose gives false and reports once in the main state.
  EXPECT_EQ(Eval("qe.OnClose(nil)"), "false");
  EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace k47test
