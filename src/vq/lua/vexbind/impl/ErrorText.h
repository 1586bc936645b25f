// printf-style formatting of binding-layer reports, cut at a given length.
#pragma once
#include <cstdarg>
#include <string>

namespace vexbind::i {

std::string FormatErrorText(const char* _format, va_list _args, std::size_t _maxChars);

}  // namespace vexbind::i
