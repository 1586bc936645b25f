/*
 * Turns the cursor's stored state into what the screen shows. Update either passes the type to the
 * adapter's system cursor or, with custom cursors on, hides the system cursor and picks that
 * type's image from the map that LoadCustomCursors fills. Draw then places the image at the
 * pointer, converted from window to GUI coordinates through the renderer's active rectangle and
 * scale. A texture given to SetCustomCursor waits as pending until the next Update moves it into
 * the custom image, so an Update must come between the change and the Draw that should show it.
 */
#include "vq/gui/Cursor.h"

#include <algorithm>

#include "vq/core/Application.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/TextureManager.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/ScalarCast.h"

namespace vq::gui {

namespace {

// Texture declarations of the drawn cursors, by type; the custom type has its own texture.
const char* const kCursorImageNames[] = {"gui_cursors_pointer", "gui_cursors_hand", "gui_cursors_text",
                                         "gui_cursors_hourglass"};

// Types 0 to 5 count as known, so the custom and none types pass this check.
bool IsKnownType(int _type) { return _type >= 0 && _type < CCursor::CursorTypes; }

// The system cursors are the first four types; custom and none show the arrow.
int SystemCursorType(int _type) { return _type <= CCursor::CursorHourglass ? _type : CCursor::CursorPointer; }

// The image hangs centred on the pointer, on whole pixels.
void Centre(graphics::CImage& _image) {
  // Halves are taken in integers, so an image 31 pixels wide moves left by 15, not 15.5.
  const misc::Vector<int> size = _image.GetTextureSize();
  _image.SetTransformationMatrix(misc::MatrixTranslation(float(-(size.x / 2)), float(-(size.y / 2))));
}

// With no application at all the cursor counts as active, so Update still goes on.
bool IsApplicationActive() { return !core::g_Application || core::g_Application->IsActive(); }

}  // namespace

CCursor* CCursor::Instance() {
  // A function-local static, created on the first call and never deleted.
  static CCursor* const s_Cursor = new CCursor();
  return s_Cursor;
}

core::CSystemIntegration* CCursor::Adapter() const {
  // An adapter set with SetSystemIntegration takes precedence; otherwise the application's is
  // looked up on every call, and there is none without an application.
  if (m_Adapter) return m_Adapter;
  return core::g_Application ? core::g_Application->GetSystemIntegration() : nullptr;
}

void CCursor::SetCustomCursor(const graphics::CTexture* _texture) {
  m_Type = CursorCustom;
  m_PendingCustomImage = _texture ? std::make_unique<graphics::CTexture>(*_texture) : nullptr;
  // The flag is kept apart from the pointer because a pending null is a real request: it clears
  // the custom image at the next update.
  m_CustomImagePending = true;
}

void CCursor::EnableCustomCursors(bool _enable) {
  m_CustomCursorsEnabled = _enable;
  // Switching off keeps the loaded images for a later switch on.
  if (_enable) LoadCustomCursors();
}

void CCursor::LoadCustomCursors() {
  for (int type = CursorPointer; type < CursorCustom; ++type) {
    // Types that already have an image keep it, so repeated calls only fill gaps; a texture the
    // manager lacks leaves its type out, and Update then finds no image for it.
    if (m_CursorImages.count(type)) continue;
    const graphics::CTexture* texture = core::CTextureManager::Instance()->GetItem(kCursorImageNames[type]);
    if (!texture) continue;
    Centre(m_CursorImages.try_emplace(type, texture).first->second);
  }
  // Filled from the custom texture at the update that shows it.
  m_CursorImages.try_emplace(CursorCustom);
}

void CCursor::OnMouseMove(const misc::Vector<int>& _position) {
  if (!m_Hidden) m_Type = CursorPointer;
  m_Position = _position;
}

void CCursor::Update() {
  core::CSystemIntegration* adapter = Adapter();
  // With custom cursors off, an unknown type sends nothing, so the system cursor keeps its last
  // shape.
  if (!m_CustomCursorsEnabled) {
    if (adapter && IsKnownType(m_Type)) adapter->SetCursorType(SystemCursorType(m_Type), true);
    return;
  }
  if (!IsApplicationActive()) return;
  // The system cursor is hidden again on every update while custom cursors are on.
  if (adapter) adapter->ShowCursor(false);
  if (!IsKnownType(m_Type)) return;
  const auto found = m_CursorImages.find(m_Type);
  graphics::CImage* image = found == m_CursorImages.end() ? nullptr : &found->second;
  // A type with no image clears the current one, so Draw shows nothing for that type.
  m_CurrentCursorImage = image;
  if (m_Type != CursorCustom) return;
  VQ_ASSERT_TEXT(image, "m_CurrentCursorImage");
  if (image) ShowPendingCustomImage(*image);
}

void CCursor::ShowPendingCustomImage(graphics::CImage& _image) {
  if (!m_CustomImagePending) return;
  m_CustomImagePending = false;
  // Nothing new and nothing shown: the empty image stays as it is.
  if (!m_PendingCustomImage && !_image.GetTexture()) return;
  // A custom cursor of nil (scripts may give one) shows no image from now on.
  m_CustomImage = std::move(m_PendingCustomImage);
  _image.SetTexture(m_CustomImage.get());
  Centre(_image);
}

void CCursor::Draw(graphics::CRenderer* _renderer) const {
  core::CSystemIntegration* adapter = Adapter();
  if (!m_CustomCursorsEnabled || !m_CurrentCursorImage || m_Hidden || !_renderer || !adapter) return;
  misc::Vector<int> pointer;
  // The place is read from the system pointer, not from m_Position.
  adapter->GetCursorPos(pointer);
  adapter->ScreenToClient(pointer);
  const misc::Rect<float> active = _renderer->GetActiveRect();
  const misc::Vector<float>& scale = _renderer->GetScale();
  const float left = active.X, top = active.Y;
  const float right = active.X + active.Width, bottom = active.Y + active.Height;
  float x = static_cast<float>(pointer.x);
  float y = static_cast<float>(pointer.y);
  // Over a letterbox bar of a window the game shows no cursor of its own.
  if (!_renderer->IsFullscreen() && (x < left || x > right || y < top || y > bottom)) return;
  // A zero scale would divide by zero below, so nothing is drawn.
  if (scale.x == 0.0f || scale.y == 0.0f) return;
  // In fullscreen a pointer outside is pulled to the nearest edge; the max keeps the upper bound
  // from falling below the lower one, as std::clamp requires.
  x = std::clamp(x, left, std::max(left, right));
  y = std::clamp(y, top, std::max(top, bottom));
  // Example: an active rect from x 160 with scale 1.5 and a pointer at x 460 gives GUI x (460 -
  // 160) / 1.5 = 200.
  const int guiX = misc::ScalarCast<int>((x - left) / scale.x);
  const int guiY = misc::ScalarCast<int>((y - top) / scale.y);
  m_CurrentCursorImage->Draw(*_renderer, static_cast<float>(guiX), static_cast<float>(guiY));
}

}  // namespace vq::gui
