// The game as a player starts it: the development program run in a working folder of its own,
// its start-up order read from its log, its end from its exit code, and what bad input in the
// working folder or a second start does to it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <vector>

#include "game/app/GameFolderFixture.h"

namespace {

using namespace k47test;

// Starts the game program as a child process when constructed, with no separate start call, so
// every test builds it only after its folder is complete.
class CGame : public CChildProcess {
 public:
  CGame() : CChildProcess({K47_GAME_PROGRAM}) {}
};

// Re-reads the whole log on each poll until it holds _part or kGameSeconds pass; false on timeout,
// so callers ASSERT on it and print the log and stderr.
bool WaitForLog(CGame& _game, const CGameFolder& _folder, const std::string& _part) {
  return _game.WaitUntil([&] { return _folder.Log().find(_part) != std::string::npos; }, kGameSeconds);
}

// Ends a running game as the desktop does; it must close in order and exit with 0.
void Quit(CGame& _game) {
  // A game that took SIGTERM must leave by its ordinary exit rather than die of the signal, hence
  // Exited must be true and the code 0.
  _game.Signal(SIGTERM);
  const ProcessEnd end = _game.Wait(kGameSeconds);
  // When the signal killed it, end.Signal names which one, printed with the game's stderr.
  EXPECT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << _game.Errors();
  EXPECT_EQ(end.ExitCode, 0) << _game.Errors();
}

// What the scripts see of the start-up when "Init" and "Run" are called.
const char* const kFactsScript = R"(
quest = quest or {}
function Note(text) vq.diag.LogA("script", vq.diag.LogInfo, text) end
local app = vq.core.g_Application
function Facts(when)
  local level = qe.g_QuestData.Instance().CreateLevel('level1')
  if level then qe.CLevelPtrT(level) end
  Note(when .. ": window " .. tostring(app.GetRenderer().GetWidth() > 0) ..
       ", sound " .. k47.g_GameOptions.Instance().GetSoundVolume() ..
       ", font " .. tostring(app.GetFontManager().GetItem('counter_font') ~= nil) ..
       ", level " .. tostring(level ~= nil))
end
function Init() Facts("Init") end
function Run() Facts("Run") app.Stop() end
function quest.OnClose() Note("OnClose") return true end
)";

}  // namespace

// Init runs after player data but before resource declarations and quest data, so it must see the
// profile's sound 25 (not the 80 of constants.xml) yet no font and no level; Run, after loading,
// sees both.
TEST(GameRun, StartsInOrderHandsTheGameToTheScriptsOnceAndClosesInOrder) {
  CGameFolder folder;
  // The facts script replaces the noting one, so Init and Run each log what they see.
  folder.Put("scripts/main.lua", kFactsScript);
  DeclareCounterFont(folder);
  // One level, so CreateLevel('level1') yields a level only once quest data is loaded.
  folder.Put("properties/quest.xml", "<?xml version='1.0'?><Quest><level id='level1'/></Quest>");
  // A player whose own options differ from the defaults: they are current before "Init".
  folder.Put("data/Maker/Game/saves/saves.xml",
             "<?xml version='1.0'?><Profiles current_profile_name='Ann'><profile name='Ann' guid='1f'/></Profiles>");
  // The guid '1f' ties these options to Ann, the profile saves.xml names current; her sound_volume
  // 25 must win over the default.
  folder.Put("data/Maker/Game/saves/options.xml",
             "<?xml version='1.0'?><Options><Profiles_Options><profile_options guid='1f'>"
             "<option id='sound_volume' value='25'/></profile_options></Profiles_Options></Options>");

  CGame game;
  // No signal is sent: the script's Run calls Stop, so the game must end by itself within
  // kGameSeconds.
  const ProcessEnd end = game.Wait(kGameSeconds);
  ASSERT_TRUE(end.Exited) << game.Errors();
  EXPECT_EQ(end.ExitCode, 0) << game.Errors();
  const std::string log = folder.Log();
  // InOrder only needs each line somewhere after the previous one, so any other log lines may fall
  // between them.
  EXPECT_TRUE(InOrder(log, {"[app][1]: game init: Lua arena",
                            "[app][1]: game init: system integration adapter",
                            "[app][1]: game init: frame limit",
                            "[app][1]: app init...",
                            "[app][1]: app init complete...",
                            "[app][1]: game init: main group timer",
                            "[app][1]: game init: settings files",
                            "CSettings::LoadXml loading properties/constants.xml",
                            "CSettings::LoadXml loading properties/effects.xml",
                            "CSettings::LoadXml loading properties/guitemplates.xml",
                            "CSettings::LoadXml loading properties/gui.xml",
                            "[app][1]: game init: main Lua state",
                            "[app][1]: game init: saves folder",
                            "[app][1]: game init: logical screen 1024x768",
                            "[app][1]: game init: player data",
                            "[app][1]: change screen mode complete",
                            "[app][1]: game init: main script",
                            "[script][1]: Init: window true, sound 25, font false, level false",
                            "[app][1]: game init: frame counter",
                            "[app][1]: game init: resource declarations",
                            "[app][1]: game init: quest data",
                            "[app][1]: game init: edit symbols",
                            "[app][1]: game init: complete",
                            "[app][1]: loading complete",
                            "[script][1]: Run: window true, sound 25, font true, level true",
                            "[script][1]: OnClose",
                            "[app][1]: shutdown complete..."}));
  // Run must be called exactly once, though the game goes on passing its loop until Stop takes
  // effect.
  EXPECT_EQ(CountOf(log, "[script][1]: Run"), 1u) << log;
  // No error but the one of the string table, which this folder has none of.
  EXPECT_EQ(CountOf(log, "][3]: "), CountOf(log, "[StringTable][3]: Failed to load StringTable data")) << log;
}

