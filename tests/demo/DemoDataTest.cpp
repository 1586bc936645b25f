// The demo working folder as the build leaves it: its declarations, strings and quest load
// with the engine's loaders and no error line; the quest data avoids the compiler's traps;
// the scripts compile and define every hook the engine calls by name; the dumps and the
// pack made into <build>/demo-data build the same level as the XML.
#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lualib.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "quest/BaseSceneObject.h"
#include "quest/Level.h"
#include "quest/QuestData.h"
#include "quest/Scene.h"
#include "demo/DemoFolder.h"
#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/Settings.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/misc/animation/ClipsLoader.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace {

namespace fs = std::filesystem;

using k47test::demo::kDemo;
using k47test::demo::kDemoData;

// The demo folder, generated files included, copied into the test's working folder.
void CopyDemo() {
  fs::copy(kDemo, fs::current_path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

bool LoggedErrors(const k47test::LogCapture& _log) { return _log.Contains("][3]: "); }

// A compact picture of a built level: per scene its id, then per object its id, flags and
// whether it is drawn opaque white (the colour every demo object carries).
std::vector<std::string> Describe(qe::CLevel& _level) {
  std::vector<std::string> lines;
  for (auto scene = _level.GetScenes(); !scene.IsEnd(); scene.Next()) {
    lines.push_back("scene " + scene.Get()->GetId());
    for (auto object = scene.Get()->GetChilds(); !object.IsEnd(); object.Next()) {
      const qe::CBaseSceneObject& o = *object.Get();
      const vq::graphics::Color c = o.GetColor();
      const bool white = c.Red == 255 && c.Green == 255 && c.Blue == 255 && c.Alpha == 255;
      lines.push_back(o.GetId() + " flags=" + std::to_string(o.GetObjectFlags()) + (white ? " white" : " COLOURED"));
    }
  }
  return lines;
}

std::vector<std::string> BuildLevel1() {
  qe::g_QuestData::Instance().Load();
  qe::CLevel* level = qe::g_QuestData::Instance().CreateLevel("level1");
  if (!level) return {"no level1"};
  boost::intrusive_ptr<qe::CLevel> held(level);
  return Describe(*level);
}

// Runs a script in a bare Lua state after _prelude; the names in _names that are functions.
std::set<std::string> DefinedFunctions(const fs::path& _script, const std::string& _prelude,
                                       const std::vector<std::string>& _names, std::string& _error) {
  lua_State* state = luaL_newstate();
  luaL_openlibs(state);
  std::set<std::string> defined;
  if (luaL_dostring(state, _prelude.c_str()) != 0 || luaL_dofile(state, _script.c_str()) != 0) {
    _error = lua_tostring(state, -1);
  } else {
    for (const std::string& name : _names) {
      const std::string check = "return type(" + name + ") == 'function'";
      if (luaL_dostring(state, check.c_str()) == 0 && lua_toboolean(state, -1)) defined.insert(name);
      lua_settop(state, 0);
    }
  }
  lua_close(state);
  return defined;
}

}  // namespace

TEST(DemoData, DeclarationsStringsAndQuestLoadWithoutAnErrorLine) {
  k47test::WorkingFolder folder;
  CopyDemo();
  k47test::LogCapture log;

  for (const char* file : {"properties/constants.xml", "properties/effects.xml", "properties/guitemplates.xml",
                           "properties/gui.xml", "properties/achievements.xml"}) {
    vq::core::CSettings settings;
    EXPECT_TRUE(settings.LoadXml(file)) << file;
  }
  vq::core::CSettings gui;
  gui.LoadXml("properties/gui.xml");
  for (const char* window : {"loading", "main_menu", "options", "profile", "records", "game", "minigame"})
    EXPECT_NE(gui.GetChildByAttributeRef("window", "id", window, true), nullptr) << window;

  vq::sound::CSoundDeclarations sounds;
  EXPECT_TRUE(sounds.LoadXml());
  EXPECT_EQ(sounds.GetCount(), 6u);
  EXPECT_TRUE(vq::misc::anim::CClipsLoader::Instance()->LoadXml());
  EXPECT_TRUE(vq::graphics::CParticlesLoader::Instance()->LoadXml());
  vq::core::CTextureDeclarationsLoader textures;
  EXPECT_TRUE(textures.LoadXml("properties/resources.xml"));

  // The second language has a text for every id of the first.
  auto ids = [](const char* _path) {
    vq::core::CSettings strings;
    EXPECT_TRUE(strings.LoadXml(_path)) << _path;
    std::set<std::string> found;
    for (const vq::core::CSettingsGroup* s = strings.GetFirstChildRef() ? strings.GetFirstChild().GetFirstChildRef()
                                                                        : nullptr;
         s; s = s->GetNextSiblingRef())
      found.insert(s->GetValue("id"));
    return found;
  };
  const std::set<std::string> english = ids("properties/strings.xml");
  EXPECT_GT(english.size(), 20u);
  EXPECT_EQ(ids("!langs/de/properties/strings.xml"), english);

  const std::vector<std::string> expected = {
      "scene hall", "hall_back flags=1 white", "coin flags=0 white",
      "scene room", "room_back flags=1 white", "closed flags=0 white", "open flags=2 white", "lamp flags=0 white",
      "cup flags=0 white", "book flags=0 white", "key flags=0 white"};
  EXPECT_EQ(BuildLevel1(), expected) << "backgrounds disabled, every object opaque white";
  EXPECT_FALSE(LoggedErrors(log)) << log.Text();
}

TEST(DemoData, ScriptsCompileAndDefineEveryHookTheEngineCallsByName) {
  for (const auto& entry : fs::recursive_directory_iterator(kDemo / "scripts")) {
    if (entry.path().extension() != ".lua") continue;
    lua_State* state = luaL_newstate();
    EXPECT_EQ(luaL_loadfile(state, entry.path().c_str()), 0) << lua_tostring(state, -1);
    lua_close(state);
  }
  // The engine's tables are not needed to define the functions: stand-ins that hold nothing.
  const std::string prelude = "vq = {core = {}, lua = {CLua = {}}} qe = {} k47 = {}";
  std::string error;
  const std::vector<std::string> mainHooks = {"Init", "Run", "quest.OnClose"};
  EXPECT_EQ(DefinedFunctions(kDemo / "scripts/main.lua", prelude, mainHooks, error),
            std::set<std::string>(mainHooks.begin(), mainHooks.end()))
      << error;
  const std::vector<std::string> levelHooks = {
      "quest.StartLevel", "quest.OnClose", "quest.SetModifyFlag", "quest.GetModifyFlag", "quest.SetClickPos",
      "quest.SetScriptObject", "quest.OnCloseScene", "quest.OnLevelChanged", "cursor_lua_widget.SetGameCursor",
      "cursor_lua_widget.DropGameCursor", "IsClikThread", "ManageThreads", "CreateScript", "wrong_click",
      "clear_cursor", "pre_click_event", "post_click_event", "wrone_item_click", "empty_script_function",
      "Lamps.OnLoad", "Lamps.OnMouseDown", "MiniGameWindow.OnChildAction"};
  EXPECT_EQ(DefinedFunctions(kDemo / "scripts/game_engine/quest.lua", prelude, levelHooks, error),
            std::set<std::string>(levelHooks.begin(), levelHooks.end()))
      << error;
}

TEST(DemoData, TheDumpsBuildTheSameLevelAsTheXmlAndThePackHoldsThem) {
  for (const char* dump : {"quest", "resources", "texturesalpha", "particles", "clips", "sounds"})
    EXPECT_TRUE(fs::is_regular_file(kDemoData / "properties" / (std::string(dump) + ".bindump"))) << dump;
  ASSERT_TRUE(fs::is_regular_file(kDemoData / "game.pack"));
  EXPECT_NE(k47test::ReadFile((kDemoData / "game.pack").string()).find("properties/quest.bindump"), std::string::npos);

  std::vector<std::string> fromXml, fromDump;
  {
    k47test::WorkingFolder folder;
    fs::create_directories("properties");
    fs::copy_file(kDemo / "properties/quest.xml", "properties/quest.xml");
    fromXml = BuildLevel1();
    EXPECT_TRUE(qe::g_QuestData::Instance().IsCompiledHere());
  }
  {
    k47test::WorkingFolder folder;
    fs::create_directories("properties");
    fs::copy_file(kDemoData / "properties/quest.bindump", "properties/quest.bindump");
    fromDump = BuildLevel1();
    EXPECT_FALSE(qe::g_QuestData::Instance().IsCompiledHere());
  }
  EXPECT_EQ(fromDump, fromXml);
  EXPECT_EQ(fromDump.size(), 11u);
}
