// What a scripter sees of the usual slips in the demo's scripts, as the scripters' guide tells
// it ("The scripts"): a copy of the demo whose main script raises an error at its last line and
// whose Run ends by reading, then calling an engine method under a misspelled name, and four
// objects of the room whose click scripts fail: one calls a level function that does not
// exist, one an engine method under a misspelled name, one a function of the level script that
// raises, and one does not compile (its two lines parted by "&#10;", which the XML reader
// leaves as it stands). A replay of the test's own (a player already made) presses Play and
// clicks the four.
// Every report, in order, from the log's channels "message" (every box) and "lua", and the
// click scripts' lines on standard error; the game goes on after each.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "demo/DemoFolder.h"
#include "demo/DemoPlay.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/replay/ReplayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;
using demo::InsertAfter;

// The menu's Play at 512,284; then the cup, the book, the key and the lamp, where the demo has
// them.
const char kClicksReplay[] = R"(
1000   move 512 284
1100   down 512 284 left
1150   up   512 284 left
3000   move 380 610
3100   down 380 610 left
3150   up   380 610 left
4500   move 720 620
4600   down 720 620 left
4650   up   720 620 left
6000   move 150 630
6100   down 150 630 left
6150   up   150 630 left
7500   move 230 500
7600   down 230 500 left
7650   up   230 500 left
)";
// In ms after Run: the last click's reports are in.
constexpr int kStopAt = 9000;

const char kMisspelledRead[] =
    "  local read = app.GetSetings\n"
    "  vq.diag.LogA('demo', vq.diag.LogInfo, 'ScripterSlip read ' .. tostring(read))\n";
const char kMisspelledCall[] = "  local settings = app.GetSetings()\n";
const char kRaisingAtTheTop[] = "error('the main script stops here')\n";
const char kRaisingLine[] = "  error('the ' .. tostring(object.GetId()) .. ' is stuck')\n";

// The number of the line that begins with _line in the file.
int LineOf(const fs::path& _file, const std::string& _line) {
  const std::string content = ReadFile(_file.string());
  const std::size_t at = content.find(_line);
  EXPECT_NE(at, std::string::npos) << _line << " in " << _file;
  return at == std::string::npos ? 0 : 1 + int(std::count(content.begin(), content.begin() + at, '\n'));
}

// Replaces the first _from of the file with _to.
void ReplaceIn(const fs::path& _file, const std::string& _from, const std::string& _to) {
  std::string content = ReadFile(_file.string());
  const std::size_t at = content.find(_from);
  ASSERT_NE(at, std::string::npos) << _from << " in " << _file;
  content.replace(at, _from.size(), _to);
  WriteFile(_file.string(), content);
}

void Append(const fs::path& _file, const std::string& _text) {
  WriteFile(_file.string(), ReadFile(_file.string()) + _text);
}

// The slips, on the demo copy in the current folder.
void MakeTheSlips() {
  InsertAfter("scripts/main.lua", "  StartAutoplay()\n", "  ScripterSlip()\n");
  Append("scripts/main.lua",
         std::string("\nfunction ScripterSlip()\n") + kMisspelledRead + kMisspelledCall + "end\n" + kRaisingAtTheTop);
  Append("scripts/game_engine/quest.lua", std::string("\nfunction quest.Stuck(object)\n") + kRaisingLine + "end\n");
  const fs::path quest = "properties/quest.xml";
  ReplaceIn(quest, "id=\"cup\" hint=\"$21\" s1=\"quest.Take(self)\"",
            "id=\"cup\" hint=\"$21\" s1=\"quest.Takee(self)\"");
  ReplaceIn(quest, "id=\"book\" hint=\"$22\" s1=\"quest.Take(self)\"",
            "id=\"book\" hint=\"$22\" s1=\"self.GetPoss()\"");
  ReplaceIn(quest, "id=\"key\" hint=\"$20\" s1=\"quest.Take(self)\"",
            "id=\"key\" hint=\"$20\" s1=\"quest.Stuck(self)\"");
  ReplaceIn(quest, "id=\"lamp\" hint=\"$26\" s1=\"quest.StartMiniGame(self)\"",
            "id=\"lamp\" hint=\"$26\" s1=\"quest.StartMiniGame(self)&#10;quest.SetModifyFlag(true)\"");
}

K47_CHILD_SCENARIO(PlayWithScriptSlips) {
  return demo::PlayGame({}, [](demo::CDemoPlayApp& _app, int _msSinceRun) {
    if (_msSinceRun == kStopAt) _app.Stop();
  });
}

// The log's entries on the channels "message" and "lua" and the slip's own note, without their
// times and the line breaks at their ends: "[message][1]: caption: ...\nmessage: ...".
std::vector<std::string> Reports(const std::string& _log) {
  std::vector<std::string> entries;
  std::istringstream in(_log);
  std::string line;
  while (std::getline(in, line)) {
    // An entry begins "[hh:mm:ss:mmm][channel][level]: "; its text may go on over more lines.
    if (line.size() > 15 && line[0] == '[' && line[13] == ']' && line[14] == '[')
      entries.push_back(line.substr(14));
    else if (!entries.empty())
      entries.back() += "\n" + line;
  }
  std::vector<std::string> reports;
  for (std::string& entry : entries) {
    const bool report = entry.rfind("[message]", 0) == 0 || entry.rfind("[lua]", 0) == 0 ||
                        entry.rfind("[demo][1]: ScripterSlip", 0) == 0;
    if (!report) continue;
    entry.erase(entry.find_last_not_of('\n') + 1);
    reports.push_back(entry);
  }
  return reports;
}

