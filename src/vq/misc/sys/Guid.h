// Unique identifiers (the game names player profiles with them).
#pragma once

namespace vq::misc {

// 128 random bits written as "%x" of each field (Data1, Data2, Data3, then the eight bytes
// of Data4) with no separators and no leading zeros: 8 to 32 lowercase hex digits. The text
// lives in one buffer that the next call overwrites.
const char* CreateGUIDString();

}  // namespace vq::misc
