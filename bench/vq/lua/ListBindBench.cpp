// Lines added to a list from Lua (list.AddLine(text)) against the same engine call made
// directly: each iteration adds 10,000 lines to an empty list.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "vq/diag/Message.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontBuild.h"
#include "vq/graphics/Image.h"
#include "vq/gui/ListWidget.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace {

const int LINE_COUNT = 10000;
const std::u16string LINE_TEXT = u"line";

// A font made in memory, so that the list lays its lines out without loading anything.
struct MemoryFont {
  // Builds glyphs for 'a' to 'z' only, each 10 by 20 pixels on a 16-column grid with a 12 by 22
  // pitch; for 'a' (97), X = (97 % 16) * 12 = 12 and Y = (97 / 16 % 16) * 22 = 132.
  MemoryFont() {
    vq::core::FontBuild build;
    for (char16_t c = u'a'; c <= u'z'; ++c) {
      vq::core::FontCharRecord& glyph = build.Glyphs[vq::u16(c)];
      glyph.Advance = 10;
      glyph.X = vq::s16((c % 16) * 12);
      glyph.Y = vq::s16((c / 16 % 16) * 22);
      glyph.Width = 10;
      glyph.Height = 20;
    }
    build.PixHeight = 20;
    build.Space = 10;
    build.Baseline = 16;
    vq::core::FinishFontBuild(build, 256, 256);
    block = vq::core::CompileFontData(build);
    // The font points into block, which is declared before font and so is destroyed after it.
    font.SetData(reinterpret_cast<const vq::graphics::FontData*>(block.data()));
  }
  std::vector<vq::u8> block;
  vq::graphics::CFont font;
};

struct Fixture {
  Fixture() {
    vq::diag::message::Supress(true);
    list.reset(new vq::gui::CListWidget(vq::graphics::CImage(), nullptr, &memoryFont.font, "list", 0, 0));
  }
  // Declared before list, so the font exists when the list is built and outlives it.
  MemoryFont memoryFont;
  boost::intrusive_ptr<vq::gui::CListWidget> list;
};

void BM_ListAddLineDirect(benchmark::State& _state) {
  Fixture fixture;
  for (auto _ : _state) {
    for (int i = 0; i < LINE_COUNT; ++i) fixture.list->AddLine(LINE_TEXT);
    // Clearing runs with the clock paused, so only the adding is timed and each iteration starts
    // on an empty list.
    _state.PauseTiming();
    fixture.list->ClearLines();
    _state.ResumeTiming();
  }
}

void BM_ListAddLineFromLua(benchmark::State& _state) {
  Fixture fixture;
  vq::lua::CLua lua("", false);
  vq::lua::BindVQ(lua);
  vexbind::i::PushByPtr<vq::gui::CListWidget>(lua.GetState(), &lua, fixture.list.get());
  lua_setglobal(lua.GetState(), "list");
  // The text is a local made once, so the loop times only the bound call.
  const std::string chunk = "local text = 'line' for i = 1, " + std::to_string(LINE_COUNT) + " do list.AddLine(text) end";
  for (auto _ : _state) {
    if (!lua.Run(chunk)) _state.SkipWithError("the chunk failed");
    _state.PauseTiming();
    // The count is checked with the clock paused, so the check is not timed.
    if (fixture.list->EnumLines() != LINE_COUNT) _state.SkipWithError("lines were not added");
    fixture.list->ClearLines();
    _state.ResumeTiming();
  }
  // The global is cleared so the state keeps no value that refers to the fixture's list.
  lua_pushnil(lua.GetState());
  lua_setglobal(lua.GetState(), "list");
}

BENCHMARK(BM_ListAddLineDirect)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAddLineFromLua)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
