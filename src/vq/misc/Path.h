// Path helpers of the engine and its scripts (wide paths are UTF-16).
#pragma once
#include <string>

namespace vq::misc {

// _base with _more appended behind one separator; no length limit.
std::u16string AppendPath(const std::u16string& _base, const std::u16string& _more);
bool CheckExistPath(const char16_t* _path);
// Once full access for everybody; here the user's own rights only (see SetOwnerOnlyAccess).
void SetNamedFullAccess(const char16_t* _path, bool _inherit);
// The text after the last `.`: empty when the dot ends the path, the whole path without a dot.
std::string GetExtension(const std::string& _path);
// Pointers into _path: at its last `.` of the file name (or its end), and at its file name.
const char16_t* PathFindExtension(const char16_t* _path);
const char16_t* PathFindFileName(const char16_t* _path);

}  // namespace vq::misc

namespace vq::misc::sys {
// Cuts the path at its last separator; false when there is none to cut behind (see the .cpp).
bool RemoveLastPathComponent(std::u16string& _path);
}  // namespace vq::misc::sys
