// FormatString for scripts: a format that comes from a script, applied to the one or two
// integers or wide texts the call passed. A conversion whose argument is missing or of
// another type (%f for an integer, %d for a text), %n and %p are written as they stand;
// the result stops at 32767 characters.
#pragma once
#include <string>

namespace vq::misc::script {

constexpr std::size_t kFormatStringLimit = 32767;

std::u16string FormatString(const std::u16string& _format, const std::u16string& _a);
std::u16string FormatString(const std::u16string& _format, int _a);
std::u16string FormatString(const std::u16string& _format, const std::u16string& _a, const std::u16string& _b);
std::u16string FormatString(const std::u16string& _format, int _a, int _b);
std::u16string FormatString(const std::u16string& _format, const std::u16string& _a, int _b);
std::u16string FormatString(const std::u16string& _format, int _a, const std::u16string& _b);

}  // namespace vq::misc::script