// No Run here calls Stop, so the game keeps running after its reports and the test ends it with
// Quit.
TEST(GameRun, WithoutTheMainScriptTheGameStillStartsAndSaysWhatIsMissing) {
  CGameFolder folder;
  folder.Remove("scripts/main.lua");
  CGame game;
  // The missing Run is the last start-up report expected, so once it is in the log all the lines
  // checked below are too.
  ASSERT_TRUE(WaitForLog(game, folder, "[lua][3]: CallLuaFunction: error - can't find function Run."))
      << folder.Log() << game.Errors();
  EXPECT_TRUE(InOrder(folder.Log(), {"[lua][3]: can't open script scripts/main.lua",
                                     "[lua][3]: CallLuaFunction: error - can't find function Init.",
                                     "[app][1]: game init: complete", "[app][1]: loading complete",
                                     "[lua][3]: CallLuaFunction: error - can't find function Run."}));
  // Quit also checks that the game exited with code 0 rather than by the signal.
  Quit(game);
  // The saves folder the start made is the player's alone.
  struct stat saves {};
  ASSERT_EQ(::stat(folder.SavesFolder().c_str(), &saves), 0);
  // Only the permission bits are compared: 0700 is read, write and search for the owner and
  // nothing for group or others.
  EXPECT_EQ(saves.st_mode & 0777, 0700u);
}

// A scripter's error in the main script is one box and one log line with the file, the line
// and the reason, at start as while the game runs, and never a development assertion. Broken
// at start, the game goes on without the functions the script did not get to define (no
// report of a missing "Init" or "Run" on top); fixed on disk, the file runs again, and a call
// of "Run" at its end takes the game over without a restart.
TEST(GameRun, AMainScriptBrokenAtStartOrWhileItRunsIsOneReportEachAndRunsOnceFixed) {
  const std::string script = "quest = quest or {}\n"
                             "function Note(text) vq.diag.LogA('script', vq.diag.LogInfo, text) end\n"
                             "function Run() Note('Run') end\n"
                             "function quest.OnClose() Note('OnClose') return true end\n";
  CGameFolder folder;
  // A syntax error keeps Lua from running any of the chunk, so at start neither Run nor OnClose is
  // defined.
  folder.Put("scripts/main.lua", script + "x = = 1\n");
  CGame game;
  // Waits for loading, not for the end: with no Run defined nothing calls Stop.
  ASSERT_TRUE(WaitForLog(game, folder, "[app][1]: loading complete")) << folder.Log() << game.Errors();
  // Lua's parser message for the appended fifth line, as the log line must read, newline included.
  const std::string broken = "[lua][3]: scripts/main.lua:5: unexpected symbol near '='\n";
  EXPECT_TRUE(InOrder(folder.Log(), {"[app][1]: game init: main script",
                                     "[message][1]: caption: Lua Error\nmessage: scripts/main.lua:5: unexpected symbol",
                                     broken, "[app][1]: game init: resource declarations"}));

  // Rewritten on disk with a call of Run at its end: the running game must run the file again and
  // so call Run without a restart.
  folder.Put("scripts/main.lua", script + "Run()\n");
  ASSERT_TRUE(WaitForLog(game, folder, "[script][1]: Run")) << folder.Log() << game.Errors();
  folder.Put("scripts/main.lua", script + "\nx = = 2\n");
  ASSERT_TRUE(WaitForLog(game, folder, "[lua][3]: scripts/main.lua:6:")) << folder.Log() << game.Errors();
  // The log must still show OnClose, which only the fixed version of the file defined.
  Quit(game);

  const std::string log = folder.Log();
  EXPECT_TRUE(InOrder(log, {broken, "[script][1]: Run",
                            "[message][1]: caption: Lua Error\nmessage: scripts/main.lua:6: unexpected symbol near '='",
                            "[lua][3]: scripts/main.lua:6: unexpected symbol near '='\n", "[script][1]: OnClose",
                            "[app][1]: shutdown complete..."}));
  // One box and one Lua line for each broken version, and no report of a missing Init or Run on
  // top of them.
  EXPECT_EQ(CountOf(log, "[message]["), 2u) << log;
  EXPECT_EQ(CountOf(log, "[lua]["), 2u) << log;
  EXPECT_EQ(CountOf(log, "[assert]["), 0u) << log;
  // Run comes only from the fixed file's own call at its end.
  EXPECT_EQ(CountOf(log, "[script][1]: Run"), 1u) << log;
}

