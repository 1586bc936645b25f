// Working folders made from the demo for whole-game runs: the demo's files (generated ones
// included) or build/demo-data's pack, game.xml with autoplay on, and the game's run in a
// child process ("PlayDemo", see DemoPlayTest.cpp) with what it saw in "outcome.txt".
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/AppTestSupport.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

namespace k47test::demo {

namespace fs = std::filesystem;

inline const fs::path kDemo = K47_DEMO_DIR;
inline const fs::path kDemoData = fs::path(K47_BINARY_DIR) / "demo-data";
inline const char kOutcomeFile[] = "outcome.txt";
inline const char kCompany[] = "k47";
inline const char kProduct[] = "k47 demo";

// The demo's game.xml with autoplay on.
inline std::string AutoplayGameXml() {
  std::string xml = ReadFile((kDemo / "game.xml").string());
  const std::string off = "autoplay=\"false\"";
  const std::size_t at = xml.find(off);
  if (at != std::string::npos) xml.replace(at, off.size(), "autoplay=\"true\"");
  return xml;
}

// Everything of the demo folder but game.xml, into _folder.
inline void CopyDemo(const fs::path& _folder) {
  for (const auto& entry : fs::directory_iterator(kDemo))
    if (entry.path().filename() != "game.xml")
      fs::copy(entry.path(), _folder / entry.path().filename(), fs::copy_options::recursive);
}

// The pack and the replay beside it.
inline void PackedDemo(const fs::path& _folder) {
  fs::copy_file(kDemoData / "game.pack", _folder / "game.pack");
  fs::copy_file(kDemo / "replay", _folder / "replay");
}

// Runs the game on the current folder in a child process; how it ended.
inline ProcessEnd PlayInChild(std::string& _errors) {
  CChildProcess child(ScenarioCommand("PlayDemo"));
  const ProcessEnd end = child.Wait(600);
  _errors = child.Errors();
  return end;
}

// Inserts _text after the first _after of the file, as a scripter edits a copy of the demo.
inline void InsertAfter(const fs::path& _file, const std::string& _after, const std::string& _text) {
  std::string content = ReadFile(_file.string());
  const std::size_t at = content.find(_after);
  ASSERT_NE(at, std::string::npos) << _after << " in " << _file;
  content.insert(at + _after.size(), _text);
  WriteFile(_file.string(), content);
}

inline std::string UserData(const CWorkingFolder& _folder, const std::string& _file) {
  const fs::path path = fs::path(_folder.DataFolder(kCompany, kProduct)) / _file;
  return fs::exists(path) ? ReadFile(path.string()) : std::string();
}

}  // namespace k47test::demo
