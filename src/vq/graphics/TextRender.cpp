// The text walk, its line breaking, and the four operations built from walk modules.
#include "vq/graphics/TextRender.h"


#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/RendererTextCanvas.h"
#include "vq/graphics/TextCharClass.h"
#include "vq/graphics/TextModules.h"
#include "vq/misc/Utf.h"

namespace vq::graphics {

namespace {

// Two flags without a name: accepted and without effect on layout, but they may not be
// combined with word breaking.
constexpr u32 kUnnamedFlag2 = 2;
constexpr u32 kUnnamedFlag4 = 4;

// Each step clears the lowest set bit. For example, 0b1010 takes two steps and returns 2.
int CountBits(u32 _v) {
  int n = 0;
  for (; _v; _v &= _v - 1) ++n;
  return n;
}

}  // namespace

// One shared instance serves every caller. Each call overwrites m_Context, so a nested call would
// clobber the outer call's context.
CTextRender& CTextRender::Measuring() {
  static CTextRender s_Render;
  return s_Render;
}

// Each module is created once here and reused; each operation picks which modules take part in a
// walk.
CTextRender::CTextRender()
    : m_NormalRender(std::make_unique<WalkModuleNormalRender>()),
      m_SelectionRender(std::make_unique<WalkModuleSelectionRender>()),
      m_CharPosCalculator(std::make_unique<WalkModuleCharPosCalculator>()),
      m_HitTester(std::make_unique<WalkModuleHitTester>()),
      m_TextSizeCalculator(std::make_unique<WalkModuleTextSizeCalculator>()),
      m_UnderlineRender(std::make_unique<WalkModuleUnderlineRender>()),
      m_StrikethroughRender(std::make_unique<WalkModuleStrikethroughRender>()) {}

CTextRender::~CTextRender() = default;

void CTextRender::AddModule(WalkModule* _what) {
  VQ_ASSERT(_what != 0);
  // Modules beyond kMaxModules are dropped silently.
  if (!_what || m_ModuleCount >= kMaxModules) return;
  m_Modules[m_ModuleCount++] = _what;
}

bool CTextRender::Prepare(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect,
                          u32 _flags, u32 _length) {
  // The previous call's modules are cleared first, so a failed Prepare leaves none attached.
  ClearModules();
  if (!_text) {
    VQ_LOG("graphics", vq::diag::LogError, "CTextRender::RenderText - invalid string pointer");
    VQ_ASSERT_TEXT(_text != nullptr, "_string != 0");
    return false;
  }
  // Measuring strips every alignment bit, so the defaults below then set left and top.
  if (_flags & TextFlags::TextMeasure) _flags &= ~(TextFlags::kHorizontalMask | TextFlags::kVerticalMask);
  const int horizontal = CountBits(_flags & TextFlags::kHorizontalMask);
  if (horizontal > 1) {
    VQ_LOG("graphics", vq::diag::LogWarning, "Invalid horizontal text alignment");
    return false;
  }
  // No horizontal alignment means left, and two or more is rejected. For example,
  // AlignLeft|AlignRight counts 2 and fails.
  if (horizontal == 0) _flags |= TextFlags::TextAlignLeft;
  const int vertical = CountBits(_flags & TextFlags::kVerticalMask);
  if (vertical > 1) {
    VQ_LOG("graphics", vq::diag::LogWarning, "Invalid vertical text alignment");
    return false;
  }
  if (vertical == 0) _flags |= TextFlags::TextAlignTop;
  // Word breaking combined with flag 2 or 4 is rejected. This check runs before measuring sets
  // flag 2 itself.
  if ((_flags & TextFlags::TextWordBreak) && (_flags & (kUnnamedFlag2 | kUnnamedFlag4))) {
    VQ_LOG("graphics", vq::diag::LogWarning, "Invalid text wrapping flags");
    return false;
  }
  if (_flags & TextFlags::TextMeasure) {
    _flags |= kUnnamedFlag2;
    _flags &= ~u32(TextFlags::TextWordBreak);
  }
  VQ_ASSERT_TEXT(!(_flags & TextFlags::TextWordEllipsis),
                 "!(_draw_flags & CRenderer::TextWordEllipsis)");

  m_Context = WalkContext{};
  m_Context.font = &_font;
  m_Context.text = _text;
  // A length of zero means the text's own length up to its terminator.
  m_Context.length = _length ? _length : u32(vq::misc::WideLength(_text));
  m_Context.rect = _rect;
  m_Context.flags = _flags;
  // There is no selection unless RenderText sets one.
  m_Context.selectionFirst = -1;
  m_Context.selectionLast = -1;
  return true;
}

// Returns the width of text[_start, _end) as the walk lays it out: per glyph, kerning against the
// previous character, the advance and the symbol gap. A character without a glyph adds nothing but
// still becomes the kerning predecessor.
u32 CTextRender::MeasureRun(u32 _start, u32 _end) const {
  const CFont& font = *m_Context.font;
  s64 width = 0;
  u16 previous = 0;
  for (u32 p = _start; p < _end; ++p) {
    const char16_t c = m_Context.text[p];
    if (const FontGlyph* glyph = font.FindGlyph(c))
      width += s64(font.GetKerning(*glyph, previous)) + glyph->Advance + font.m_SymbolGap;
    previous = c;
  }
  return u32(width);
}

// Finds where the line starting at _start ends. Reason 2 means the text ran out, and reason 1
// means a newline or a wrap. Length counts the characters consumed, including the newline or
// breaking space, and is at least one unless the text has already ended. Words counts white space
// with a glyph, plus one when the line ends at a newline or at the text end.
CTextRender::LineBreak CTextRender::BreakLine(u32 _start, bool _wrap) const {
  const CFont& font = *m_Context.font;
  const char16_t* text = m_Context.text;
  const u32 end = m_Context.length;
  LineBreak line{0, 0, 0, 0};
  s64 width = 0;
  u16 previous = 0;
  u32 p = _start;
  for (;;) {
    if (p >= end) {
      line.words += 1;
      line.reason = 2;
      line.length = p - _start;
      line.width = u32(width);
      return line;
    }
    const char16_t c = text[p];
    // A zero inside the given length is a caller's fault; it is walked as a character
    // without a glyph, never as the end, so nothing past the length is read.
    VQ_ASSERT_TEXT(c != 0, "*currentcharptr != 0");
    if (c == u'\n') {
      ++p;
      line.words += 1;
      line.reason = 1;
      line.length = p - _start;
      line.width = u32(width);
      return line;
    }
    if (const FontGlyph* glyph = font.FindGlyph(c)) {
      width += s64(font.GetKerning(*glyph, previous)) + glyph->Advance + font.m_SymbolGap;
      if (IsTextSpace(c)) line.words += 1;
      // Wrapping stops at the first glyph that brings the width to the rectangle's width or
      // beyond.
      if (_wrap && u32(width) >= u32(m_Context.rect.Width)) break;
    }
    previous = c;
    ++p;
  }
  // Wrap at p: back to the last white space after the line start; a word longer than the
  // line is cut after the character that reached the width, so every line holds one.
  u32 q = p;
  while (q > _start && !IsTextSpace(text[q])) --q;
  if (q == _start) q = p;
  // A breaking space is consumed with the line but left out of its width. For example, in "ab cd"
  // with the break inside "cd", the width is that of "ab" and the length is 3.
  if (IsTextSpace(text[q])) {
    line.width = MeasureRun(_start, q);
    line.length = q - _start + 1;
  } else {
    line.width = MeasureRun(_start, q + 1);
    line.length = q - _start + 1;
  }
  line.reason = 1;
  return line;
}

void CTextRender::Walk() {
  WalkContext& ctx = m_Context;
  const CFont& font = *ctx.font;
  // Set before Begin, since the modules read the cell height throughout the walk.
  ctx.cellHeight = font.GetCellHeight();
  // 64-bit pen arithmetic: metrics from a damaged file must not overflow a long text.
  const s64 lineStep = s64(font.m_PixHeight) + font.m_LineGap;
  const bool wrap = (ctx.flags & TextFlags::TextWordBreak) != 0;
  s64 y = 0;
  u32 lineIndex = 0;
  u32 lineStart = 0;

  bool goOn = true;
  // Begin runs on the modules in order. If one returns false, the lines are skipped, but End still
  // runs for all modules.
  for (int i = 0; i < m_ModuleCount && goOn; ++i) goOn = m_Modules[i]->Begin(ctx);

  // Centring vertically or aligning to the bottom needs the line count first, so the text is
  // broken once in a dry pass with the same wrap setting.
  if (goOn && (ctx.flags & (TextFlags::TextAlignCenterV | TextFlags::TextAlignBottom))) {
    s64 lines = 0;
    for (u32 p = 0;;) {
      const LineBreak line = BreakLine(p, wrap);
      ++lines;
      p += line.length;
      if (line.reason == 2) break;
    }
    const s64 block = lineStep * lines;
    // For example, with height 100, a step of 20 and 3 lines, centring gives 20 and bottom
    // alignment gives 40. A block taller than the rectangle is pinned to the top.
    const s64 offset = (ctx.flags & TextFlags::TextAlignCenterV) ? (ctx.rect.Height - block) / 2
                                                                 : ctx.rect.Height - block;
    y = offset > 0 ? offset : 0;
  }

  // The loop ends when the line start reaches the length exactly, because the line lengths from
  // BreakLine add up to it. An empty text walks no lines.
  while (goOn && lineStart != ctx.length) {
    for (int i = 0; i < m_ModuleCount && goOn; ++i)
      goOn = m_Modules[i]->OnLineStart(ctx, lineIndex, u32(y));
    if (!goOn) break;
    const LineBreak line = BreakLine(lineStart, wrap);
    VQ_ASSERT_TEXT(line.reason != 0, "breakreason");

    s64 gap = 0;
    // Justification spreads the spare width over words - 1 gaps, and only when there are more than
    // two words. For example, a rect width of 200, a line of 140 and 4 words gives 20 per space.
    if ((ctx.flags & TextFlags::TextJustify) && line.words > 2) {
      gap = (s64(ctx.rect.Width) - s32(line.width)) / s64(line.words - 1);
      if (gap < 0) gap = 0;
    }
    s64 x = 0;
    s64 offset = 0;
    // Centring or right alignment shifts the line, but a line wider than the rectangle stays at 0.
    if (ctx.flags & TextFlags::TextAlignCenterH)
      offset = (s64(ctx.rect.Width) - s32(line.width)) / 2;
    else if (ctx.flags & TextFlags::TextAlignRight)
      offset = s64(ctx.rect.Width) - s32(line.width);
    if (offset > 0) x = offset;

    for (int i = 0; i < m_ModuleCount && goOn; ++i)
      goOn = m_Modules[i]->OnLine(ctx, lineIndex, u32(y), u32(x), line.width);
    if (!goOn) break;

    // Kerning restarts at each line.
    u16 previous = 0;
    const u32 lineEnd = lineStart + line.length;
    for (u32 p = lineStart; p < lineEnd && goOn; ++p) {
      const char16_t c = ctx.text[p];
      // A newline is reported to the modules at the pen position without moving the pen.
      if (c == u'\n') {
        const CharInfo info{u16(c), s32(p), u32(x), u32(y), &font.GetGlyph(c)};
        for (int i = 0; i < m_ModuleCount && goOn; ++i) goOn = m_Modules[i]->OnChar(ctx, info);
      } else {
        // A character without a glyph is not reported to the modules and adds no width, matching
        // BreakLine's measure.
        if (const FontGlyph* glyph = font.FindGlyph(c)) {
          x += font.GetKerning(*glyph, previous);
          const CharInfo info{u16(c), s32(p), u32(x), u32(y), glyph};
          for (int i = 0; i < m_ModuleCount && goOn; ++i) goOn = m_Modules[i]->OnChar(ctx, info);
          x += s64(glyph->Advance) + font.m_SymbolGap;
        }
        // In a justified line, the gap is added after every white-space character, including a
        // trailing breaking space.
        if ((ctx.flags & TextFlags::TextJustify) && IsTextSpace(c)) x += gap;
      }
      previous = c;
    }
    ++lineIndex;
    lineStart = lineEnd;
    y += lineStep;
  }

  // End runs for every module even after an early stop, so the drawing modules flush what they
  // gathered.
  for (int i = 0; i < m_ModuleCount; ++i) m_Modules[i]->End(ctx);
}

bool CTextRender::RenderText(CTextCanvas& _canvas, const CFont& _font, const char16_t* _text,
                             const vq::misc::Rect<int>& _rect, u32 _flags, u32 _length, const Colors& _colors,
                             s32 _selectionFirst, s32 _selectionLast) {
  if (!Prepare(_font, _text, _rect, _flags, _length)) return false;
  m_Context.canvas = &_canvas;
  m_Context.textColor = _colors.text;
  m_Context.lineBackgroundColor = _colors.lineBackground;
  m_Context.selectedTextColor = _colors.selectedText;
  m_Context.selectionColor = _colors.selection;
  m_Context.selectionFirst = _selectionFirst;
  m_Context.selectionLast = _selectionLast;
  // A selection colour that packs to zero adds no selection module; otherwise the boxes are filled
  // during the walk, before the glyphs are drawn at End.
  if (_colors.selection.ToARGB() != 0) AddModule(m_SelectionRender.get());
  AddModule(m_NormalRender.get());
  // Underline and strike-through lines are drawn per line during the walk, before the glyphs that
  // End draws.
  if (m_Context.flags & TextFlags::TextUnderline) AddModule(m_UnderlineRender.get());
  if (m_Context.flags & TextFlags::TextStrikethrough) AddModule(m_StrikethroughRender.get());
  Walk();
  return true;
}

bool CTextRender::RenderText(CRenderer& _renderer, CRendererState& _state, const CFont& _font,
                             const char16_t* _text, const vq::misc::Rect<int>& _rect, u32 _flags,
                             u32 _length, const Color& _textColor, const Color& _lineBackgroundColor,
                             const Color& _selectedTextColor, const Color& _selectionColor,
                             s32 _selectionFirst, s32 _selectionLast) {
  // Wraps the renderer and its state as the canvas for this one call.
  CRendererTextCanvas canvas(_renderer, _state);
  const Colors colors{_textColor, _lineBackgroundColor, _selectedTextColor, _selectionColor};
  return RenderText(canvas, _font, _text, _rect, _flags, _length, colors, _selectionFirst,
                    _selectionLast);
}

bool CTextRender::GetCharRect(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect,
                              u32 _flags, u32 _length, u32 _index, vq::misc::Rect<int>& _result) {
  if (!Prepare(_font, _text, _rect, _flags, _length)) return false;
  // An empty text gives a zero-size rect at the rectangle's origin and reports success.
  if (m_Context.length == 0) {
    _result = vq::misc::Rect<int>{_rect.X, _rect.Y, 0, 0};
    return true;
  }
  if (_index >= m_Context.length) return false;
  _result = vq::misc::Rect<int>();
  m_CharPosCalculator->Setup(&_result, s32(_index));
  AddModule(m_CharPosCalculator.get());
  Walk();
  // An all-zero result means no character was visited, for example when no character has a glyph,
  // and this counts as failure.
  return !(_result == vq::misc::Rect<int>());
}

bool CTextRender::HitTest(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect,
                          u32 _flags, u32 _length, s32 _px, s32 _py, bool _exact, s32& _index,
                          bool& _leftHalf, bool& _upperHalf) {
  if (!Prepare(_font, _text, _rect, _flags, _length)) return false;
  // The outputs start as no hit and stay that way when the point misses every line or, in exact
  // mode, every character.
  _index = -1;
  _leftHalf = false;
  _upperHalf = false;
  m_HitTester->Setup(_px, _py, _exact, &_index, &_leftHalf, &_upperHalf);
  AddModule(m_HitTester.get());
  Walk();
  return true;
}

bool CTextRender::GetTextSize(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect,
                              u32 _flags, u32 _length, s32& _width, s32& _height) {
  // Measuring forces left and top alignment and turns wrapping off, so the width is that of the
  // longest newline-separated line.
  if (!Prepare(_font, _text, _rect, _flags | TextFlags::TextMeasure, _length)) return false;
  _width = 0;
  _height = 0;
  m_TextSizeCalculator->Setup(&_width, &_height);
  AddModule(m_TextSizeCalculator.get());
  Walk();
  return true;
}

}  // namespace vq::graphics
