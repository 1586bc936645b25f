// Every data tool as a build pipeline runs it: bad input of every kind fails the run with
// exit status 1 and a one-line count on stderr, leaves no output (staged or final) behind and
// keeps the output a previous run wrote; good input writes every output, all of them or none,
// through links and into devices and pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"

namespace {

using k47test::ReadFile;
using k47test::TempDir;
using k47test::WriteFile;
namespace fs = std::filesystem;

using Arguments = std::vector<std::string>;
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const char kPreviousOutput[] = "the output of an earlier good run";
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

struct Tool {
  const char* name;
  const char* input;  // below the test's folder; "data" for k47_pack is the folder it packs
  std::string goodInput;
  std::vector<std::string> outputs;  // below the test's folder
  std::function<Arguments(const std::string& _dir)> arguments;
  // The arguments that name the input as the output; null where the tool names its own outputs.
  std::function<Arguments(const std::string& _dir)> sameAsInput;
  bool xml;
};

Arguments Folder(const std::string& _dir) { return {_dir}; }

Arguments FontArguments(const std::string& _dir, const std::string& _font) {
  return {"--font", _font, "--size", "10", "--out", _dir, "--name", "mono"};
}

const std::vector<Tool>& Tools() {
  static const std::vector<Tool> tools = {
      {"k47_particledump", "properties/particle.xml",
       std::string(kDecl) + "<particles><particle id='fire' emission='30'/></particles>", {"properties/particles.bindump"},
       Folder, nullptr, true},
      {"k47_clipdump", "properties/clips.xml", std::string(kDecl) + "<Clip id='outro' w='20' h='20'></Clip>",
       {"properties/clips.bindump"}, Folder, nullptr, true},
      {"k47_questdump", "properties/quest.xml",
       std::string(kDecl) + "<Quest><level id=\"L1\"><scene id=\"S1\"><objects/><areas/></scene></level></Quest>",
       {"properties/quest.bindump"}, Folder, nullptr, true},
      {"k47_sounddump", "properties/sounds.xml", std::string(kDecl) + "<sounds><sound id='a' file='a.ogg'/></sounds>",
       {"properties/sounds.bindump"}, Folder, nullptr, true},
      {"k47_texdump", "properties/resources.xml", std::string(kDecl) + "<resources><surfaces/></resources>",
       {"properties/resources.bindump", "properties/texturesalpha.bindump"}, Folder, nullptr, true},
      {"k47_replay", "events.txt", "0 move 1 2\n250 down 1 2 left\n", {"replay"},
       [](const std::string& _dir) { return Arguments{_dir + "/events.txt", _dir + "/replay"}; },
       [](const std::string& _dir) { return Arguments{_dir + "/events.txt", _dir + "/events.txt"}; }, false},
      {"k47_pack", "data", "a file to pack", {"game.pack"},
       [](const std::string& _dir) { return Arguments{_dir + "/data", _dir + "/game.pack"}; },
       [](const std::string& _dir) { return Arguments{_dir + "/data", _dir + "/data"}; }, false},
      {"k47_fontgen", "font.ttf", ReadFile(kFont), {"mono.png", "mono.xml"},
       [](const std::string& _dir) { return FontArguments(_dir, _dir + "/font.ttf"); },
       [](const std::string& _dir) { return FontArguments(_dir, _dir + "/mono.png"); }, false},
      {"k47_demogen", "media.txt", "sound beep.ogg notes=440 note_ms=50\n", {"beep.ogg"},
       [](const std::string& _dir) { return Arguments{_dir + "/media.txt", _dir}; },
       [](const std::string& _dir) { return Arguments{_dir + "/beep.ogg", _dir}; }, false},
  };
  return tools;
}

// Writes the tool's input: its content, or for a folder input a folder holding one file.
void PutInput(const Tool& _tool, const TempDir& _dir, const std::string& _content) {
  if (std::string(_tool.input) == "data") {
    fs::create_directories(_dir.File("data"));
    if (!_content.empty()) WriteFile(_dir.File("data/a.txt"), _content);
    return;
  }
  WriteFile(_dir.File(_tool.input), _content);
}

struct Outcome {
  k47test::ProcessEnd end;
  std::string errors;
};

Outcome RunTool(const Tool& _tool, const Arguments& _arguments, const k47test::CChildProcess::Environment& _env = {}) {
  Arguments argv = {std::string(K47_BINARY_DIR) + "/" + _tool.name};
  argv.insert(argv.end(), _arguments.begin(), _arguments.end());
  k47test::CChildProcess child(argv, _env);
  Outcome run;
  run.end = child.Wait(60);
  run.errors = child.Errors();
  return run;
}

// Staged outputs, and previous outputs kept aside while a run puts its outputs in place.
std::vector<std::string> StagedLeftovers(const TempDir& _dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(_dir.Path())) {
    const std::string name = entry.path().filename();
    if (entry.path().extension() == ".partial" || name.find(".k47-") != std::string::npos) found.push_back(entry.path());
  }
  return found;
}

