// What the GUI asks of the platform's input state directly: held modifier keys, mouse
// capture and cursor confinement.
#pragma once
#include "vq/misc/Geometry.h"
#include "vq/misc/Types.h"

namespace vq::core {

enum HeldKey : u32 { HeldShift = 1, HeldControl = 2, HeldAlt = 4 };

// The modifier keys held at this moment (HeldKey bits).
u32 GetHeldModifierKeys();
// Keeps mouse events coming to the main window while a button is held outside it.
void CaptureSystemMouse(bool _capture);
// Confines the system cursor to a rectangle in screen coordinates; null frees it.
void ClipSystemCursor(const misc::Rect<int>* _screenRect);

}  // namespace vq::core
