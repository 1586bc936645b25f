// The small wide formatter that scripts reach as qe.StringFormat: %s, %i/%d (with `0` and
// a width), %f (handed whole to the engine formatter) and %%; any other conversion letter
// is printed as a plain character. The conversions themselves are done by vq::misc::Format,
// so a format from a script cannot read an argument it was not given.
#pragma once
#include <cstddef>

#include "vq/misc/Format.h"

namespace vq::misc {

// Writes at most _size - 1 characters and a terminator; returns the characters written.
int StringFormatArgs(char16_t* _buffer, std::size_t _size, const char16_t* _format,
                     const FormatArg* _args, std::size_t _count);

template <class... A>
int StringFormat(char16_t* _buffer, std::size_t _size, const char16_t* _format, const A&... _args) {
  if constexpr (sizeof...(A) == 0) {
    return StringFormatArgs(_buffer, _size, _format, nullptr, 0);
  } else {
    const FormatArg args[] = {FormatArg(_args)...};
    return StringFormatArgs(_buffer, _size, _format, args, sizeof...(A));
  }
}

}  // namespace vq::misc