// The first game holds the working folder; a second start in it must exit with 1 and change
// neither its log nor its saves.
TEST(GameRun, ASecondStartIsRefusedWithExitCode1AndLeavesTheFirstOnesFilesAlone) {
  CGameFolder folder;
  // This Run does not call Stop, so the first game stays running while the second is tried.
  folder.Put("scripts/main.lua", "function Run() vq.diag.LogA('script', vq.diag.LogInfo, 'Run') end\n"
                                 "quest = { OnClose = function() return true end }");
  // A profile file gives the saves folder contents a second start could overwrite.
  folder.Put("data/Maker/Game/saves/saves.xml",
             "<?xml version='1.0'?><Profiles current_profile_name='Ann'><profile name='Ann' guid='1f'/></Profiles>");
  CGame first;
  // Run is logged only after the start has made the saves folder, so the snapshot below sees what
  // the first game left.
  ASSERT_TRUE(WaitForLog(first, folder, "[script][1]: Run")) << folder.Log() << first.Errors();
  const std::string log = folder.Log();
  // Pairs of path and content for each file of the saves folder, compared after the second start
  // ends.
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.SavesFolder()))
    files.emplace_back(entry.path().string(), ReadFile(entry.path().string()));

  CGame second;
  // Must end by itself within kGameSeconds, since nothing signals it.
  const ProcessEnd end = second.Wait(kGameSeconds);
  EXPECT_TRUE(end.Exited) << second.Errors();
  EXPECT_EQ(end.ExitCode, 1) << second.Errors();

  EXPECT_TRUE(first.IsRunning());
  // Compares only the first log.size() characters: the first game may append, but what it had
  // written must stand unchanged.
  EXPECT_EQ(folder.Log().compare(0, log.size(), log), 0) << "the running game's log was rewritten";
  std::vector<std::pair<std::string, std::string>> after;
  for (const auto& entry : std::filesystem::directory_iterator(folder.SavesFolder()))
    after.emplace_back(entry.path().string(), ReadFile(entry.path().string()));
  // Vector equality checks every path and content, in listing order.
  EXPECT_EQ(after, files);
  Quit(first);
}

// The engine's own start fails when no video system can be set up (a driver that does not
// exist stands for a desktop without one): nothing of the game's start-up runs after it.
TEST(GameRun, AnEngineStartThatFailsIsLoggedEndsInOrderAndExitsWith1) {
  CGameFolder folder;
  // The environment entry names an SDL video driver that does not exist, so SDL's video
  // initialisation fails in the child.
  CChildProcess game({K47_GAME_PROGRAM}, {{"SDL_VIDEODRIVER", "no-such-driver"}});
  const ProcessEnd end = game.Wait(kGameSeconds);
  ASSERT_TRUE(end.Exited) << "signal " << end.Signal << "\n" << game.Errors();
  // Exit code 1 marks the failed engine start, where every ordinary end in these tests is 0.
  EXPECT_EQ(end.ExitCode, 1) << game.Errors();
  const std::string log = folder.Log();
  // The failure is reported between "app init..." and the shutdown lines, and both shutdown
  // complete and app destroyed still follow.
  EXPECT_TRUE(InOrder(log, {"[app][1]: game init: frame limit", "[app][1]: app init...",
                            "[app][3]: SDL video initialisation failed: no-such-driver not available",
                            "[app][3]: error in m_SystemIntegration->Init", "[app][1]: shutdown complete...",
                            "[app][1]: app destroyed"}));
  // The main group timer is the first game init step after the engine start, so its absence shows
  // nothing of the game's start-up ran.
  EXPECT_EQ(CountOf(log, "game init: main group timer"), 0u) << log;
  EXPECT_EQ(CountOf(log, "[script]"), 0u) << log;
}

