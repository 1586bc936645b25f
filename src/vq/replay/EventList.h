// A readable list of input events, one a line, that becomes the records of an event file
// (tests and demo replays are written this way):
//
//   # comment
//   <time> down|up <x> <y> left|right|middle [modifiers]
//   <time> move|double <x> <y> [modifiers]
//   <time> wheel <x> <y> <delta> [modifiers]
//   <time> keydown|keyup <key code> [value] [modifiers]
//   <time> char <code>|'<character>' [value] [modifiers]
//
// Times are milliseconds since the start and may not decrease; positions are GUI
// coordinates in the signed 16-bit range; modifiers are shift, ctrl and alt joined by '+'.
#pragma once
#include <string>
#include <vector>

#include "vq/replay/EventFile.h"

namespace vq::replay {

// Appends the events of the list; on the first bad line returns false with a message that
// names the line, and appends nothing.
bool ParseEventList(const std::string& _text, EventRecords& _events, std::string& _error);

}  // namespace vq::replay
