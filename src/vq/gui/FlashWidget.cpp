/*
 * The constructor builds an empty player and loads the movie through LoadMovie. Drawing renders
 * the player's current frame to a texture and stretches it over the widget, and each update steps
 * the player.
 */
#include "vq/gui/FlashWidget.h"

#include "vq/graphics/Renderer.h"
#include "vq/misc/ScalarCast.h"

namespace vq::gui {

CFlashWidget::CFlashWidget(const std::u16string& _movie, u32 _width, u32 _height, const NameT& _name, const IdT& _id,
                           u32 _layer, u32 _broadcastMask)
    : CWidget(_id, _layer, _broadcastMask), m_Flash(std::u16string(), 0, 0, NameT()) {
  // The qualified call runs this class's LoadMovie, never an override.
  CFlashWidget::LoadMovie(_movie, _width, _height, _name);
}

void CFlashWidget::LoadMovie(const std::u16string& _movie, u32 _width, u32 _height, const NameT& _name) {
  m_Flash.Load(_movie, _width, _height, _name);
  SetSize(static_cast<float>(_width), static_cast<float>(_height));
}

void CFlashWidget::DoDraw(graphics::CRenderer* _renderer) const {
  CWidget::DoDraw(_renderer);
  if (!_renderer) return;
  graphics::CTexture* texture = m_Flash.RenderToSurface(true);
  if (!texture) return;
  const misc::Vector<int>& movie = m_Flash.GetSize();
  // The source is the whole movie frame in pixels, converted to short.
  const misc::Rect<short> source(0, 0, misc::ScalarCast<short>(movie.x), misc::ScalarCast<short>(movie.y));
  // The movie shows in its own colours, whatever the widget's colour.
  _renderer->SetColor(graphics::Color());
  // The destination is the widget's size, so a 400x300 movie drawn in an 800x600 widget appears
  // doubled.
  _renderer->RenderTexture(texture, misc::Rect<float>(0.0f, 0.0f, GetSize().x, GetSize().y), source,
                           graphics::Color());
}

void CFlashWidget::DoUpdate() { m_Flash.Update(); }

}  // namespace vq::gui
