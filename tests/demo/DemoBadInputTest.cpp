// Damaged items of the demo, one a run, each on a fresh copy of the folder: the game starts,
// says what it could not use in its log, and plays the replay as far as the item is not
// needed; the player data made on the way is saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "demo/DemoFolder.h"

namespace {

namespace fs = std::filesystem;
using namespace k47test;

void Truncate(const fs::path& _path) { fs::resize_file(_path, fs::file_size(_path) / 2); }

struct BadItem {
  const char* id;
  std::function<void(const fs::path& _folder)> damage;  // on a copy of the demo folder
  const char* logged;                                   // the item's line in the log says this
  bool playsToTheEnd;                                   // the level does not need the item
  const char* onceOnly = nullptr;                       // a line drawing must not repeat per frame
};

std::size_t Count(const std::string& _text, const std::string& _line) {
  std::size_t n = 0;
  for (std::size_t at = _text.find(_line); at != std::string::npos; at = _text.find(_line, at + 1)) ++n;
  return n;
}

const BadItem kBadItems[] = {
    {"TruncatedGamePack",
     [](const fs::path& _folder) {
       fs::copy_file(demo::kDemoData / "game.pack", _folder / "game.pack");
       Truncate(_folder / "game.pack");
     },
     "game.pack is invalid", true},
    {"DamagedQuestDump",
     [](const fs::path& _folder) { WriteFile((_folder / "properties/quest.bindump").string(), "not a quest"); },
     "quest.bindump has incompatible version.", false},
    {"CorruptPng",
     [](const fs::path& _folder) { WriteFile((_folder / "pictures/inventory.png").string(), "not a picture"); },
     "pictures/inventory.png", true, "Can't create surface"},
    {"TruncatedVorbisFile", [](const fs::path& _folder) { Truncate(_folder / "sounds/pick.ogg"); },
     "sounds/pick.ogg", true},
    {"ScriptWithASyntaxError",
     [](const fs::path& _folder) {
       std::string script = ReadFile((_folder / "scripts/game_engine/quest.lua").string());
       WriteFile((_folder / "scripts/game_engine/quest.lua").string(), script + "\nfunction broken(\n");
     },
     "scripts/game_engine/quest.lua", false},
    {"MissingFont",
     [](const fs::path& _folder) {
       for (const char* file : {"white_font_16.png", "white_font_16.xml", "white_font_16.xml.bindump"})
         fs::remove(_folder / "fonts" / file);
     },
     "white_font_16", true},
};

// Test names carry the id already; gtest would otherwise print the item's bytes.
void PrintTo(const BadItem& _item, std::ostream* _out) { *_out << _item.id; }

}  // namespace

// One test per item, so that the whole-game runs go in parallel.
class DemoBadInput : public ::testing::TestWithParam<BadItem> {};

TEST_P(DemoBadInput, ADamagedItemCostsOnlyThatItem) {
  const BadItem& item = GetParam();
  CWorkingFolder folder(demo::AutoplayGameXml());
  demo::CopyDemo(fs::current_path());
  item.damage(fs::current_path());
  std::string errors;
  const ProcessEnd end = demo::PlayInChild(errors);
  ASSERT_TRUE(end.Exited) << errors;
  EXPECT_EQ(end.ExitCode, 0) << errors;
  const std::string log = demo::UserData(folder, "log.vqlog");
  EXPECT_NE(log.find(item.logged), std::string::npos) << log;
  if (item.onceOnly) {
    EXPECT_EQ(Count(log, item.onceOnly), 1u) << log;
  }
  EXPECT_NE(demo::UserData(folder, "saves/saves.xml").find("current_profile_name=\"Ann\""), std::string::npos)
      << "the profile is made before any level item is needed";
  const bool recorded = demo::UserData(folder, "saves/records.xml").find("<record name=\"Ann\" score=\"600\"") !=
                        std::string::npos;
  EXPECT_EQ(recorded, item.playsToTheEnd) << log;
}

INSTANTIATE_TEST_SUITE_P(EachItem, DemoBadInput, ::testing::ValuesIn(kBadItems),
                         [](const ::testing::TestParamInfo<BadItem>& _info) { return std::string(_info.param.id); });
