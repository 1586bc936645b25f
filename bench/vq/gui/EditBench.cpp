// One keystroke in a multi-line edit box of 2,000 characters with both scroll bars (filter,
// edit, history entry, caret placed and scrolled, scroll bars measured) against one layout
// of the same text through the text render; and what the undo history holds after 1,000
// edits of such a text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "GuiBenchSupport.h"
#include "vq/core/KeyCodes.h"
#include "vq/core/Settings.h"
#include "vq/graphics/TextFlags.h"
#include "vq/graphics/TextRender.h"
#include "vq/gui/EditWidget.h"

namespace {

using namespace vq;

constexpr int Lines = 40;
constexpr int LineLength = 49;  // and its line feed: 40 x 50 = 2,000 characters
constexpr int HistoryEdits = 1000;

std::u16string LongText() {
  std::u16string text;
  for (int line = 0; line < Lines; ++line) {
    for (int i = 0; i < LineLength; ++i) text += static_cast<char16_t>(i % 10 == 9 ? u' ' : u'a' + (line + i) % 26);
    text += u'\n';
  }
  return text;
}

// A 400 x 200 box (about twelve lines) loaded as a layout loads it, its text set, the caret
// in the middle of line 20.
gui::CEditWidgetPtrT MakeBox() {
  const std::string xml =
      "<?xml version='1.0'?><root><edit_widget edit_template='bench' width='400' height='200' multiline='true' "
      "horz_scroll='true' vert_scroll='true'/><templates>"
      "<scroll_template id='hbar' vertical='false' back_image='box' thumb_image='box' top_image='box' "
      "bottom_image='box'/><scroll_template id='vbar' back_image='box' thumb_image='box' top_image='box' "
      "bottom_image='box'/><edit_template id='bench' font='sans12' back_image='box' cursor_image='picture'>"
      "<named_object name='horizontal_scroll'><scroll scroll_template='hbar'/></named_object>"
      "<named_object name='vertical_scroll'><scroll scroll_template='vbar'/></named_object>"
      "</edit_template></templates></root>";
  core::CSettingsGroup root;
  core::CSettings::ParseXml(root, xml.data(), xml.size());
  const core::CSettingsGroup& top = root.GetFirstChild();
  const graphics::CImage none;
  gui::CEditWidgetPtrT box(new gui::CEditWidget(none, none, u"", nullptr, gui::Insets<float>(), "box", 0, 0));
  box->Load(top.GetChild("edit_widget"), top.GetChild("templates"));
  box->SetText(LongText());
  box->SetCaretPos(20 * (LineLength + 1) + LineLength / 2, true);
  return box;
}

// A letter typed and taken back with Backspace: two keystrokes, the text stays 2,000 long.
void BM_EditKeystroke2000(benchmark::State& _state) {
  if (!k47bench::GetGuiResources().Ready()) return _state.SkipWithError("no OpenGL context or no test font");
  const gui::CEditWidgetPtrT box = MakeBox();
  for (auto _ : _state) {
    box->OnChar(u'x', 0, 0, false);
    box->OnKeyDown(core::VQ_BACK, 0, 0, false);
  }
  _state.SetItemsProcessed(_state.iterations() * 2);
  _state.counters["characters"] = static_cast<double>(box->GetText().size());
}
BENCHMARK(BM_EditKeystroke2000)->Unit(benchmark::kMicrosecond);

// The baseline: the same text laid out once (one walk of the text render, as measuring it).
void BM_TextLayout2000(benchmark::State& _state) {
  k47bench::GuiResources& resources = k47bench::GetGuiResources();
  if (!resources.Ready()) return _state.SkipWithError("no OpenGL context or no test font");
  const std::u16string text = LongText();
  graphics::CTextRender render;
  const misc::Rect<int> area(0, 0, 388, 188);
  for (auto _ : _state) {
    s32 width = 0;
    s32 height = 0;
    render.GetTextSize(*resources.font, text.c_str(), area, graphics::TextFlags::TextAlignTop,
                       static_cast<u32>(text.size()), width, height);
    benchmark::DoNotOptimize(width + height);
  }
  _state.SetItemsProcessed(_state.iterations());
}
BENCHMARK(BM_TextLayout2000)->Unit(benchmark::kMicrosecond);

// 1,000 letters typed at the caret of the 2,000-character box: the history keeps the last 41
// texts. The counters give the states held, the characters they hold, and the heap the box
// holds more after the edits than before them.
void BM_EditHistoryAfter1000Edits(benchmark::State& _state) {
  if (!k47bench::GetGuiResources().Ready()) return _state.SkipWithError("no OpenGL context or no test font");
  std::size_t states = 0;
  std::size_t characters = 0;
  double growth = 0;
  for (auto _ : _state) {
    const gui::CEditWidgetPtrT box = MakeBox();
    const std::size_t before = mallinfo2().uordblks;
    for (int i = 0; i < HistoryEdits; ++i) box->OnChar(static_cast<char16_t>(u'a' + i % 26), 0, 0, false);
    growth = static_cast<double>(mallinfo2().uordblks) - static_cast<double>(before);
    states = box->GetHistory().GetStates().size();
    characters = 0;
    for (const std::u16string& state : box->GetHistory().GetStates()) characters += state.size();
  }
  _state.counters["history_states"] = static_cast<double>(states);
  _state.counters["history_characters"] = static_cast<double>(characters);
  _state.counters["heap_growth_bytes"] = growth;
}
BENCHMARK(BM_EditHistoryAfter1000Edits)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
