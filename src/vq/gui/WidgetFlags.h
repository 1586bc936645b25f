// Widget flags, broadcast bits, mouse buttons and modifier bits shared by every widget.
#pragma once

namespace vq::gui {

enum WidgetFlag {
  FlagHidden = 1,
  FlagDisabled = 2,
  FlagClipDraw = 4,
  FlagDead = 8,
  FlagDrawFloatRect = 16,
};

enum BroadcastFlag {
  BroadcastOnChar = 1,
  BroadcastOnKeyDown = 2,
  BroadcastOnKeyUp = 4,
  BroadcastOnMouseMove = 8,
  BroadcastOnMouseDrag = 16,
  BroadcastOnMouseDown = 32,
  BroadcastOnMouseUp = 64,
  BroadcastOnDoubleClick = 128,
  BroadcastOnMouseWheel = 256,
};

enum MouseButton { LeftButton = 0, RightButton = 1, MiddleButton = 2 };

enum Modifier { ShiftPressed = 1, ControlPressed = 2, AltPressed = 4 };

}  // namespace vq::gui
