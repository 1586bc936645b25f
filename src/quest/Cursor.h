// The game cursor: what hangs at the mouse pointer during play. The object the player carries
// (drawn in its "__cur" look, scaled to a fixed width), an image under it and the hint of the
// object under the pointer, all placed at the GUI cursor's pointer position whenever the
// scripts draw it.
#pragma once
#include <string>

#include "quest/BaseSceneObject.h"
#include "vq/graphics/Image.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/Vector.h"

namespace vq::graphics {
class CFont;
class CRenderer;
}  // namespace vq::graphics

namespace qe {

class CCursor : public vq::misc::CRefCountedObj {
 public:
  // The width in pixels a carried object is scaled to, unless the scripts set another.
  static constexpr float DefaultObjectWidth = 100.0f;
  // A drawn object narrower than this has no scale to give: it is not drawn.
  static constexpr float MinObjectWidth = 0.001f;

  // Created on first use, never destroyed.
  static CCursor* Instance();

  // The object the scripts give, and what is drawn for it: a group's "__cur" state, else its
  // "__inv" state, else its first visible, else its first (a group without states changes
  // nothing drawn).
  void SetCursorObject(CBaseSceneObject* _object);
  CBaseSceneObject* GetCursorObject() const { return m_CursorObject.get(); }
  // With _resetHints the hint text goes and hints are shown and enabled again.
  void ClearCursor(bool _resetHints);

  // The text (UTF-8) with its string-table references expanded; the second argument is kept
  // for the scripts and changes nothing.
  void SetHintText(const std::string& _text, bool _unused = false);
  std::u16string GetHintText() const { return m_HintText; }
  // A font the font manager does not know turns hint drawing off.
  void SetHintFont(const std::string& _fontId);
  void SetHintOffset(const vq::misc::Vector<float>& _offset) { m_HintOffset = _offset; }
  vq::misc::Vector<float> GetHintOffset() const { return m_HintOffset; }
  void SetShowHints(bool _show) { m_ShowHints = _show; }
  bool GetShowHints() const { return m_ShowHints; }
  void SetDisableHints(bool _disable) { m_DisableHints = _disable; }
  bool GetDisableHints() const { return m_DisableHints; }
  // Set by scripts while an object is dragged; the scene widget reads and clears it.
  void SetIsDrag(bool _drag) { m_IsDrag = _drag; }
  bool GetIsDrag() const { return m_IsDrag; }

  // The work area's right edge (offset plus size) is the edge a hint must not cross.
  void SetWorkAreaSize(const vq::misc::Vector<float>& _size) { m_WorkAreaSize = _size; }
  void SetWorkAreaOffset(const vq::misc::Vector<float>& _offset) { m_WorkAreaOffset = _offset; }
  void SetObjectOffset(const vq::misc::Vector<float>& _offset) { m_ObjectOffset = _offset; }
  void SetPreObjectOffset(const vq::misc::Vector<float>& _offset) { m_PreObjectOffset = _offset; }
  // Kept for the scripts; the drawing scales by the object width instead.
  void SetCursorObjectScale(const vq::misc::Vector<float>& _scale) { m_CursorObjectScale = _scale; }
  void SetObjectWidth(float _width) { m_ObjectWidth = _width; }
  // The image drawn under the object, by texture id.
  void SetPreObject(const std::string& _textureId);

  // The carried object with its pre-image, then the hint, at the pointer position; the
  // renderer's state is as it was afterwards.
  void Draw(vq::graphics::CRenderer* _renderer) const;

 private:
  void DrawObject(vq::graphics::CRenderer& _renderer, const vq::misc::Vector<int>& _pointer) const;
  void DrawHint(vq::graphics::CRenderer& _renderer, const vq::misc::Vector<int>& _pointer) const;

  SceneObjectPtrT m_CursorObject;
  SceneObjectPtrT m_DrawnObject;
  vq::misc::Vector<float> m_WorkAreaSize{1024.0f, 768.0f};
  vq::misc::Vector<float> m_WorkAreaOffset;
  vq::misc::Vector<float> m_HintOffset{10.0f, 10.0f};
  bool m_IsDrag = false;
  bool m_ShowHints = true;
  bool m_DisableHints = false;
  std::u16string m_HintText;
  vq::graphics::CFont* m_HintFont = nullptr;
  vq::misc::Vector<float> m_CursorObjectScale{1.0f, 1.0f};
  vq::misc::Vector<float> m_ObjectOffset;
  vq::misc::Vector<float> m_PreObjectOffset;
  vq::graphics::CImage m_PreObject;
  float m_ObjectWidth = DefaultObjectWidth;
};

using g_Cursor = CCursor;

}  // namespace qe