const Tool& ToolNamed(const std::string& _name) {
  for (const Tool& tool : Tools()) {
    if (_name == tool.name) return tool;
  }
  throw std::invalid_argument(_name);
}

// A failed run: exit status 1, the count as its last line, the earlier outputs untouched
// (or, where there were none, still none) and nothing staged left behind.
void ExpectRefused(const Tool& _tool, const TempDir& _dir, const Outcome& _run, bool _previousOutputs,
                   const std::string& _why) {
  SCOPED_TRACE(std::string(_tool.name) + ": " + _why);
  EXPECT_TRUE(_run.end.Exited);
  EXPECT_EQ(_run.end.ExitCode, 1) << _run.errors;
  EXPECT_NE(_run.errors.find(std::string(_tool.name) + ": "), std::string::npos) << _run.errors;
  EXPECT_NE(_run.errors.find(", nothing written\n"), std::string::npos) << _run.errors;
  for (const std::string& output : _tool.outputs) {
    if (_previousOutputs)
      EXPECT_EQ(ReadFile(_dir.File(output)), kPreviousOutput) << output;
    else
      EXPECT_FALSE(fs::exists(_dir.File(output))) << output;
  }
  EXPECT_EQ(StagedLeftovers(_dir), std::vector<std::string>{});
}

void PutPreviousOutputs(const Tool& _tool, const TempDir& _dir) {
  for (const std::string& output : _tool.outputs) WriteFile(_dir.File(output), kPreviousOutput);
}

}  // namespace

TEST(ToolFrame, GoodInputWritesEveryOutputOverAnEarlierOne) {
  for (const Tool& tool : Tools()) {
    SCOPED_TRACE(tool.name);
    TempDir dir;
    PutInput(tool, dir, tool.goodInput);
    PutPreviousOutputs(tool, dir);
    const Outcome run = RunTool(tool, tool.arguments(dir.Path()));
    EXPECT_EQ(run.end.ExitCode, 0) << run.errors;
    for (const std::string& output : tool.outputs) {
      EXPECT_TRUE(fs::exists(dir.File(output))) << output;
      EXPECT_NE(ReadFile(dir.File(output)), kPreviousOutput) << output;
    }
    EXPECT_EQ(StagedLeftovers(dir), std::vector<std::string>{});
  }
}

TEST(ToolFrame, MissingEmptyOrSelfOverwritingInputIsRefused) {
  for (const Tool& tool : Tools()) {
    for (const bool previous : {false, true}) {
      {
        TempDir dir;
        fs::create_directories(dir.File("properties"));
        if (previous) PutPreviousOutputs(tool, dir);
        ExpectRefused(tool, dir, RunTool(tool, tool.arguments(dir.Path())), previous, "missing input");
      }
      {
        TempDir dir;
        PutInput(tool, dir, "");
        if (previous) PutPreviousOutputs(tool, dir);
        ExpectRefused(tool, dir, RunTool(tool, tool.arguments(dir.Path())), previous, "empty input");
      }
    }
    if (tool.sameAsInput) {
      TempDir dir;
      PutInput(tool, dir, tool.goodInput);
      const std::string input = tool.sameAsInput(dir.Path())[std::string(tool.name) == "k47_fontgen" ? 1 : 0];
      if (!fs::exists(input)) WriteFile(input, tool.goodInput);
      const std::string before = fs::is_directory(input) ? "" : ReadFile(input);
      const Outcome run = RunTool(tool, tool.sameAsInput(dir.Path()));
      EXPECT_EQ(run.end.ExitCode, 1) << tool.name << run.errors;
      EXPECT_NE(run.errors.find("is the input"), std::string::npos) << tool.name << run.errors;
      if (!before.empty()) {
        EXPECT_EQ(ReadFile(input), before) << tool.name;
      }
    }
  }
}

