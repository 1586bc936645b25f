/*
 * Implements the single game cursor. It holds the object the scripts hand it and the object
 * actually drawn for it, along with the hint text, font, offsets and the scale width. Each Draw
 * reads the pointer position from the GUI cursor and draws the pre-image, then the carried object
 * scaled to a fixed width, then the hint clamped to the work area's right edge, each inside a
 * render-state guard.
 */
#include "quest/Cursor.h"

#include <cmath>

#include "quest/ObjectsBox.h"
#include "quest/SceneGroup.h"
#include "vq/graphics/Font.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/Cursor.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/Unicode.h"

namespace qe {

using vq::misc::Vector;

CCursor* CCursor::Instance() {
  // A function-local static, built once by the lambda on first call.
  static CCursor* cursor = [] {
    CCursor* made = new CCursor();
    // Scripts share it by reference count: their last reference must never free it.
    made->AddRef();
    return made;
  }();
  return cursor;
}

void CCursor::SetCursorObject(CBaseSceneObject* _object) {
  // Both members are intrusive pointers, so the objects stay alive while they are carried.
  m_CursorObject = _object;
  const CSceneGroup* group = dynamic_cast<const CSceneGroup*>(_object);
  if (!group) {
    // Anything that is not a group is drawn as itself.
    m_DrawnObject = _object;
    return;
  }
  // The reverse of the box's preference for the two fixed looks.
  const StateLooks looks = FindStateLooks(*group);
  if (looks.cursor) {
    m_DrawnObject = looks.cursor;
  } else if (looks.inventory) {
    m_DrawnObject = looks.inventory;
  } else if (looks.firstVisible) {
    m_DrawnObject = looks.firstVisible;
  } else if (looks.first) {
    m_DrawnObject = looks.first;
  }
}

void CCursor::ClearCursor(bool _resetHints) {
  // Without _resetHints the hint text, font and switches are kept.
  m_CursorObject.reset();
  m_DrawnObject.reset();
  if (!_resetHints) return;
  m_DisableHints = false;
  m_ShowHints = true;
  m_HintText.clear();
}

void CCursor::SetHintText(const std::string& _text, bool) {
  m_HintText = vq::misc::g_StringTable::Instance().FormatByStringsID(vq::misc::AnsiToUnicode(_text));
}

void CCursor::SetHintFont(const std::string& _fontId) {
  // The font manager keeps the font; only its pointer is held here.
  m_HintFont = vq::core::CFontManager::Instance()->GetItem(_fontId.c_str());
}

void CCursor::SetPreObject(const std::string& _textureId) { m_PreObject.SetTexture(_textureId.c_str()); }

void CCursor::Draw(vq::graphics::CRenderer* _renderer) const {
  if (!_renderer) return;
  const Vector<int> pointer = vq::gui::CCursor::Instance()->GetPosition();
  // The hint is drawn even when nothing is carried.
  if (m_DrawnObject) DrawObject(*_renderer, pointer);
  if (m_ShowHints && m_HintFont && !m_DisableHints) DrawHint(*_renderer, pointer);
}

void CCursor::DrawObject(vq::graphics::CRenderer& _renderer, const Vector<int>& _pointer) const {
  {
    vq::graphics::CRenderStateGuard guard(_renderer);
    _renderer.ApplyMatrix(
        vq::misc::MatrixTranslation(_pointer.x + m_PreObjectOffset.x, _pointer.y + m_PreObjectOffset.y));
    m_PreObject.Draw(_renderer);
  }
  const float width = m_DrawnObject->GetSize().x;
  // An area or an empty group has no width to scale from.
  if (!(std::fabs(width) >= MinObjectWidth)) return;
  vq::graphics::CRenderStateGuard guard(_renderer);
  // Example: an object 50 wide with m_ObjectWidth 100 is scaled by 2 on both axes; a negative
  // width also flips it.
  const float scale = m_ObjectWidth / width;
  // Passing through Vector<int> puts the object on whole pixels.
  const Vector<float> at(Vector<int>(Vector<float>(_pointer) + m_ObjectOffset));
  _renderer.ApplyMatrix(vq::misc::MatrixRotation(m_DrawnObject->GetAngle(), at.x, at.y));
  _renderer.ApplyMatrix(vq::misc::MatrixTranslation(at.x, at.y));
  _renderer.ApplyMatrix(vq::misc::MatrixScale(scale, scale));
  m_DrawnObject->Draw(&_renderer);
}

void CCursor::DrawHint(vq::graphics::CRenderer& _renderer, const Vector<int>& _pointer) const {
  const float width = static_cast<float>(m_HintFont->GetStringWidth(m_HintText));
  const float right = m_WorkAreaOffset.x + m_WorkAreaSize.x;
  float x = _pointer.x + m_HintOffset.x;
  // Example: right edge 1024, pointer x 1000, offset 10, width 80: 1010 + 80 > 1024, so x becomes
  // 944. Only the right edge is clamped.
  if (x + width > right) x = right - width;
  const float y = _pointer.y + m_HintOffset.y;
  const vq::graphics::Color white(0xFFFFFFFFu);
  const vq::graphics::Color transparentBlack(0u);
  // The text is drawn white on a fully transparent background.
  _renderer.RenderString(m_HintFont, m_HintText, x, y, -1, -1, 1.0f, white, transparentBlack);
}

}  // namespace qe
