// Reading numbers and names out of declaration and font properties files the way the files
// were always read: keywords may be abbreviated, numbers stop at the first foreign character.
#pragma once
#include <string_view>

#include "vq/misc/Types.h"

namespace vq::graphics {

// True when _name, compared without regard to ASCII case, is a non-empty leading part of
// _keyword (so "img" is not "image", but "imag" is).
bool MatchesKeyword(std::string_view _name, std::string_view _keyword);

// A signed decimal: leading blanks skipped, an optional sign, digits up to the first other
// character; outside the 32-bit range it saturates; no digits give 0.
s32 TextToLong(std::string_view _text);

// Up to _count integers separated by blanks, each decimal, 0x-hexadecimal or 0-octal, read
// until the first that is missing or malformed; returns how many were read. Values wrap to
// 32 bits as stored.
int ScanIntegers(std::string_view _text, s32* _out, int _count);

// Up to _count decimal floating-point numbers separated by blanks, read until the first that
// is missing or malformed (the fields not read keep their values); returns how many were read.
// _text must end with a zero byte.
int ScanFloats(const char* _text, float* _out, int _count);

}  // namespace vq::graphics
