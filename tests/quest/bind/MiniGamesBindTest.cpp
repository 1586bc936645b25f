// kminigames in a level state: the widget's script names and result, its virtual handlers
// reaching the scripts, and g_MainLua taken at binding.
#include <string>

#include "minigames/MiniGameWidget.h"
#include "minigames/MiniGamesLuaBind.h"
#include "quest/bind/QuestBindTestSupport.h"

namespace k47test {
namespace {

class MiniGamesBindTest : public QuestBindTest {
 protected:
  // The level state's value of g_MainLua as an engine pointer.
  vq::lua::CLua* MainLuaOf(CRecordingLua& _lua) {
    lua_State* state = _lua.GetState();
    _lua.Run("__main_lua = kminigames.g_MainLua");
    lua_getglobal(state, "__main_lua");
    vq::lua::CLua* lua = lua_isnil(state, -1) ? nullptr : vexbind::i::PM<vq::lua::CLua*>::ExtractParam(state, -1);
    lua_pop(state, 1);
    _lua.Run("__main_lua = nil");
    return lua;
  }
};

TEST_F(MiniGamesBindTest, MainLuaIsTheLevelStateAtBindingOrNil) {
  kminigames::BindMiniGames(Host());
  EXPECT_EQ(MainLuaOf(Host()), nullptr) << "no state is named qe_level yet";
  kminigames::BindMiniGames(Level());
  EXPECT_EQ(MainLuaOf(Level()), &Level());
  EXPECT_EQ(MainLuaOf(Host()), nullptr) << "taken once, at binding";
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// Another state keeps the level state's value after that state went: every use is the error
// that names the class, never a call on the freed state.
TEST_F(MiniGamesBindTest, MainLuaKeptAfterTheLevelStateWentReadsAsGone) {
  Level();
  kminigames::BindMiniGames(Host());
  Run("kept = kminigames.g_MainLua");
  EXPECT_EQ(Eval("kept.GetId()"), "qe_level");
  m_Level.reset();
  Collect();
  for (const char* use : {"kept.GetId()", "kept.Run('x = 1')", "kminigames.g_MainLua.LoadScript('none.lua')",
                          "__cast(kept, vq.lua.CLua)", "vq.lua.BindVQ(kept)"}) {
    Errors().clear();
    EXPECT_FALSE(Host().Run(use)) << use;
    ASSERT_FALSE(Errors().empty()) << use;
    EXPECT_NE(Errors()[0].find("vq.lua.CLua: the object is gone"), std::string::npos) << use << "\n" << Errors()[0];
  }
  Errors().clear();
}

TEST_F(MiniGamesBindTest, TheWidgetKeepsItsNamesAndResultAndCallsTheScripts) {
  kminigames::BindMiniGames(Host());
  Run(R"lua(
    game = {}
    function game.moved(w, pos, modifiers, broadcast) moved = pos.X .. ',' .. pos.Y .. ' ' .. modifiers return true end
    function loaded(w) load_count = (load_count or 0) + 1 end
    w = kminigames.CMiniGameWidget('board')
  )lua");
  ExpectResults({
      {"(function() w.SetGameResult(0.5) return w.GetGameResult() end)()", "0.5"},
      {"(function() w.SetOnKeyUpScriptName('up') return w.GetOnKeyUpScriptName() end)()", "up"},
      {"(function() w.SetGroupScriptName('game.') return w.GetGroupScriptName() end)()", "game."},
      {"w.GetOnMouseWheelScriptName()", ""},
      {"(function() w.SetOnLoadScriptName('loaded', 'main') return load_count end)()", "1"},
      {"w.GetOnLoadScriptName()", "loaded"},
      {"(function() w.SetOnMouseMoveScriptName('moved') return w.OnMouseMove(vq.misc.IntVector(3, 4), 2, false) end)()",
       "true"},
      {"moved", "3,4 2"},
      {"__get_typeex(kminigames.CMiniGameWidgetPtrT(w).get())", "kminigames.CMiniGameWidget"},
  });
  Run("w = nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

}  // namespace
// Found by the script fuzzer: an id too long for a widget id reached the string's development
// assertion (and was cut).
TEST_F(MiniGamesBindTest, AnIdTooLongForAWidgetIsRefused) {
  kminigames::BindMiniGames(Host());
  ExpectReports({{"local w = kminigames.CMiniGameWidget(string.rep('i', 88))",
                  "kminigames.CMiniGameWidget constructor: a text of 88 characters does not fit in 87\n"}});
  EXPECT_EQ(Eval("kminigames.CMiniGameWidget(string.rep('i', 87)).GetId().c_str() == string.rep('i', 87)"), "true");
}

}  // namespace k47test