TEST(GameRun, TheDesktopClosingTheGameDuringTheLogosEndsItInOrderWithoutLoading) {
  CGameFolder folder;
  // Twenty seconds of logos: the close comes long before they end.
  PutLongIntro(folder);
  CGame game;
  // "game init: complete" comes before the logos play, so SIGTERM lands while they show.
  ASSERT_TRUE(WaitForLog(game, folder, "[app][1]: game init: complete")) << folder.Log() << game.Errors();
  Quit(game);
  const std::string log = folder.Log();
  // OnClose is still called although loading never began.
  EXPECT_TRUE(InOrder(log, {"[app][1]: game init: complete", "[script][1]: OnClose", "[app][1]: shutdown complete..."}));
  // Neither loading nor Run may happen once the quit came during the logos.
  EXPECT_EQ(CountOf(log, "[app][1]: loading..."), 0u) << log;
  EXPECT_EQ(CountOf(log, "[script][1]: Run"), 0u) << log;
}

// Each case damages a fresh folder in one way; the game must still run to the script's Stop, exit
// with 0 and log the case's lines in order.
TEST(GameRun, BadInputInTheWorkingFolderIsLoggedAndTheGameStillRuns) {
  const struct Case {
    const char* name;
    void (*damage)(const CGameFolder&);
    // An empty list only asks that the game still runs: InOrder succeeds on no parts.
    std::vector<std::string> lines;  // in this order in the log
  } cases[] = {
      {"no gui.xml", [](const CGameFolder& _f) { _f.Remove("properties/gui.xml"); },
       {"[core][3]: CSettings::LoadXml failed on file properties/gui.xml"}},
      {"no loading window",
       [](const CGameFolder& _f) { _f.Put("properties/gui.xml", "<?xml version='1.0'?><GUI><window id='menu'/></GUI>"); },
       {}},
      {"no constants or effects",
       [](const CGameFolder& _f) {
         // With both removed, constants.xml fails before effects.xml, the order in which the
         // settings files are loaded.
         _f.Remove("properties/constants.xml");
         _f.Remove("properties/effects.xml");
       },
       {"[core][3]: CSettings::LoadXml failed on file properties/constants.xml",
        "[core][3]: CSettings::LoadXml failed on file properties/effects.xml"}},
      {"damaged quest dump", [](const CGameFolder& _f) { _f.Put("properties/quest.bindump", "not a quest dump at all"); },
       {"quest.bindump has incompatible version."}},
      {"main script raising in Init and Run",
       [](const CGameFolder& _f) {
         // Lua assigns the later definitions over those of kNotingMainScript; Run calls Stop
         // before raising, so the game still ends by itself.
         _f.Put("scripts/main.lua", std::string(kNotingMainScript) +
                                        "function Init() error('broken Init') end\n"
                                        "function Run() Note('Run') vq.core.g_Application.Stop() error('broken Run') end\n");
       },
       {"broken Init", "[script][1]: Run", "broken Run"}},
      {"missing, tiny and corrupt logos",
       [](const CGameFolder& _f) {
         // Neither this splash nor the logo below is a JPEG, and no other logo files exist, so
         // they stand for missing ones.
         _f.Put("fsdata/splash1.jpg", "not a picture");
         _f.Put("branch/logo1.jpg", "not a picture either");
         // A real JPEG, but 2 by 2 instead of the 64 by 48 of the long intro.
         WriteJpeg(_f, "branch/logo3.jpg", 2, 2);
       },
       {}},
      {"saves folder cannot be made", [](const CGameFolder& _f) { _f.Put("data/Maker/Game/saves", "a file in its way"); },
       {"[app][3]: Cannot create the saves folder"}},
      {"declarations of another kind",
       [](const CGameFolder& _f) {
         // Each declaration file gets the root element of another kind: sounds in the particle
         // file, particles in the clips file, Clips in the sounds file.
         _f.Put("properties/particle.xml", "<?xml version='1.0'?><sounds><sound id='a' file='a.ogg'/></sounds>");
         _f.Put("properties/clips.xml", "<?xml version='1.0'?><particles><particle id='p'/></particles>");
         _f.Put("properties/sounds.xml", "<?xml version='1.0'?><Clips><Clip id='c'/></Clips>");
         // Quests instead of Quest, so even the quest file is of the wrong kind.
         _f.Put("properties/quest.xml", "<?xml version='1.0'?><Quests><level id='level1'/></Quests>");
       },
       {"[particle][3]: 'properties/particle.xml' is not of its kind: its root element (line 1) is <sounds>, "
        "where <particles> belongs",
        "[anim][3]: Can't load clip: 'properties/clips.xml' is not of its kind: its root element (line 1) is "
        "<particles>, where <Clips> belongs",
        "[sound][3]: 'properties/sounds.xml' is not of its kind: its root element (line 1) is <Clips>, where <sounds> "
        "belongs",
        "[core][3]: 'properties/quest.xml' is not of its kind: its root element (line 1) is <Quests>, where <Quest> "
        "belongs"}},
  };
  // A fresh folder and game per case; SCOPED_TRACE names the case in any failure.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CGameFolder folder;
    c.damage(folder);
    CGame game;
    const ProcessEnd end = game.Wait(kGameSeconds);
    ASSERT_TRUE(end.Exited) << game.Errors();
    EXPECT_EQ(end.ExitCode, 0) << game.Errors();
    const std::string log = folder.Log();
    EXPECT_TRUE(InOrder(log, c.lines));
    EXPECT_EQ(CountOf(log, "[script][1]: Run"), 1u) << log;
    EXPECT_TRUE(InOrder(log, {"[script][1]: Run", "[script][1]: OnClose", "[app][1]: shutdown complete..."}));
    // Only the case with a file at the saves path leaves a regular file there, and its content
    // must come through unchanged.
    if (std::filesystem::is_regular_file(folder.SavesFolder())) {
      EXPECT_EQ(ReadFile(folder.SavesFolder()), "a file in its way") << "what stood there is the player's";
    }
  }
}

