/*
 * Lays out, resizes and draws a clip text object. Setting the text formats it through the string
 * table and measures it with the current font. When the measured size is larger than the bounds,
 * the bounds grow through SetBounds, which rescales the contour of the location and of the key
 * states about the edge or centre chosen by the keep flags. Drawing maps the bounds onto the
 * contour by a scale, optional flips, the contour's first corner, the rotation and the position,
 * then draws the background box and then the text.
 */
#include "vq/misc/animation/TextObject.h"

#include <algorithm>
#include <cmath>

#include "vq/core/TextureManager.h"
#include "vq/diag/Log.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextFlags.h"
#include "vq/graphics/TextRender.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"
#include "vq/misc/StringTable.h"

namespace vq::misc::anim {

namespace {

using Vec = Vector<float>;
using graphics::TextFlags;

// The alignment bits of the object's flags, moved up onto the renderer's.
constexpr u32 kAlignmentBits = 63;
// 63 covers the six alignment flags 1 to 32; for example TextFlagCenterH (2) becomes 64 on the
// renderer's side.
constexpr u32 kAlignmentShift = 5;

// The corners of a contour along one axis: those on its start side (the one that leads
// first) and those on its end side, leading first.
struct AxisCorners {
  // A pointer to the x or y member, so one ResizeAxis body serves both axes; corners 0 and 3 form
  // the left side and 0 and 1 the top.
  float Vec::*coordinate;
  unsigned start[2];
  unsigned end[2];
};
constexpr AxisCorners kHorizontal = {&Vec::x, {0, 3}, {1, 2}};
constexpr AxisCorners kVertical = {&Vec::y, {0, 1}, {2, 3}};

// Gives the contour the new extent _size (its growth _growth) along one axis, keeping by the
// first of the three keep flags set in _keep: its start edge, its centre or its end edge.
void ResizeAxis(Poly<4>& _c, const AxisCorners& _axis, float _growth, float _size, u32 _keep) {
  // Returns a reference, so set writes the same coordinate into both corners of a side. Example
  // along x with corners at 10 and 110 and a new size of 150 (growth 50): keeping the left side
  // puts the right at 160, keeping the centre gives -15 and 135, keeping the right gives -40 and
  // 110. With none of the three bits set, the contour is left unchanged.
  auto at = [&](unsigned _corner) -> float& { return _c.Point(_corner).*_axis.coordinate; };
  auto set = [&](const unsigned (&_corners)[2], float _value) { at(_corners[0]) = at(_corners[1]) = _value; };
  if (_keep & 1) {
    set(_axis.end, at(_axis.start[0]) + _size);
  } else if (_keep & 2) {
    // Both ends are read before either side is written, so the centre stays where it was.
    const float start = at(_axis.start[0]) - _growth / 2, end = at(_axis.end[0]) + _growth / 2;
    set(_axis.start, start);
    set(_axis.end, end);
  } else if (_keep & 4) {
    set(_axis.start, at(_axis.end[0]) - _size);
  }
}

int RoundToInt(float _value) { return ScalarCast<int>(_value > 0.f ? _value + 0.5f : _value - 0.5f); }

// A scale by a ratio whose divisor is 0 keeps that axis as it is.
float Ratio(float _numerator, float _divisor) {
  return std::fabs(_divisor) > kGeometryEpsilon ? _numerator / _divisor : 1.f;
}

}  // namespace

u32 CTextObject::RendererFlags(u32 _flags) {
  u32 flags = (_flags & kAlignmentBits) << kAlignmentShift;
  // Only multiline text gets word breaking; single-line text is measured as one line.
  if (_flags & TextFlagMultiline) flags |= TextFlags::TextWordBreak;
  return flags;
}

void CTextObject::SetText(const char* _text) {
  // A null text is stored as an empty string, so GetRawText always returns a valid string.
  m_RawText = _text ? _text : "";
  m_Text = g_StringTable::Instance().FormatByStringsID(m_RawText.c_str());
  UpdateLayout();
}

void CTextObject::SetText(const std::u16string& _text) {
  // The UTF-16 form has no raw source, so the raw text is emptied rather than left stale.
  m_RawText.clear();
  m_Text = g_StringTable::Instance().FormatByStringsID(_text);
  UpdateLayout();
}

void CTextObject::SetFont(const Id& _id) {
  if (graphics::CFont* font = core::CFontManager::Instance()->GetItem(_id.c_str())) m_Font = font;
}

const char* CTextObject::GetFontId() const { return m_Font ? m_Font->m_Id.c_str() : ""; }

void CTextObject::SetBackground(const Id& _id) {
  m_Background = core::CTextureManager::Instance()->GetItem(_id.c_str());
}

const char* CTextObject::GetBackgroundId() const {
  // Both a missing texture and a texture the manager has no id for give an empty string.
  const char* id = m_Background ? core::CTextureManager::Instance()->GetItemId(*m_Background) : nullptr;
  return id ? id : "";
}

void CTextObject::Load(const ClipObjectBase* _object, const LoadPathHelper& _paths) {
  // With no object there is no text payload, and only the base load runs.
  if (!_object) {
    CClipObject::Load(_object, _paths);
    return;
  }
  const auto& text = _object->PayloadAs<CClipsLoader::TextPayload>();
  SetFont(text.font);
  if (!text.font.empty() && !m_Font)
    VQ_LOG("anim", diag::LogWarning, "Clip text '%s': font '%s' is not declared", _object->id.c_str(), text.font.c_str());
  // Flags are set before anything is measured, since RendererFlags and the keep flags read them.
  SetTextFlags(text.flags);
  SetBounds(text.bounds, true);
  SetBackground(text.background);
  if (!text.background.empty() && !m_Background)
    VQ_LOG("anim", diag::LogWarning, "Clip text '%s': texture '%s' is not declared", _object->id.c_str(),
           text.background.c_str());
  SetBackgroundColor(text.background_color);
  SetInsets(text.insets);
  CClipObject::Load(_object, _paths);
  // Runs last, after CClipObject::Load, so the layout uses the loaded font, flags and bounds, and
  // any growth of the box is applied to the location and key states as that call left them.
  SetText(text.text.c_str());
}

void CTextObject::UpdateLayout() {
  if (!m_Font) return;
  const Rect<int> r(RoundToInt(m_Bounds.X), RoundToInt(m_Bounds.Y), RoundToInt(m_Bounds.Width),
                    RoundToInt(m_Bounds.Height));
  const u32 flags = RendererFlags(m_TextFlags);
  s32 width = 0, height = 0;
  // Multiline text keeps the box width and takes its height from the bottom of the last
  // character's rectangle. Empty text, or a failed lookup, leaves the height 0, and the box then
  // keeps its height. For example, a 100 x 20 box whose text measures 140 x 18 on one line becomes
  // 0, 0, 140, 20, and the contour is scaled by 1.4 and 1.
  if (m_TextFlags & TextFlagMultiline) {
    width = r.Width;
    Rect<int> last;
    if (!m_Text.empty() &&
        graphics::CTextRender::Measuring().GetCharRect(*m_Font, m_Text.c_str(), r, flags, 0, u32(m_Text.size() - 1), last))
      height = last.Y + last.Height;
  } else if (!graphics::CTextRender::Measuring().GetTextSize(*m_Font, m_Text.c_str(), r, flags, 0, width, height)) {
    width = height = 0;
  }
  // The box only grows.
  SetBounds(Rect<float>(0, 0, std::max(width, r.Width), std::max(height, r.Height)), true);
}

void CTextObject::SetBounds(const Rect<float>& _bounds, bool _rescale) {
  // Scale factors are new size over old size; an old width or height of zero cannot be divided by,
  // so the contour is left as it is.
  if (_rescale && std::fabs(m_Bounds.Width) > kGeometryEpsilon && std::fabs(m_Bounds.Height) > kGeometryEpsilon) {
    const float sx = _bounds.Width / m_Bounds.Width, sy = _bounds.Height / m_Bounds.Height;
    ScaleLocation(m_Location, sx, sy);
    // Key states are scaled with the same factors as the current location, going through a
    // temporary Location; the loop also stops when GetOwnStates gives null.
    if (EnumKeyStates() != 0) {
      MakeOwnStates();
      KeyPoint* states = GetOwnStates();
      for (u32 i = 0; states && i < EnumKeyStates(); ++i) {
        Location location(states[i].pos, states[i].poly, states[i].angle);
        ScaleLocation(location, sx, sy);
        states[i].pos = location.position;
        states[i].poly = location.contour;
        states[i].angle = location.angle;
      }
    }
  }
  m_Bounds = _bounds;
}

void CTextObject::ScaleLocation(Location& _location, float _sx, float _sy) const {
  Poly<4>& c = _location.contour;
  const Vec size = c.Point(2) - c.Point(0);
  // A contour of no width or height has no place to keep: it stays as it is.
  if (std::fabs(size.x) < kGeometryEpsilon || std::fabs(size.y) < kGeometryEpsilon) return;
  // The anchor is taken relative to the contour before resizing, so it can be found again on the
  // resized contour.
  const Vec rel = _location.GetPolyPos(_location.position);
  const Vec n(size.x * _sx, size.y * _sy);
  // Each axis has three keep flags in a row; divided by the first they read 1, 2 and 4.
  ResizeAxis(c, kHorizontal, n.x - size.x, n.x, m_TextFlags / TextFlagKeepLeft);
  ResizeAxis(c, kVertical, n.y - size.y, n.y, m_TextFlags / TextFlagKeepTop);
  // Afterwards the new position plus each corner equals the old position plus the resized corner.
  // A non-finite anchor stops the method first, and the position then stays unchanged.
  const Vec p = _location.GetAbsPos(rel);
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  for (unsigned i = 0; i < 4; ++i) c.Point(i) = _location.position + c.Point(i) - p;
  _location.position = p;
}

void CTextObject::ResetPoly() {
  const Vec size = m_Location.contour.Point(2) - m_Location.contour.Point(0);
  if (std::fabs(size.x) < kGeometryEpsilon || std::fabs(size.y) < kGeometryEpsilon) return;
  // The factors make the contour exactly the size of the bounds; for example a contour 200 wide
  // with bounds 100 wide is scaled by 0.5.
  ScaleLocation(m_Location, m_Bounds.Width / size.x, m_Bounds.Height / size.y);
}

void CTextObject::Draw(graphics::CRenderer* _renderer) {
  if (!_renderer || !IsVisible()) return;
  _renderer->PushMatrix();
  // Pushed as well, so an additive text does not turn the objects drawn after it additive.
  _renderer->PushBlendMode();
  const Vec c0 = m_Location.contour.Point(0);
  const Vec size = m_Location.contour.Point(2) - c0;
  if (m_Additive) _renderer->SetBlendMode(graphics::BlendAdditive);
  // Text is laid out in bounds units and then stretched to the contour's size; a zero bounds side
  // gets ratio 1.
  FloatMatrix matrix = MatrixScale(Ratio(size.x, m_Bounds.Width), Ratio(size.y, m_Bounds.Height));
  // Each flip adds a mirror followed by a shift of the contour's extent on that axis, both applied
  // after the scale.
  if (m_FlipFlags & FlipHorizontal) matrix = matrix * MatrixScale(-1.f, 1.f) * MatrixTranslation(size.x, 0.f);
  if (m_FlipFlags & FlipVertical) matrix = matrix * MatrixScale(1.f, -1.f) * MatrixTranslation(0.f, size.y);
  matrix = matrix * MatrixTranslation(c0.x, c0.y) * MatrixRotation(m_Location.angle) *
           MatrixTranslation(m_Location.position.x, m_Location.position.y);
  _renderer->ApplyMatrix(matrix);
  if (m_Background) {
    _renderer->PushColor();
    _renderer->SetColor(_renderer->GetColor() * m_BackgroundColor);
    const Rect<float>& in = m_Insets;
    // The box is the bounds widened by the insets; bounds 0, 0, 100, 20 with insets of 5 give -5,
    // -5, 110, 30.
    _renderer->RenderTextureBox(m_Background,
                                Rect<float>(m_Bounds.X - in.X, m_Bounds.Y - in.Y, m_Bounds.Width + in.X + in.Width,
                                            m_Bounds.Height + in.Y + in.Height),
                                0u, graphics::Color());
    _renderer->PopColor();
  }
  if (m_Font)
    _renderer->RenderText(m_Font, m_Text, Rect<int>(m_Bounds), RendererFlags(m_TextFlags), 0, m_Color,
                          graphics::Color(0u), graphics::Color(0u), graphics::Color(0u), -1, -1);
  // Pops come in reverse order of the pushes.
  _renderer->PopBlendMode();
  _renderer->PopMatrix();
}

}  // namespace vq::misc::anim
