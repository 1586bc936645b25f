// Lays out and draws text. One walk over the text breaks it into lines, aligns and justifies
// them inside a rectangle and visits every character with its pen position; walk modules
// listening to the walk draw, measure or hit-test, so those can never disagree.
#pragma once
#include <memory>
#include <vector>

#include "vq/graphics/Font.h"
#include "vq/graphics/TextCanvas.h"
#include "vq/graphics/TextFlags.h"
#include "vq/misc/Rect.h"

namespace vq::graphics {

class CRenderer;
class CRendererState;

class CTextRender {
 public:
  struct WalkContext {
    const CFont* font;
    const char16_t* text;
    u32 length;
    vq::misc::Rect<int> rect;
    u32 flags;
    Color textColor;
    Color lineBackgroundColor;
    Color selectedTextColor;
    Color selectionColor;
    s32 selectionFirst;
    s32 selectionLast;
    float cellHeight;
    CTextCanvas* canvas;
  };

  struct CharInfo {
    u16 code;
    s32 index;  // in the whole text
    u32 x;      // pen position relative to the rectangle: left edge before padding
    u32 y;      // top of the line
    const FontGlyph* glyph;
  };

  class WalkModule {
   public:
    virtual ~WalkModule() = default;
    virtual bool Begin(WalkContext&) { return true; }
    virtual bool OnLineStart(WalkContext&, u32 /*_line*/, u32 /*_y*/) { return true; }
    virtual bool OnLine(WalkContext&, u32 /*_line*/, u32 /*_y*/, u32 /*_x*/, u32 /*_width*/) {
      return true;
    }
    virtual bool OnChar(WalkContext&, const CharInfo&) { return true; }
    virtual bool End(WalkContext&) { return true; }
  };

  class WalkModuleNormalRender;
  class WalkModuleSelectionRender;
  class WalkModuleCharPosCalculator;
  class WalkModuleHitTester;
  class WalkModuleTextSizeCalculator;
  class WalkModuleUnderlineRender;
  class WalkModuleStrikethroughRender;

  // Colours of one drawing call. A selection colour or line background that packs to 0
  // (transparent black) draws none.
  struct Colors {
    Color text;
    Color lineBackground = Color(0u);
    Color selectedText;
    Color selection = Color(0u);
  };

  static constexpr int kMaxModules = 8;

  CTextRender();
  ~CTextRender();
  CTextRender(const CTextRender&) = delete;
  CTextRender& operator=(const CTextRender&) = delete;

  // One for measuring and hit-testing away from drawing (widgets laying out their text need
  // no renderer); it lays text out exactly as the renderer's own does.
  static CTextRender& Measuring();

  // Each operation takes the text's length in UTF-16 units, 0 meaning: up to its terminating
  // zero. Refused flags or a null text: a log line, false, nothing done.
  bool RenderText(CTextCanvas& _canvas, const CFont& _font, const char16_t* _text,
                  const vq::misc::Rect<int>& _rect, u32 _flags, u32 _length, const Colors& _colors,
                  s32 _selectionFirst, s32 _selectionLast);
  // The renderer's RenderText and RenderString draw through this one.
  bool RenderText(CRenderer& _renderer, CRendererState& _state, const CFont& _font,
                  const char16_t* _text, const vq::misc::Rect<int>& _rect, u32 _flags, u32 _length,
                  const Color& _textColor, const Color& _lineBackgroundColor,
                  const Color& _selectedTextColor, const Color& _selectionColor,
                  s32 _selectionFirst, s32 _selectionLast);
  bool GetCharRect(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect, u32 _flags,
                   u32 _length, u32 _index, vq::misc::Rect<int>& _result);
  // The point is relative to the rectangle's origin; the index is -1 when nothing was hit.
  bool HitTest(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect, u32 _flags,
               u32 _length, s32 _px, s32 _py, bool _exact, s32& _index, bool& _leftHalf,
               bool& _upperHalf);
  bool GetTextSize(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect, u32 _flags,
                   u32 _length, s32& _width, s32& _height);

  void AddModule(WalkModule* _what);
  void ClearModules() { m_ModuleCount = 0; }

 private:
  struct LineBreak {
    u32 width;
    u32 length;
    u32 words;
    u32 reason;  // 1: line feed or wrapped, 2: end of the text
  };

  bool Prepare(const CFont& _font, const char16_t* _text, const vq::misc::Rect<int>& _rect, u32 _flags,
               u32 _length);
  void Walk();
  LineBreak BreakLine(u32 _start, bool _wrap) const;
  u32 MeasureRun(u32 _start, u32 _end) const;

  WalkContext m_Context{};
  std::unique_ptr<WalkModuleNormalRender> m_NormalRender;
  std::unique_ptr<WalkModuleSelectionRender> m_SelectionRender;
  std::unique_ptr<WalkModuleCharPosCalculator> m_CharPosCalculator;
  std::unique_ptr<WalkModuleHitTester> m_HitTester;
  std::unique_ptr<WalkModuleTextSizeCalculator> m_TextSizeCalculator;
  std::unique_ptr<WalkModuleUnderlineRender> m_UnderlineRender;
  std::unique_ptr<WalkModuleStrikethroughRender> m_StrikethroughRender;
  WalkModule* m_Modules[kMaxModules] = {};
  int m_ModuleCount = 0;
};

}  // namespace vq::graphics