// The start clears what a save killed before its rename left behind, and nothing else: a
// player's own copies named like a save and six letters are theirs.
TEST(GameRun, APlayersOwnFilesNamedLikeSaveTemporariesSurviveTheStart) {
  // The start is to remove only what a killed save left before its rename, not files that merely
  // look like copies.
  CGameFolder folder;
  const std::string saves = folder.SavesFolder() + "/";
  WriteFile(saves + "saves.xml",
            "<?xml version='1.0'?><Profiles current_profile_name='Ann'><profile name='Ann' guid='1f'/></Profiles>");
  // Named like a save with a suffix, but not the k47-unsaved- one, so it must survive.
  WriteFile(saves + "saves.xml.backup", "the player's own copy");
  WriteFile(saves + "records.xml.before", "the player's records of before");
  // The k47-unsaved- suffix with six characters after it is the only name the start may delete.
  WriteFile(saves + "saves.xml.k47-unsaved-Ab12Cd", "half a save of a killed game");
  CGame game;
  const ProcessEnd end = game.Wait(kGameSeconds);
  ASSERT_TRUE(end.Exited) << game.Errors();
  EXPECT_EQ(end.ExitCode, 0) << game.Errors();
  EXPECT_EQ(ReadFile(saves + "saves.xml.backup"), "the player's own copy");
  EXPECT_EQ(ReadFile(saves + "records.xml.before"), "the player's records of before");
  // Removed by the start, while the player's two copies keep their contents.
  EXPECT_FALSE(std::filesystem::exists(saves + "saves.xml.k47-unsaved-Ab12Cd"));
}

// Without game.xml there is no company or product, so the user data folder and the log move to the
// engine's own.
TEST(GameRun, WithoutGameXmlTheGameRunsOnDefaults) {
  CGameFolder folder;
  folder.Remove("game.xml");
  CGame game;
  const ProcessEnd end = game.Wait(kGameSeconds);
  ASSERT_TRUE(end.Exited) << game.Errors();
  EXPECT_EQ(end.ExitCode, 0) << game.Errors();
  // Without company and product the engine's own folder holds the log.
  const std::string log = ReadFile(folder.DataFolder("k47", "") + "log.vqlog");
  // "game.xml is missing" must come before Init, showing the start goes on after reporting it.
  EXPECT_TRUE(InOrder(log, {"game.xml is missing", "[script][1]: Init", "[script][1]: Run", "[script][1]: OnClose",
                            "[app][1]: shutdown complete..."}));
}
