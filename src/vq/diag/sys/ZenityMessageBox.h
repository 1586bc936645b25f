// A modal message box shown by the zenity program, for a session without an X display (a
// Wayland-only desktop), where the game cannot draw a box of its own.
#pragma once
#include <string>
#include <vector>

namespace vq::diag::sys {

// Shows _text under _caption with _buttons and waits for the player, or for a quit signal,
// which answers _escapeButton as closing the box does (zenity is asked to end then, and killed
// when it does not end within a second). The index of the button pressed, or -1 when no box
// showed: zenity could not be started, or could not open its display (which its error output
// says; that output passes on to the game's).
int ShowZenityMessageBox(const std::string& _caption, const std::string& _text, const std::vector<std::string>& _buttons,
                         int _escapeButton);

}  // namespace vq::diag::sys
