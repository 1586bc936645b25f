// The demo's "Profiles" dialog played by replays of its own, as a player meets it. The first:
// the first run's dialog refuses an empty name with a line saying so, then makes "Ann"; opened
// from the menu it refuses a name that is taken (in any case), goes back with Close, makes
// "Bob", lists both with the current one marked, and a click on "Ann" in the list makes her the
// player again. The second: five players made with Return, each refusal line gone at the next
// key typed, then each player picked in the list, which opens scrolled as little as shows the
// current one in its three rows; the first row reached with the wheel, the two below the third
// with the wheel and with the scroll bar's arrow. The saves the next start reads hold the
// players made.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "demo/DemoFolder.h"
#include "demo/DemoPlay.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/gui/LabelWidget.h"
#include "vq/gui/ListWidget.h"
#include "vq/gui/WidgetManager.h"
#include "vq/misc/Utf.h"
#include "vq/replay/ReplayTestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;
using demo::Checkpoint;

// Times in ms after Run; the dialog's OK is at 397,528, its Close at 627,528, the first line
// of its list at 512,256; the menu's Profiles at 512,464 and Quit at 512,524.
const char kProfilesReplay[] = R"(
1000   move 397 528
1100   down 397 528 left
1150   up   397 528 left
2000   char 'A'
2100   char 'n'
2200   char 'n'
3000   move 397 528
3100   down 397 528 left
3150   up   397 528 left
4000   move 512 464
4100   down 512 464 left
4150   up   512 464 left
5000   char 'a'
5100   char 'n'
5200   char 'n'
6000   move 397 528
6100   down 397 528 left
6150   up   397 528 left
7000   move 627 528
7100   down 627 528 left
7150   up   627 528 left
8000   move 512 464
8100   down 512 464 left
8150   up   512 464 left
9000   char 'B'
9100   char 'o'
9200   char 'b'
10000  move 397 528
10100  down 397 528 left
10150  up   397 528 left
11000  move 512 464
11100  down 512 464 left
11150  up   512 464 left
12000  move 512 256
12100  down 512 256 left
12150  up   512 256 left
13000  move 512 524
13100  down 512 524 left
13150  up   512 524 left
)";

std::vector<Checkpoint> ProfilesCheckpoints() {
  return {{"profiles_empty", 1500, Checkpoint::FromRun},
          {"profiles_taken", 6500, Checkpoint::FromRun},
          {"profiles_list", 11500, Checkpoint::FromRun},
          {"profiles_chosen", 12500, Checkpoint::FromRun}};
}

K47_CHILD_SCENARIO(PlayProfiles) { return demo::PlayGame(ProfilesCheckpoints()); }

// Times in ms after Run; besides the places above, the list's three rows are at y 257, 276 and
// 295 and its scroll bar's lower arrow at 664,301. VQ_RETURN is 10012, VQ_BACK 10011.
const char kFivePlayersReplay[] = R"(
500    keydown 10012
1100   char 'A'
1500   char 'n'
1600   char 'n'
1800   keydown 10012
2400   move 512 464
2500   down 512 464 left
2550   up   512 464 left
3100   char 'a'
3200   char 'n'
3300   char 'n'
3400   move 397 528
3500   down 397 528 left
3550   up   397 528 left
4000   keydown 10011
4400   keydown 10011
4500   keydown 10011
4600   char 'B'
4700   char 'o'
4800   char 'b'
5000   keydown 10012
5500   move 512 464
5600   down 512 464 left
5650   up   512 464 left
6200   char 'C'
6300   char 'y'
6500   keydown 10012
7000   move 512 464
7100   down 512 464 left
7150   up   512 464 left
7700   char 'D'
7800   char 'e'
7900   char 'e'
8100   keydown 10012
8600   move 512 464
8700   down 512 464 left
8750   up   512 464 left
9300   char 'E'
9400   char 'v'
9500   char 'e'
9700   keydown 10012
10200  move 512 464
10300  down 512 464 left
10350  up   512 464 left
10900  move 512 257
10950  wheel 512 257 2
11000  down 512 257 left
11050  up   512 257 left
11500  move 512 464
11600  down 512 464 left
11650  up   512 464 left
12200  move 512 276
12300  down 512 276 left
12350  up   512 276 left
12800  move 512 464
12900  down 512 464 left
12950  up   512 464 left
13400  move 512 295
13500  down 512 295 left
13550  up   512 295 left
14000  move 512 464
14100  down 512 464 left
14150  up   512 464 left
14600  move 512 276
14700  wheel 512 276 -1
15000  move 512 295
15100  down 512 295 left
15150  up   512 295 left
15600  move 512 464
15700  down 512 464 left
15750  up   512 464 left
16300  move 664 301
16400  down 664 301 left
16450  up   664 301 left
16600  down 664 301 left
16650  up   664 301 left
17200  move 512 295
17300  down 512 295 left
17350  up   512 295 left
17900  move 512 524
18000  down 512 524 left
18050  up   512 524 left
)";

