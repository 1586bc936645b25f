// Inner margins of a widget or a layout box: the room kept free between its edges and its
// content, in the order left, right, top, bottom.
#pragma once

namespace vq::gui {

template <typename T>
struct Insets {
  T Left = 0;
  T Right = 0;
  T Top = 0;
  T Bottom = 0;

  bool operator==(const Insets& _other) const {
    return Left == _other.Left && Right == _other.Right && Top == _other.Top && Bottom == _other.Bottom;
  }
  bool operator!=(const Insets& _other) const { return !(*this == _other); }
};

}  // namespace vq::gui
