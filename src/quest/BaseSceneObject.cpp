/*
 * Implements the behaviour every scene object shares: editor and game flag bit sets, four script
 * slots held as text, a weak link to the state group, and the drawing and save/load paths. Game
 * drawing multiplies the renderer's current colour by the object's colour, faded by the alpha
 * factor, and places the renderer at the object's position and angle so the subclass's Draw paints
 * around the origin. Editor drawing sets the colour outright, shows a hidden object only while it
 * is selected, and outlines the selection. Save and Load mirror each other, and the state-only
 * mode keeps to game flags, id and hint.
 */
#include "quest/BaseSceneObject.h"

#include "quest/Area.h"
#include "quest/NodeAttributes.h"
#include "quest/SceneGroup.h"
#include "quest/ScriptNameCache.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

using vq::graphics::Color;
using vq::graphics::CRenderer;
using vq::misc::Vector;

namespace {

// A hidden object shows this faintly in the editor while it is selected.
constexpr vq::s16 HiddenSelectedAlpha = 100;
// Indexed by the Scripts values 0..3; Save and Load both use this table, so each slot's text
// round-trips under the same attribute name.
const char* const ScriptAttributes[CBaseSceneObject::ScriptSlots] = {"s1", "s2", "s3", "s4"};

}  // namespace

CBaseSceneObject::~CBaseSceneObject() { ForgetScriptNames(this); }

void CBaseSceneObject::SetSelected(bool _on) {
  if (_on) {
    RaiseFlag(FlagSelected);
  } else {
    ClearFlag(FlagSelected);
  }
}

void CBaseSceneObject::RaiseFlag(Flags _mask) {
  // The test goes through the virtual ReadFlag, so a subclass that overrides ReadFlag decides
  // whether the bit is written.
  if (!ReadFlag(_mask)) m_Flags |= _mask;
}

void CBaseSceneObject::ClearFlag(Flags _mask) {
  // The mask is cast to u32 before it is inverted, so the complement has the width of m_Flags and
  // only the given bits are cleared.
  if (ReadFlag(_mask)) m_Flags &= ~static_cast<vq::u32>(_mask);
}

void CBaseSceneObject::RaiseObjectFlag(SceneObjectFlags _mask) {
  if (!ReadObjectFlag(_mask)) m_ObjectFlags |= _mask;
}

void CBaseSceneObject::ClearObjectFlag(SceneObjectFlags _mask) {
  if (ReadObjectFlag(_mask)) m_ObjectFlags &= ~static_cast<vq::u32>(_mask);
}

const std::string& CBaseSceneObject::GetLuaScript(Scripts _slot) const {
  static const std::string s_Empty;
  // The fallback is one function-local static, so the reference returned for a bad slot stays
  // valid for the life of the program.
  return IsScriptSlot(_slot) ? m_Scripts[_slot] : s_Empty;
}

void CBaseSceneObject::SetLuaScript(const std::string& _text, Scripts _slot) {
  if (IsScriptSlot(_slot)) m_Scripts[_slot] = _text;
}

void CBaseSceneObject::SetParentGroup(CSceneGroup* _group) { m_ParentGroup.Set(_group); }

bool CBaseSceneObject::IsParentGroupVisible() const {
  const CSceneGroup* group = m_ParentGroup.Get();
  // An object with no group counts as visible. Only the group's editor FlagInvisible is tested,
  // not its game ObjectFlagHidden.
  return !group || !group->ReadFlag(FlagInvisible);
}

vq::misc::Poly<4> CBaseSceneObject::GetPoly() const {
  const Vector<float> p = GetPos();
  const Vector<float> half = GetSize() / 2.0f;
  const vq::misc::Rect<float> rect(p - half, p + half);
  // Example: pos (10,20) and size (4,2) give the rectangle (8,19)-(12,21), whose corners are then
  // turned about (10,20) by the angle.
  return vq::misc::Poly4FromRect(rect) * vq::misc::MatrixRotation(GetAngle(), p.x, p.y);
}

void CBaseSceneObject::ApplyPlacement(CRenderer& _renderer) const {
  const Vector<float> p = GetPos();
  _renderer.ApplyMatrix(vq::misc::MatrixRotation(GetAngle(), p.x, p.y));
  _renderer.ApplyMatrix(vq::misc::MatrixTranslation(p.x, p.y));
}