TEST(ToolFrame, AnOutputThatCannotBeWrittenFailsTheRunAndKeepsNothingOfIt) {
  for (const Tool& tool : Tools()) {
    // A folder in the output's place cannot be replaced by a file, whatever the user's rights.
    TempDir dir;
    PutInput(tool, dir, tool.goodInput);
    fs::create_directories(dir.File(tool.outputs.front()));
    const Outcome run = RunTool(tool, tool.arguments(dir.Path()));
    SCOPED_TRACE(tool.name);
    EXPECT_EQ(run.end.ExitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(", nothing written\n"), std::string::npos) << run.errors;
    EXPECT_TRUE(fs::is_directory(dir.File(tool.outputs.front())));
    for (std::size_t i = 1; i < tool.outputs.size(); ++i) EXPECT_FALSE(fs::exists(dir.File(tool.outputs[i])));
    EXPECT_EQ(StagedLeftovers(dir), std::vector<std::string>{});
    // A folder the user may not write to: the rights hold for every user but root.
    if (::geteuid() == 0) continue;
    TempDir locked;
    PutInput(tool, locked, tool.goodInput);
    const fs::path folder = fs::path(locked.File(tool.outputs.front())).parent_path();
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::remove);
    const Outcome lockedRun = RunTool(tool, tool.arguments(locked.Path()));
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    ExpectRefused(tool, locked, lockedRun, false, "read-only output folder");
  }
}

TEST(ToolFrame, UnreadableXmlFailsTheRunAndKeepsTheEarlierOutput) {
  std::string deep = kDecl;
  for (int i = 0; i < 70; ++i) deep += "<n>";
  for (const Tool& tool : Tools()) {
    if (!tool.xml) continue;
    std::string utf16 = "\xFF\xFE";
    for (const char c : tool.goodInput) utf16 += std::string(1, c) + '\0';
    const struct {
      const char* name;
      std::string content;
    } inputs[] = {{"not XML", "just some words"},
                  {"UTF-16", utf16},
                  {"nested too deep", deep},
                  {"cut short", tool.goodInput.substr(0, tool.goodInput.size() - 8)}};
    for (const auto& input : inputs) {
      TempDir dir;
      PutInput(tool, dir, input.content);
      PutPreviousOutputs(tool, dir);
      ExpectRefused(tool, dir, RunTool(tool, tool.arguments(dir.Path())), true, input.name);
    }
  }
}

