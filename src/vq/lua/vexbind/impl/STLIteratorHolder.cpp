// The reports of container positions and lengths (see STLIteratorHolder.h).
#include "vq/lua/vexbind/impl/STLIteratorHolder.h"

#include <string>

#include "vq/lua/vexbind/impl/Guard.h"

namespace vexbind::i {

const char* const POSITION_AT_END = "the position is at the end";
const char* const POSITION_AT_START = "the position is at the start";
const char* const POSITION_OUTSIDE = "the position would leave the container";
const char* const POSITION_STALE = "the position is no longer inside its container";
const char* const POSITIONS_OF_TWO_CONTAINERS = "the positions belong to two containers";
const char* const POSITION_OF_ANOTHER_CONTAINER = "the position belongs to another container";
const char* const RANGE_REVERSED = "the range ends before it starts";

void CheckScriptLength(unsigned long long _length) {
  if (_length <= MAX_SCRIPT_CONTAINER_LENGTH) return;
  throw std::length_error("length " + std::to_string(_length) + " exceeds the maximum " +
                          std::to_string(MAX_SCRIPT_CONTAINER_LENGTH));
}

// A script that goes on past a bad position would only meet the next one: the call fails.
void ThrowPositionError(const char* _text) { throw ScriptError(_text); }

}  // namespace vexbind::i
