// k47_fontgen: renders a TrueType font into a glyph texture and a font properties file in
// the engine's format, for the character ranges the game needs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vector>

#include "FontFiles.h"
#include "GlyphAtlas.h"
#include "ToolRun.h"
#include "vq/misc/Format.h"

namespace {

// Printed on stderr for an unknown option, an option given as the last argument without its value,
// or settings that fail the checks in main.
const char* const kUsage =
    "usage: k47_fontgen --font FILE.ttf --size PIXELS --out FOLDER --name NAME\n"
    "                   [--padding N] [--line-gap N] [--symbol-gap N]\n"
    "                   [--ranges latin,cyrillic,punctuation] [--bindump]\n"
    "writes NAME.png, NAME.xml and, with --bindump, NAME.xml.bindump into FOLDER\n";

// Appends the inclusive code ranges of each comma-separated name to _s.ranges. An unknown name
// prints a message and returns false, and so does an empty piece: "" and "latin," both end with
// name "" and fail.
bool AddRanges(const std::string& _list, k47fontgen::Settings& _s) {
  size_t start = 0;
  // The "<=" lets the empty piece after a trailing comma still be checked instead of being
  // skipped.
  while (start <= _list.size()) {
    const size_t comma = _list.find(',', start);
    const std::string name = _list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (name == "latin") {
      _s.ranges.push_back({0x20, 0x7E});
      _s.ranges.push_back({0xA0, 0x17F});
    } else if (name == "cyrillic") {
      _s.ranges.push_back({0x400, 0x45F});
    } else if (name == "punctuation") {
      _s.ranges.push_back({0x2010, 0x2027});
      _s.ranges.push_back({0x2030, 0x203A});
      _s.ranges.push_back({0x20AC, 0x20AC});
      _s.ranges.push_back({0x2116, 0x2116});
    } else {
      std::fprintf(stderr, "unknown range '%s'\n", name.c_str());
      return false;
    }
    // The last piece has no comma after it, so the loop ends here rather than on the condition.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  k47tools::CToolRun run("k47_fontgen");
  k47fontgen::Settings settings;
  std::string out, name, ranges = "latin,cyrillic,punctuation";
  bool bindump = false;
  // An option given twice keeps its last value, and --ranges replaces the default list rather than
  // adding to it.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Without a following argument, a value option falls through to the usage branch instead of
    // reading past argv.
    const bool hasValue = i + 1 < argc;
    if (arg == "--bindump") {
      bindump = true;
    } else if (hasValue && arg == "--font") {
      settings.fontPath = argv[++i];
    } else if (hasValue && arg == "--size") {
      // atoi yields 0 for a non-number such as "big", which the pixelSize range check below
      // rejects.
      settings.pixelSize = std::atoi(argv[++i]);
    } else if (hasValue && arg == "--out") {
      out = argv[++i];
    } else if (hasValue && arg == "--name") {
      name = argv[++i];
    } else if (hasValue && arg == "--padding") {
      settings.padding = std::atoi(argv[++i]);
    } else if (hasValue && arg == "--line-gap") {
      settings.lineGap = std::atoi(argv[++i]);
    } else if (hasValue && arg == "--symbol-gap") {
      settings.symbolGap = std::atoi(argv[++i]);
    } else if (hasValue && arg == "--ranges") {
      ranges = argv[++i];
    } else {
      std::fputs(kUsage, stderr);
      return k47tools::CToolRun::Failed;
    }
  }
  // AddRanges runs only when every earlier check passes, because || stops at the first true one.
  if (settings.fontPath.empty() || out.empty() || name.empty() || settings.pixelSize < 4 ||
      settings.pixelSize > 128 || settings.padding < 0 || settings.padding > 16 ||
      !AddRanges(ranges, settings)) {
    std::fputs(kUsage, stderr);
    return k47tools::CToolRun::Failed;
  }
  const std::string base = out + "/" + name;
  std::vector<std::string> outputs = {base + ".png", base + ".xml"};
  if (bindump) outputs.push_back(base + ".xml.bindump");
  // Inputs and outputs are checked before the font is rendered, so a bad path costs no rendering.
  if (!run.CheckInputFile(settings.fontPath)) return run.Finish("");
  for (const std::string& output : outputs) {
    if (!run.CheckNotInput(settings.fontPath, output)) return run.Finish("");
  }
  std::string error;
  const k47fontgen::GlyphAtlas atlas = k47fontgen::RenderAtlas(settings, error);
  if (!error.empty()) {
    run.Problem("%s", error);
    return run.Finish("");
  }
  // Each writer gets a staged path. The first failure stops the rest and is logged as a problem,
  // so Finish puts none of the outputs in place.
  if (!k47fontgen::WritePng(atlas, run.Stage(outputs[0])) ||
      !k47fontgen::WriteProperties(atlas, settings, run.Stage(outputs[1])) ||
      (bindump && !k47fontgen::WriteBindump(atlas, settings, run.Stage(outputs[2])))) {
    run.Problem("cannot write %s.*", base);
  }
  return run.Finish(vq::misc::Format("%s: %u glyphs, %u kerning pairs, texture %ix%i", name,
                                     static_cast<vq::u32>(atlas.glyphs.size()),
                                     static_cast<vq::u32>(atlas.kerning.size()), atlas.width, atlas.height));
}
