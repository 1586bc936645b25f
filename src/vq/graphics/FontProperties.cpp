// The font properties file: Char elements give glyphs, the Font element metrics and kerning.
#include "vq/graphics/FontProperties.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <vector>

#include "vq/diag/Log.h"
#include "vq/graphics/DeclarationText.h"
#include "vq/misc/Utf.h"
#include "vq/misc/XmlReader.h"

namespace vq::core {

using vq::graphics::MatchesKeyword;
using vq::graphics::ScanIntegers;
using vq::graphics::TextToLong;

namespace {

// Splits at spaces, a run of spaces counting as one separator; a leading or trailing run
// gives an empty token at that end.
std::vector<std::u16string> SplitAtSpaces(const std::u16string& _text) {
  // Starts with one empty token, so empty text yields one empty token. For example, " a  b" gives
  // "", "a", "b", and "a " gives "a", "".
  std::vector<std::u16string> tokens(1);
  for (std::size_t i = 0; i < _text.size(); ++i) {
    if (_text[i] != u' ') {
      tokens.back() += _text[i];
      continue;
    }
    while (i + 1 < _text.size() && _text[i + 1] == u' ') ++i;
    tokens.emplace_back();
  }
  return tokens;
}

}  // namespace

// In-range values are cut toward zero by the cast. NaN becomes 0, and anything beyond the range
// takes the nearest edge and is logged; for example, 3e9 becomes 2147483647.
s32 FontParseContext::Clamped(const char* _attribute, double _value) const {
  if (_value >= std::numeric_limits<s32>::min() && _value <= std::numeric_limits<s32>::max()) return s32(_value);
  const s32 clamped = std::isnan(_value) ? 0
                      : _value < 0        ? std::numeric_limits<s32>::min()
                                          : std::numeric_limits<s32>::max();
  VQ_LOG("font", vq::diag::LogWarning, "Font '%s': %s %.0f is out of range, %i used", m_FontId, _attribute, _value,
         clamped);
  return clamped;
}

FontParseContext::FontParseContext(FontBuild& _font, std::string _fontId)
    : m_Font(_font), m_FontId(std::move(_fontId)) {}

// The kind set here routes every attribute until the next element starts; unknown names switch
// routing off.
void FontParseContext::OnElement(std::string_view _name) {
  if (MatchesKeyword(_name, "Char"))
    m_Element = Element::Char;
  else if (MatchesKeyword(_name, "Font"))
    m_Element = Element::Font;
  else
    m_Element = Element::Other;
}

// The length check runs before dispatch, so an oversized value never reaches either handler.
void FontParseContext::OnAttribute(std::string_view _name, std::string_view _value) {
  if (m_Element == Element::Other) return;
  if (_value.size() >= kMaxValueSize) {
    VQ_LOG("font", vq::diag::LogWarning, "Font '%s': attribute value of %u bytes ignored",
           m_FontId, u64(_value.size()));
    return;
  }
  if (m_Element == Element::Char)
    OnCharAttribute(_name, _value);
  else
    OnFontAttribute(_name, _value);
}

void FontParseContext::OnCharAttribute(std::string_view _name, std::string_view _value) {
  if (MatchesKeyword(_name, "Rect")) {
    // Numbers missing from the value keep these defaults: X and Y from the current record, and 0
    // for the right and bottom edges.
    s32 v[4] = {m_Char.X, m_Char.Y, 0, 0};
    ScanIntegers(_value, v, 4);
    // Stored as 16-bit numbers, as the file format's "%hi" reads them.
    const s16 x1 = s16(v[0]), y1 = s16(v[1]), x2 = s16(v[2]), y2 = s16(v[3]);
    m_Char.X = x1;
    m_Char.Y = y1;
    // The width excludes the right edge while the height includes the bottom one. For example,
    // Rect "10 20 18 31" gives X 10, Y 20, Width 8 and Height 12.
    m_Char.Width = s16(x2 - x1);
    m_Char.Height = s16(y2 - y1 + 1);
    m_Font.HasRects = true;
  } else if (MatchesKeyword(_name, "Width")) {
    const std::string text(_value);
    // The advance is read as a double, cut toward zero, then held to 32 bits.
    m_Char.Advance = u32(Clamped("Width", std::trunc(std::strtod(text.c_str(), nullptr))));
  } else if (MatchesKeyword(_name, "Code")) {
    const std::u16string code = vq::misc::Utf8ToUtf16(_value);
    // Only the first UTF-16 unit of the text is kept; an empty Code gives 0.
    m_Code = code.empty() ? 0 : u16(code[0]);
  }
}

void FontParseContext::OnFontAttribute(std::string_view _name, std::string_view _value) {
  if (MatchesKeyword(_name, "Padding")) {
    // Values come in the order left, top, right, bottom; numbers that are not given keep the
    // current padding.
    s32 v[4] = {m_Font.PaddingLeft, m_Font.PaddingTop, m_Font.PaddingRight, m_Font.PaddingBottom};
    ScanIntegers(_value, v, 4);
    m_Font.PaddingLeft = v[0];
    m_Font.PaddingTop = v[1];
    m_Font.PaddingRight = v[2];
    m_Font.PaddingBottom = v[3];
  } else if (MatchesKeyword(_name, "PixHeight")) {
    // The top and bottom padding are subtracted, so Padding must come before PixHeight to count.
    // GetCellHeight adds them back. For example, 24 with paddings 2 and 3 stores 19.
    m_Font.PixHeight =
        Clamped("PixHeight", double(s64(TextToLong(_value)) - m_Font.PaddingTop - m_Font.PaddingBottom));
  } else if (MatchesKeyword(_name, "Baseline")) {
    // Measured from the stored PixHeight, so PixHeight must come first. For example, PixHeight 19
    // and Baseline 4 store 15.
    m_Font.Baseline = Clamped("Baseline", double(s64(m_Font.PixHeight) - TextToLong(_value)));
  } else if (MatchesKeyword(_name, "Space")) {
    m_Font.Space = TextToLong(_value);
  } else if (MatchesKeyword(_name, "SymbolGap")) {
    m_Font.SymbolGap = TextToLong(_value);
  } else if (MatchesKeyword(_name, "LineGap")) {
    m_Font.LineGap = TextToLong(_value);
  } else if (MatchesKeyword(_name, "KernPairs")) {
    // The pairs and data are kept as text until Finish, since they may name glyphs whose Char
    // elements come later.
    m_KernPairs = vq::misc::Utf8ToUtf16(_value);
  } else if (MatchesKeyword(_name, "KernData")) {
    m_KernData = vq::misc::Utf8ToUtf16(_value);
  }
}

void FontParseContext::OnAttributesEnd() {
  // Stored under the last Code read. m_Char and m_Code are not reset between elements, so a Char
  // that omits an attribute keeps the previous Char's value, and a repeated code replaces the
  // earlier record.
  if (m_Element == Element::Char) m_Font.Glyphs[m_Code] = m_Char;
}

void FontParseContext::Finish() {
  // Without KernPairs, every glyph keeps the kerning it had.
  if (m_KernPairs.empty()) return;
  const std::vector<std::u16string> pairs = SplitAtSpaces(m_KernPairs);
  std::vector<std::u16string> data = SplitAtSpaces(m_KernData);
  // Data tokens are padded or cut to the number of pairs, so each pair has an entry at the same
  // index.
  data.resize(pairs.size());
  std::map<u16, std::map<u16, s32>> kerning;  // glyph -> previous -> adjustment
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    // Tokens shorter than two units are skipped and not counted. The first unit is the previous
    // code and the second the glyph. For example, "AV" with "-2" gives V after A -2; a repeated
    // pair counts again and the later value wins.
    if (pairs[i].size() < 2) continue;
    ++m_Font.KernPairsRead;
    kerning[u16(pairs[i][1])][u16(pairs[i][0])] = TextToLong(vq::misc::Utf16ToUtf8(data[i]));
  }
  // Kerning of characters without a Char element has nowhere to go and is dropped.
  for (auto& [code, record] : m_Font.Glyphs) {
    // Every glyph's kerning is replaced, emptied when no pair names it.
    auto it = kerning.find(code);
    record.Kerning = it != kerning.end() ? it->second : std::map<u16, s32>();
  }
}