std::string Narrow(const std::u16string& _text) { return vq::misc::Utf16ToUtf8(_text); }

// What the game shows at a moment of the replay: the current player, the line the open list
// marks, the lines in its rows, the dialog's refusal line.
std::string CurrentPlayer(demo::CDemoPlayApp&) {
  const k47::CProfile* current = k47::g_ProfileManager::Instance().GetCurrentProfile();
  return current ? Narrow(current->GetName()) : "<none>";
}

vq::gui::WidgetPtrT DialogWidget(demo::CDemoPlayApp& _app, const char* _id) {
  const vq::gui::CBaseWindowPtrT main = _app.GetWidgetManager()->GetMainWindow();
  const vq::gui::CBaseWindowPtrT dialog = main ? main->GetChildWindow() : nullptr;
  return dialog ? dialog->GetWidget(vq::gui::CBaseWidget::IdT(_id), true) : nullptr;
}

std::string MarkedPlayer(demo::CDemoPlayApp& _app) {
  const auto* list = dynamic_cast<vq::gui::CListWidget*>(DialogWidget(_app, "profiles").get());
  if (!list) return "<no list>";
  const int line = list->GetSelectedLine();
  return line < 0 ? "<none>" : Narrow(list->GetLine(static_cast<vq::u32>(line)));
}

// The lines the open list shows whole, top to bottom.
std::string RowsShown(demo::CDemoPlayApp& _app) {
  const auto* list = dynamic_cast<vq::gui::CListWidget*>(DialogWidget(_app, "profiles").get());
  if (!list) return "<no list>";
  const float top = list->GetInsets().Top - 0.5f;
  const float bottom = list->GetSize().y - list->GetInsets().Bottom + 0.5f;
  std::string rows;
  for (vq::u32 i = 0; i < list->EnumLines(); ++i) {
    const vq::gui::CLabelWidget* line = list->GetLineLabel(i);
    const float y = line->GetOffset().y;
    if (y >= top && y + line->GetSize().y <= bottom) rows += (rows.empty() ? "" : " ") + Narrow(line->GetText());
  }
  return rows;
}

std::string RefusalLine(demo::CDemoPlayApp& _app) {
  const auto* label = dynamic_cast<vq::gui::CLabelWidget*>(DialogWidget(_app, "problem").get());
  return label ? "\"" + Narrow(label->GetText()) + "\"" : "<no dialog>";
}

struct Look {
  int ms;
  const char* what;
  std::function<std::string(demo::CDemoPlayApp&)> read;
  const char* expected;
};

// Each look follows a step of kFivePlayersReplay, once the dialog's effects are over.
const Look kFivePlayersLooks[] = {
    {900, "refusal after Return on an empty name", RefusalLine, "\"Type a name first\""},
    {1400, "refusal after a character typed", RefusalLine, "\"\""},
    {2200, "current after Return", CurrentPlayer, "Ann"},
    {3000, "marked when opened", MarkedPlayer, "Ann"},
    {3900, "refusal after OK on a taken name", RefusalLine, "\"That name is taken\""},
    {4300, "refusal after Backspace", RefusalLine, "\"\""},
    {5400, "current after Return", CurrentPlayer, "Bob"},
    {6900, "current after Return", CurrentPlayer, "Cy"},
    {8500, "current after Return", CurrentPlayer, "Dee"},
    {10100, "current after Return", CurrentPlayer, "Eve"},
    {10800, "marked when opened", MarkedPlayer, "Eve"},
    {10800, "rows when opened", RowsShown, "Cy Dee Eve"},
    {11400, "current after the wheel and the first row", CurrentPlayer, "Ann"},
    {12100, "marked when opened", MarkedPlayer, "Ann"},
    {12100, "rows when opened", RowsShown, "Ann Bob Cy"},
    {12700, "current after the second row", CurrentPlayer, "Bob"},
    {13900, "current after the third row", CurrentPlayer, "Cy"},
    {14600, "rows when opened", RowsShown, "Ann Bob Cy"},
    {15500, "current after the wheel and the third row", CurrentPlayer, "Dee"},
    {16200, "marked when opened", MarkedPlayer, "Dee"},
    {16200, "rows when opened", RowsShown, "Bob Cy Dee"},
    {17700, "current after two arrow clicks and the third row", CurrentPlayer, "Eve"},
};

