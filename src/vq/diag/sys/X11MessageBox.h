// A modal message box drawn through Xlib alone, for X servers on which SDL shows none: SDL's
// box needs a core font that plain X servers (Xvfb, an X server without the xfonts packages)
// do not have, and its other way, the zenity program, is often not installed. This one draws
// with the font "fixed" that every X server has.
#pragma once
#include <string>
#include <vector>

namespace vq::diag::sys {

// Shows _text (UTF-8; lines broken at '\n' and wrapped, very long texts cut) under _caption
// with _buttons from left to right on the display DISPLAY names, and waits for the player.
// The box takes the keyboard's focus when it shows and gives it back to the window that had
// it when it closes. Return or Enter presses _returnButton, Escape, closing the window or a quit
// signal _escapeButton. The index of the button pressed, or -1 when no display could be opened.
int ShowX11MessageBox(const std::string& _caption, const std::string& _text, const std::vector<std::string>& _buttons,
                      int _returnButton, int _escapeButton);

}  // namespace vq::diag::sys