// The lines of standard error that tell where in a script something went wrong.
std::vector<std::string> ScriptPlaces(const std::string& _errors) {
  std::vector<std::string> lines;
  std::istringstream in(_errors);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("[string \"", 0) == 0 || line.rfind("scripts/", 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(DemoScriptErrors, EachSlipIsReportedAsTheGuideSaysAndTheGameGoesOn) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  ASSERT_NO_FATAL_FAILURE(MakeTheSlips());
  WriteEventList("replay", kClicksReplay);
  WriteFile(folder.DataFolder(demo::kCompany, demo::kProduct) + "/saves/saves.xml",
            "<?xml version='1.0'?><Profiles current_profile_name='Ann'><profile name='Ann' guid='1f'/></Profiles>");
  const std::string topLine = std::to_string(LineOf("scripts/main.lua", kRaisingAtTheTop));
  const std::string mainLine = std::to_string(LineOf("scripts/main.lua", kMisspelledCall));
  const std::string questLine = std::to_string(LineOf("scripts/game_engine/quest.lua", kRaisingLine));

  CChildProcess child(ScenarioCommand("PlayWithScriptSlips"));
  const ProcessEnd end = child.Wait(600);
  ASSERT_TRUE(end.Exited) << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << child.Errors();

  // The generated functions are numbered in the order the objects were first clicked; their
  // line 3 is the script's first (after the head and the click's pre_click_event()).
  const std::string cupPlace = "[string \"function __object_script_0(self)...\"]:3:";
  const std::string bookPlace = "[string \"function __object_script_1(self)...\"]:3:";
  const std::string keyPlace = "scripts/game_engine/quest.lua:" + questLine + ":";
  const std::string lampPlace = "[string \"function __object_script_3(self)...\"]:3:";
  const std::vector<std::string> expected = {
      // The main script's error as it runs at the start, which has defined Run by then: a box
      // and an error line with the file and the line.
      "[message][1]: caption: Lua Error\nmessage: scripts/main.lua:" + topLine + ": the main script stops here",
      "[lua][3]: scripts/main.lua:" + topLine + ": the main script stops here",
      // A misspelled method in a function of the main state that the engine called (Run): read,
      // the binding layer's report, without a file, and the script goes on with nil; called,
      // that report, then the Lua error with the file and the line; each a box and an error line.
      "[message][1]: caption: Lua Error\nmessage: MetaOperatorIndex: error - unknown symbol GetSetings.",
      "[lua][3]: MetaOperatorIndex: error - unknown symbol GetSetings.",
      "[demo][1]: ScripterSlip read nil",
      "[message][1]: caption: Lua Error\nmessage: MetaOperatorIndex: error - unknown symbol GetSetings.",
      "[lua][3]: MetaOperatorIndex: error - unknown symbol GetSetings.",
      "[message][1]: caption: Lua Error\nmessage: scripts/main.lua:" + mainLine +
          ": attempt to call field 'GetSetings' (a nil value)",
      "[lua][3]: scripts/main.lua:" + mainLine + ": attempt to call field 'GetSetings' (a nil value)",
      // Click scripts: the box "Lua Error!" alone, placed in the function made of the script...
      "[message][1]: caption: Lua Error!\nmessage: " + cupPlace + " attempt to call field 'Takee' (a nil value)",
      // ...after the binding layer's report of a misspelled method...
      "[message][1]: caption: Lua Error\nmessage: MetaOperatorIndex: error - unknown symbol GetPoss.",
      "[lua][3]: MetaOperatorIndex: error - unknown symbol GetPoss.",
      "[message][1]: caption: Lua Error!\nmessage: " + bookPlace + " attempt to call field 'GetPoss' (a nil value)",
      // ...or in the level script's function it called.
      "[message][1]: caption: Lua Error!\nmessage: " + keyPlace + " the key is stuck",
      // A click script that does not compile: the level state's report as it is made, and
      // nothing more (the click is a wrong one).
      "[message][1]: caption: Lua Error\nmessage: " + lampPlace + " unexpected symbol near '&'",
      "[lua][3]: " + lampPlace + " unexpected symbol near '&'",
  };
  const std::string log = demo::UserData(folder, "log.vqlog");
  EXPECT_EQ(Reports(log), expected) << log;
  EXPECT_EQ(ScriptPlaces(child.Errors()),
            (std::vector<std::string>{cupPlace + " attempt to call field 'Takee' (a nil value)",
                                      bookPlace + " attempt to call field 'GetPoss' (a nil value)",
                                      keyPlace + " the key is stuck"}))
      << child.Errors();
}