std::string LookLine(const Look& _look, const std::string& _seen) {
  return "at " + std::to_string(_look.ms) + " " + _look.what + ": " + _seen + "\n";
}

K47_CHILD_SCENARIO(PlayFivePlayers) {
  return demo::PlayGame({{"profiles_scrolled", 17000, Checkpoint::FromRun}},
                        [](demo::CDemoPlayApp& _app, int _msSinceRun) {
                          for (const Look& look : kFivePlayersLooks)
                            if (look.ms == _msSinceRun) _app.Outcome() << LookLine(look, look.read(_app));
                        });
}

// The outcome's lines that begin with _prefix.
std::string LinesStarting(const std::string& _text, const std::string& _prefix) {
  std::istringstream in(_text);
  std::string line, lines;
  while (std::getline(in, line))
    if (line.rfind(_prefix, 0) == 0) lines += line + "\n";
  return lines;
}

}  // namespace

TEST(DemoProfiles, TheDialogRefusesEmptyAndTakenNamesGoesBackAndChoosesAnExistingPlayer) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  WriteEventList("replay", kProfilesReplay);
  {
    CChildProcess child(ScenarioCommand("PlayProfiles"));
    const ProcessEnd end = child.Wait(600);
    ASSERT_TRUE(end.Exited) << child.Errors();
    EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  }
  const std::string outcome = ReadFile(demo::kOutcomeFile);
  EXPECT_EQ(outcome.substr(0, outcome.find("widgets")), demo::EveryCheckpointSame(ProfilesCheckpoints()));

  const std::string saves = demo::UserData(folder, "saves/saves.xml");
  EXPECT_NE(saves.find("name=\"Ann\""), std::string::npos) << saves;
  EXPECT_NE(saves.find("name=\"Bob\""), std::string::npos) << saves;
  EXPECT_EQ(saves.find("name=\"ann\""), std::string::npos) << saves;
  CChildProcess loader(ScenarioCommand("LoadSaves"));
  const ProcessEnd end = loader.Wait(60);
  ASSERT_TRUE(end.Exited) << loader.Errors();
  EXPECT_EQ(ReadFile(demo::kOutcomeFile), "profiles 2 current Ann\n");
  const std::string log = demo::UserData(folder, "log.vqlog");
  EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
}

TEST(DemoProfiles, FivePlayersAreMadeWithReturnAndEachIsPickedThroughTheScrollingList) {
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  WriteEventList("replay", kFivePlayersReplay);
  {
    CChildProcess child(ScenarioCommand("PlayFivePlayers"));
    const ProcessEnd end = child.Wait(600);
    ASSERT_TRUE(end.Exited) << child.Errors();
    EXPECT_EQ(end.ExitCode, 0) << child.Errors();
  }
  const std::string outcome = ReadFile(demo::kOutcomeFile);
  std::string expected;
  for (const Look& look : kFivePlayersLooks) expected += LookLine(look, look.expected);
  EXPECT_EQ(LinesStarting(outcome, "at "), expected);
  EXPECT_EQ(LinesStarting(outcome, "checkpoint "), "checkpoint profiles_scrolled same\n");

  CChildProcess loader(ScenarioCommand("LoadSaves"));
  const ProcessEnd end = loader.Wait(60);
  ASSERT_TRUE(end.Exited) << loader.Errors();
  EXPECT_EQ(ReadFile(demo::kOutcomeFile), "profiles 5 current Eve\n");
  const std::string log = demo::UserData(folder, "log.vqlog");
  EXPECT_EQ(log.find("][3]: "), std::string::npos) << log;
}
