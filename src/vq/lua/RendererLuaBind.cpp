// The renderer and bitmap fonts. The renderer's drawing members are const for scripts (a
// renderer handed out read-only still draws); the engine object behind them never is const.
#include <stdexcept>
#include <string>

#include "vq/graphics/Font.h"
#include "vq/graphics/TextFlags.h"
#include "vq/graphics/Texture.h"
#include "vq/lua/GraphicsLuaBindParts.h"

namespace vq::graphics {

namespace {

using misc::Poly;
using misc::Rect;
using misc::Vector;

CRenderer& Drawing(const CRenderer& _renderer) { return const_cast<CRenderer&>(_renderer); }

// A drawing member called on a renderer that scripts see as const.
template <class F, F Member>
struct ConstDraw;
template <class... A, void (CRenderer::*Member)(A...)>
struct ConstDraw<void (CRenderer::*)(A...), Member> {
  static void Call(const CRenderer& _renderer, A... _args) { (Drawing(_renderer).*Member)(_args...); }
};

// The same for the texture members, which take the texture as scripts may hold it: read-only.
template <class F, F Member>
struct TextureDraw;
template <class... A, void (CRenderer::*Member)(CTexture*, A...)>
struct TextureDraw<void (CRenderer::*)(CTexture*, A...), Member> {
  static void Call(const CRenderer& _renderer, const CTexture* _texture, A... _args) {
    (Drawing(_renderer).*Member)(const_cast<CTexture*>(_texture), _args...);
  }
};

using FrameAt = void (CRenderer::*)(CTexture*, float, float, u32, const Color&);
using SourceAt = void (CRenderer::*)(CTexture*, float, float, const Rect<short>&, const Color&);
using FrameIn = void (CRenderer::*)(CTexture*, const Rect<float>&, u32, const Color&);
using SourceIn = void (CRenderer::*)(CTexture*, const Rect<float>&, const Rect<short>&, const Color&);
using FrameOn = void (CRenderer::*)(CTexture*, const Poly<4>&, u32, const Color&);
using SourceOn = void (CRenderer::*)(CTexture*, const Poly<4>&, const Rect<short>&, const Color&);
using LineDraw = void (CRenderer::*)(const Vector<float>&, const Vector<float>&, const Color&);
using PolyDraw = void (CRenderer::*)(const Poly<4>&, const Color&);

void RenderString(const CRenderer& _renderer, const CFont* _font, const std::u16string& _text, float _x, float _y,
                  int _halign, int _valign, float _unused, const Color& _color, const Color& _background) {
  Drawing(_renderer).RenderString(const_cast<CFont*>(_font), _text, _x, _y, _halign, _valign, _unused, _color,
                                  _background);
}

// The text renderer takes the fifth argument as the count of characters to lay out (0: the
// whole text) and reads that many without looking at the text's size; word ellipsis is not
// supported. (Script texts hold no zero character, which the renderer would refuse too.)
void CheckTextToRender(const std::u16string& _text, u32 _flags, u32 _count) {
  if (_count > _text.size()) {
    throw std::invalid_argument("character " + std::to_string(_count) + " is past the end of a text of " +
                                std::to_string(_text.size()));
  }
  if (_flags & TextFlags::TextWordEllipsis) throw std::invalid_argument("the flag TextWordEllipsis is not supported");
}

// Text without a selection: transparent selection colours and no selected characters.
void RenderTextNoSelection(const CRenderer& _renderer, CFont& _font, const std::u16string& _text, Rect<int>& _rect,
                           u32 _flags, u32 _first, const Color& _color, const Color& _background) {
  CheckTextToRender(_text, _flags, _first);
  const Color none(0u);
  Drawing(_renderer).RenderText(&_font, _text, _rect, _flags, _first, _color, _background, none, none, -1, -1);
}

// Scripts push and pop the state in pairs: a pop with nothing pushed, or a push beyond what
// the stacks hold, would leave the renderer without a readable state.
void PushState(CRenderer& _renderer) {
  if (_renderer.GetState().GetDepth() >= CRendererState::MaxDepth) {
    throw std::invalid_argument("the state stack is full (" + std::to_string(CRendererState::MaxDepth) + " pushed)");
  }
  _renderer.PushState();
}
void PopState(CRenderer& _renderer) {
  if (_renderer.GetState().GetDepth() <= 0) throw std::invalid_argument("no state is pushed");
  _renderer.PopState();
}

u32 StringWidth(const CFont& _font, const std::u16string& _text) { return u32(_font.GetStringWidth(_text)); }

}  // namespace

vexbind::i::GenericClass* DeclareFont() {
  // Scripts read the glyph texture but never replace it.
  const CTexture* const CFont::*texture = &CFont::m_Texture;
  return vexbind::Class<CFont>("CFont")
      .RefuseConstruction()
      .Method("GetStringWidth", &StringWidth)
      .Member("PixHeight", &CFont::m_PixHeight)
      .Member("SpaceWidth", &CFont::m_Space)
      .Member("LineSpacing", &CFont::m_LineGap)
      .Member("Texture", texture);
}

vexbind::i::GenericClass* DeclareRenderer() {
  return vexbind::Class<CRenderer>("CRenderer")
      .RefuseConstruction()
      .Method("InitWindow", &CRenderer::InitWindow)
      .Method("UpdateWindowInfo", &CRenderer::UpdateWindowInfo)
      .Method("SetSourceResolution", &CRenderer::SetSourceResolution)
      .Method("GetSourceResolution", &CRenderer::GetSourceResolution)
      .Method("RenderLine", &ConstDraw<LineDraw, &CRenderer::RenderLine>::Call)
      .Method("RenderRect", &CRenderer::RenderRect)
      .Method("RenderFilledPoly4", &ConstDraw<PolyDraw, &CRenderer::RenderFilledPoly4>::Call)
      .Method("RenderString", &RenderString)
      .Method("RenderText", &RenderTextNoSelection)
      .Method("RenderTexture", &TextureDraw<FrameAt, &CRenderer::RenderTexture>::Call)
      .Method("RenderTexture", &TextureDraw<SourceAt, &CRenderer::RenderTexture>::Call)
      .Method("RenderTexture", &TextureDraw<FrameIn, &CRenderer::RenderTexture>::Call)
      .Method("RenderTexture", &TextureDraw<SourceIn, &CRenderer::RenderTexture>::Call)
      .Method("RenderTexture", &TextureDraw<FrameOn, &CRenderer::RenderTexture>::Call)
      .Method("RenderTexture", &TextureDraw<SourceOn, &CRenderer::RenderTexture>::Call)
      .Method("RenderTextureBox", &TextureDraw<FrameIn, &CRenderer::RenderTextureBox>::Call)
      .Method("RenderTextureBox", &TextureDraw<SourceIn, &CRenderer::RenderTextureBox>::Call)
      .Method("BeginScene", &CRenderer::BeginScene)
      .Method("EndScene", &CRenderer::EndScene)
      .Method("SetBlendMode", &CRenderer::SetBlendMode)
      .Method("SetColor", &CRenderer::SetColor)
      .Method("GetColor", &CRenderer::GetColor)
      .Method("ApplyMatrix", &CRenderer::ApplyMatrix)
      .Method("GetMatrix", &CRenderer::GetMatrix)
      .Method("SetClipPoly", &CRenderer::SetClipPoly)
      .Method("PushState", &PushState)
      .Method("PopState", &PopState)
      .Method("GetWidth", &CRenderer::GetWidth)
      .Method("GetHeight", &CRenderer::GetHeight)
      .Method("Is32BPP", &CRenderer::Is32BPP)
      .Method("IsFullscreen", &CRenderer::IsFullscreen)
      .Method("GetActiveRect", &CRenderer::GetActiveRect)
      .Method("GetScale", &CRenderer::GetScale)
      .Method("GetAvailableResolutions", &CRenderer::GetAvailableResolutions);
}

}  // namespace vq::graphics
