// A Flash movie in the widget tree: the widget owns a Flash player, steps it every frame
// (hidden or not) and draws the movie's texture stretched over its rectangle, over its
// children. Scripts load movies into it and reach the player through GetFlash.
#pragma once
#include <string>

#include "vq/graphics/Flash.h"
#include "vq/gui/Widget.h"

namespace vq::gui {

class CFlashWidget : public CWidget {
 public:
  using NameT = String<char, 88>;

  CFlashWidget(const std::u16string& _movie, u32 _width, u32 _height, const NameT& _name, const IdT& _id, u32 _layer,
               u32 _broadcastMask);

  // The widget takes the given size whether the movie loads or not.
  virtual void LoadMovie(const std::u16string& _movie, u32 _width, u32 _height, const NameT& _name);
  graphics::CFlash& GetFlash() { return m_Flash; }
  const graphics::CFlash& GetFlash() const { return m_Flash; }

  // The children, then the movie over them; nothing of the movie while the player has no
  // texture (no movie loaded, or no Flash on this platform).
  void DoDraw(graphics::CRenderer* _renderer) const override;
  void DoUpdate() override;

 private:
  // Painting the movie's frame into its texture is part of drawing it.
  mutable graphics::CFlash m_Flash;
};

using CFlashWidgetPtrT = boost::intrusive_ptr<CFlashWidget>;

}  // namespace vq::gui