namespace {

// The parser hands back the context through the user pointer; the element's name is the one at the
// top of the stack.
void OnXmlElement(void* _user, vq::misc::XmlElementInfo* _stack, int _depth) {
  static_cast<FontParseContext*>(_user)->OnElement({_stack[_depth].name, _stack[_depth].nameLength});
}

void OnXmlAttribute(void* _user, vq::misc::XmlElementInfo*, int, vq::misc::XmlSlice _name,
                    vq::misc::XmlSlice _value, bool) {
  static_cast<FontParseContext*>(_user)->OnAttribute({_name.data, _name.size},
                                                     {_value.data, _value.size});
}

void OnXmlAttributesEnd(void* _user, vq::misc::XmlElementInfo*, int) {
  static_cast<FontParseContext*>(_user)->OnAttributesEnd();
}

}  // namespace

bool ReadFontProperties(const void* _xml, std::size_t _size, FontBuild& _font,
                        const std::string& _fontId, misc::XmlFault* _fault) {
  FontParseContext context(_font, _fontId);
  const int read = vq::misc::ParseXml(_xml, _size, &context, OnXmlElement, OnXmlAttribute,
                                      OnXmlAttributesEnd, nullptr, nullptr, _fault);
  // Runs even when parsing stops early, so the kerning read so far is spread before the failure is
  // reported.
  context.Finish();
  return read != 0;
}

}  // namespace vq::core