void CBaseSceneObject::DrawContent(CRenderer* _renderer) const {
  ApplyPlacement(*_renderer);
  Draw(_renderer);
}

void CBaseSceneObject::DrawGame(CRenderer* _renderer) const {
  vq::graphics::CRenderStateGuard guard(*_renderer);
  Color colour = GetColor();
  // Any factor above -1 fades, including 0, which gives a fully transparent colour. Example: alpha
  // 200 with factor 0.5 becomes 100.
  if (m_AlphaFactor > NoAlphaFactor) colour.Alpha = vq::misc::ScalarCast<vq::s16>(colour.Alpha * m_AlphaFactor);
  // Multiplying keeps whatever colour the caller already set. The guard puts the renderer's state
  // back afterwards.
  _renderer->SetColor(_renderer->GetColor() * colour);
  DrawContent(_renderer);
}

void CBaseSceneObject::DoDrawForEditor(CRenderer* _renderer) const {
  vq::graphics::CRenderStateGuard guard(*_renderer);
  Color colour = GetColor();
  // Both the object's own FlagInvisible and its direct group's visibility decide this.
  const bool shown = !ReadFlag(FlagInvisible) && IsParentGroupVisible();
  if (shown || ReadFlag(FlagSelected)) {
    if (!shown) colour.Alpha = HiddenSelectedAlpha;
    // This inner guard undoes the placement and colour before the outline, which applies its own
    // rotation from the unplaced state.
    vq::graphics::CRenderStateGuard content(*_renderer);
    _renderer->SetColor(colour);
    ApplyPlacement(*_renderer);
    Draw(_renderer);
  }
  // An area marks its corners instead.
  if (ReadFlag(FlagSelected) && !dynamic_cast<const CArea*>(this)) DrawSelectionOutline(*_renderer);
}

void CBaseSceneObject::DrawSelectionOutline(CRenderer& _renderer) const {
  const Color white(0xFFFFFFFFu);
  // White is set before the guard exists, so it is still the colour after this returns; the guard
  // in DoDrawForEditor is what restores the caller's colour.
  _renderer.SetColor(white);
  vq::graphics::CRenderStateGuard guard(_renderer);
  const Vector<float> p = GetPos();
  _renderer.ApplyMatrix(vq::misc::MatrixRotation(GetAngle(), p.x, p.y));
  const Vector<float> half = GetSize() / 2.0f;
  const Vector<float> q0 = p - half;
  const Vector<float> q1 = p + half;
  // The four edges of the unturned rectangle around p, drawn under the rotation about p: the same
  // outline that GetPoly computes.
  _renderer.RenderLine({q0.x, q0.y}, {q1.x, q0.y}, white);
  _renderer.RenderLine({q1.x, q0.y}, {q1.x, q1.y}, white);
  _renderer.RenderLine({q1.x, q1.y}, {q0.x, q1.y}, white);
  _renderer.RenderLine({q0.x, q1.y}, {q0.x, q0.y}, white);
}

void CBaseSceneObject::Save(vq::misc::CXmlElement& _element, bool _stateOnly) {
  _element.AttrInt("object_flags", GetObjectFlags());
  WriteTextAttr(_element, "id", GetId());
  WriteTextAttr(_element, "hint", GetHint());
  if (_stateOnly) return;
  // FlagSelected is masked out, so a saved scene never opens with objects selected.
  _element.AttrInt("editor_flags", GetFlags() & ~static_cast<int>(FlagSelected));
  // Script text is converted to UTF-8 as it is written.
  for (int slot = 0; slot < ScriptSlots; ++slot)
    WriteTextAttr(_element, ScriptAttributes[slot], vq::misc::AnsiToUtf8(m_Scripts[slot]));
}

void CBaseSceneObject::Load(const vq::core::CSettingsGroup* _element, bool _stateOnly) {
  if (!_element) return;
  SetObjectFlags(_element->GetInt("object_flags"));
  SetId(_element->GetString("id"));
  SetHint(_element->GetString("hint"));
  // The selection is the editor's of the moment, in either mode.
  if (!_stateOnly) SetFlags(_element->GetInt("editor_flags"));
  ClearFlag(FlagSelected);
  // A state-only load leaves the editor flags and the scripts as they were, apart from the
  // selection.
  if (_stateOnly) return;
  for (int slot = 0; slot < ScriptSlots; ++slot) _element->ReadString(ScriptAttributes[slot], m_Scripts[slot]);
}

}  // namespace qe