// The compiler's lines on what it left out reach the user and fail the run.
TEST(ToolFrame, QuestContentLeftOutFailsTheRunWithTheCompilersLine) {
  const Tool& quest = Tools()[2];
  TempDir dir;
  PutInput(quest, dir,
           std::string(kDecl) + "<Quest><level id=\"" + std::string(200, 'L') +
               "\"><scene id=\"S1\"><objects/><areas/></scene></level></Quest>");
  const Outcome run = RunTool(quest, quest.arguments(dir.Path()));
  ExpectRefused(quest, dir, run, false, "a 200-character id");
  EXPECT_NE(run.errors.find("left out of the quest image"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("k47_questdump: 1 problem, nothing written\n"), std::string::npos) << run.errors;
}

// A well-formed document whose root element is not the one its format names (a misspelt
// root, or the input of another tool) is unreadable input like a damaged one.
TEST(ToolFrame, ADocumentOfAnotherKindFailsTheRunAndKeepsTheEarlierOutput) {
  const struct {
    const char* tool;
    const char* misspelt;
    const char* otherKind;  // the tool whose good input it is given
  } cases[] = {{"k47_particledump", "<particle><particle id='fire'/></particle>", "k47_sounddump"},
               {"k47_clipdump", "<clips><Clip id='outro' w='20' h='20'/></clips>", "k47_particledump"},
               {"k47_questdump", "<quest><level id='L1'><scene id='S1'/></level></quest>", "k47_clipdump"},
               {"k47_sounddump", "<Sounds><sound id='a' file='a.ogg'/></Sounds>", "k47_questdump"}};
  for (const auto& c : cases) {
    const Tool& tool = ToolNamed(c.tool);
    for (const std::string& input : {std::string(kDecl) + c.misspelt, ToolNamed(c.otherKind).goodInput}) {
      TempDir dir;
      PutInput(tool, dir, input);
      PutPreviousOutputs(tool, dir);
      const Outcome run = RunTool(tool, tool.arguments(dir.Path()));
      ExpectRefused(tool, dir, run, true, input);
      EXPECT_NE(run.errors.find("'" + std::string(tool.input) + "' is not of its kind: its root element (line 2) is <"),
                std::string::npos)
          << run.errors;
    }
  }
}

// A tool with several outputs puts them in place all together or not at all: when the last
// cannot take its place, the ones already moved get their previous files back.
TEST(ToolFrame, OutputsAreAllPutInPlaceOrNoneIs) {
  for (const Tool& tool : Tools()) {
    if (tool.outputs.size() < 2) continue;
    SCOPED_TRACE(tool.name);
    TempDir dir;
    PutInput(tool, dir, tool.goodInput);
    PutPreviousOutputs(tool, dir);
    const std::string last = dir.File(tool.outputs.back());
    fs::remove(last);
    fs::create_directories(last + "/in the way");
    const Outcome run = RunTool(tool, tool.arguments(dir.Path()));
    EXPECT_EQ(run.end.ExitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(", nothing written\n"), std::string::npos) << run.errors;
    for (std::size_t i = 0; i + 1 < tool.outputs.size(); ++i) {
      EXPECT_EQ(ReadFile(dir.File(tool.outputs[i])), kPreviousOutput) << tool.outputs[i];
    }
    EXPECT_TRUE(fs::is_directory(last + "/in the way"));
    EXPECT_EQ(StagedLeftovers(dir), std::vector<std::string>{});
  }
}

// An output named by a link goes to the link's target and the link stays; one that names a
// character device or a FIFO someone reads is written into, and stays what it was; a FIFO
// nobody reads, or a socket, fails the run at once.
TEST(ToolFrame, AnOutputAtALinkADeviceOrAPipeIsWrittenThroughIt) {
  const Tool& tool = ToolNamed("k47_replay");
  const auto runInto = [&](const TempDir& _dir, const std::string& _output) {
    PutInput(tool, _dir, tool.goodInput);
    return RunTool(tool, {_dir.File("events.txt"), _output});
  };
  std::string expected;
  {
    TempDir dir;
    ASSERT_EQ(runInto(dir, dir.File("replay")).end.ExitCode, 0);
    expected = ReadFile(dir.File("replay"));
    ASSERT_FALSE(expected.empty());
  }
  {
    SCOPED_TRACE("a link");
    TempDir dir;
    fs::create_directories(dir.File("elsewhere"));
    WriteFile(dir.File("elsewhere/replay"), kPreviousOutput);
    fs::create_symlink("elsewhere/replay", dir.File("replay"));
    const Outcome run = runInto(dir, dir.File("replay"));
    EXPECT_EQ(run.end.ExitCode, 0) << run.errors;
    EXPECT_TRUE(fs::is_symlink(dir.File("replay")));
    EXPECT_EQ(ReadFile(dir.File("elsewhere/replay")), expected);
    EXPECT_EQ(StagedLeftovers(dir), std::vector<std::string>{});
  }
  const struct {
    const char* name;
    bool (*make)(const std::string&);
    bool read;            // a reader holds the FIFO open while the tool runs
    const char* refusal;  // the line of a failed run
  } special[] = {{"a device", &k47test::MakeNullDevice, false, nullptr},
                 {"a FIFO someone reads", &k47test::MakeFifo, true, nullptr},
                 {"a FIFO nobody reads", &k47test::MakeFifo, false, "out: nothing reads that FIFO"},
                 {"a socket", &k47test::MakeSocket, false, "out is neither a file, a character device nor a FIFO"}};
  for (const auto& c : special) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string output = dir.File("out");
    if (!c.make(output)) continue;  // only root may make a device
    const k47test::FileIdentity before = k47test::IdentityOf(output);
    const int reader = c.read ? ::open(output.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    // The tool's own temporary files go here, to be seen if they were left behind.
    const std::string tmp = dir.File("tmp");
    PutInput(tool, dir, tool.goodInput);
    fs::create_directories(tmp);
    const Outcome run = RunTool(tool, {dir.File("events.txt"), output}, {{"TMPDIR", tmp.c_str()}});
    EXPECT_EQ(run.end.ExitCode, c.refusal ? 1 : 0) << run.errors;
    if (c.refusal) {
      EXPECT_NE(run.errors.find(c.refusal), std::string::npos) << run.errors;
    }
    EXPECT_TRUE(k47test::IdentityOf(output) == before) << "the special file itself is still there";
    if (reader >= 0) {
      std::string received(expected.size() + 1, '\0');
      const ssize_t got = ::read(reader, received.data(), received.size());
      ::close(reader);
      EXPECT_EQ(received.substr(0, got > 0 ? std::size_t(got) : 0), expected);
    }
    EXPECT_TRUE(fs::is_empty(tmp)) << "the tool's temporary file is gone";
    EXPECT_EQ(StagedLeftovers(dir), std::vector<std::string>{});
  }
}
