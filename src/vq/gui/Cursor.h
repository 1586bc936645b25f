// The mouse cursor: widgets state a cursor type and the cursor shows it, as a system cursor
// through the adapter, or (once the game switches custom cursors on) as an image from the
// texture declarations drawn centred on the pointer at the end of every frame, with the
// system cursor hidden.
#pragma once
#include <map>
#include <memory>

#include "vq/graphics/Image.h"
#include "vq/misc/Geometry.h"

namespace vq::core {
class CSystemIntegration;
}
namespace vq::graphics {
class CRenderer;
class CTexture;
}  // namespace vq::graphics

namespace vq::gui {

class CCursor {
 public:
  enum CursorType {
    CursorPointer = 0,
    CursorHand = 1,
    CursorText = 2,
    CursorHourglass = 3,
    CursorCustom = 4,
    CursorNone = 5,
  };
  static constexpr int CursorTypes = 6;

  // Created on first use, never destroyed.
  static CCursor* Instance();

  CCursor() = default;
  CCursor(const CCursor&) = delete;
  CCursor& operator=(const CCursor&) = delete;

  // Any number is stored; a type outside the table leaves what is shown as it is.
  void SetCursor(int _type) { m_Type = _type; }
  int GetCursor() const { return m_Type; }
  // CursorCustom with the texture, shown from the next update. The cursor keeps its own copy
  // (which holds the surface), so the caller may drop the texture; null shows nothing.
  void SetCustomCursor(const graphics::CTexture* _texture);
  void HideCursor(bool _hide) { m_Hidden = _hide; }
  bool IsHidden() const { return m_Hidden; }
  void EnableCustomCursors(bool _enable);
  bool IsCustomCursorsEnabled() const { return m_CustomCursorsEnabled; }
  // Takes the images of the types that have none yet from the texture declarations.
  void LoadCustomCursors();
  const misc::Vector<int>& GetPosition() const { return m_Position; }

  // Every mouse move, before the widgets see it: back to the pointer (unless hidden), so a
  // widget that wants another type sets it again during the same move.
  void OnMouseMove(const misc::Vector<int>& _position);
  // Applies the current type.
  void Update();
  // The image of the current type at the system cursor's place (custom cursors only).
  void Draw(graphics::CRenderer* _renderer) const;

  // The adapter whose system cursor this cursor drives; null: the application's.
  void SetSystemIntegration(core::CSystemIntegration* _adapter) { m_Adapter = _adapter; }

 private:
  core::CSystemIntegration* Adapter() const;
  void ShowPendingCustomImage(graphics::CImage& _image);

  int m_Type = CursorNone;
  const graphics::CImage* m_CurrentCursorImage = nullptr;
  bool m_Hidden = false;
  bool m_CustomCursorsEnabled = false;
  std::map<int, graphics::CImage> m_CursorImages;
  // What the custom image draws, and what SetCustomCursor gave since the last update (kept
  // apart so the image never points at a texture already replaced).
  std::unique_ptr<graphics::CTexture> m_CustomImage;
  std::unique_ptr<graphics::CTexture> m_PendingCustomImage;
  bool m_CustomImagePending = false;
  misc::Vector<int> m_Position;
  core::CSystemIntegration* m_Adapter = nullptr;
};

}  // namespace vq::gui
