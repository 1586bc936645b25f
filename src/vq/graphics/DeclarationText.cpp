// Number and keyword reading for declaration files.
#include "vq/graphics/DeclarationText.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace vq::graphics {

namespace {

// Blank means a space or one of the control characters '\t' through '\r' (tab, line feed, vertical
// tab, form feed, carriage return).
bool IsBlank(char _c) { return _c == ' ' || (_c >= '\t' && _c <= '\r'); }

// 99 marks a non-digit; it is above every base, so the loop's DigitValue < base test stops on it.
int DigitValue(char _c) {
  if (_c >= '0' && _c <= '9') return _c - '0';
  if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
  if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
  return 99;
}

// One integer from _pos; false when no digit is there. Base 0 detects 0x and 0 prefixes.
bool ReadInteger(std::string_view _text, std::size_t& _pos, int _base, s64& _value) {
  std::size_t p = _pos;
  while (p < _text.size() && IsBlank(_text[p])) ++p;
  bool negative = false;
  // The sign is consumed even when no digit follows. That case still returns false and leaves _pos
  // unchanged.
  if (p < _text.size() && (_text[p] == '+' || _text[p] == '-')) negative = _text[p++] == '-';
  int base = _base;
  if (base == 0) {
    base = 10;
    if (p < _text.size() && _text[p] == '0') {
      base = 8;
      // The 0x prefix counts only when a hex digit follows it; "0x" alone reads as octal 0 and
      // stops before the x.
      if (p + 2 < _text.size() && (_text[p + 1] == 'x' || _text[p + 1] == 'X') &&
          DigitValue(_text[p + 2]) < 16) {
        base = 16;
        p += 2;
      }
    }
  }
  const std::size_t first = p;
  // Saturating at limit + 1, one past 2^31, keeps magnitude far from s64 overflow while still
  // marking the value as outside the s32 range for TextToLong to clamp.
  const s64 limit = s64(std::numeric_limits<s32>::max()) + 1;
  s64 magnitude = 0;
  while (p < _text.size() && DigitValue(_text[p]) < base) {
    magnitude = magnitude * base + DigitValue(_text[p]);
    if (magnitude > limit) magnitude = limit + 1;  // saturated; keep consuming digits
    ++p;
  }
  if (p == first) return false;
  _value = negative ? -magnitude : magnitude;
  _pos = p;
  return true;
}

}  // namespace

// A name longer than the keyword cannot be its leading part. The empty check stops an empty name
// from matching every keyword.
bool MatchesKeyword(std::string_view _name, std::string_view _keyword) {
  if (_name.empty() || _name.size() > _keyword.size()) return false;
  for (std::size_t i = 0; i < _name.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(_name[i])) !=
        std::tolower(static_cast<unsigned char>(_keyword[i])))
      return false;
  return true;
}

s32 TextToLong(std::string_view _text) {
  std::size_t pos = 0;
  s64 value = 0;
  if (!ReadInteger(_text, pos, 10, value)) return 0;
  if (value > std::numeric_limits<s32>::max()) return std::numeric_limits<s32>::max();
  if (value < std::numeric_limits<s32>::min()) return std::numeric_limits<s32>::min();
  return s32(value);
}

int ScanIntegers(std::string_view _text, s32* _out, int _count) {
  std::size_t pos = 0;
  for (int i = 0; i < _count; ++i) {
    s64 value = 0;
    // pos carries over between reads, so each number is read from where the previous one ended.
    if (!ReadInteger(_text, pos, 0, value)) return i;
    // Going through u64 and u32 keeps the low 32 bits of the two's-complement value: -1 stays -1,
    // and 2147483648 is stored as -2147483648.
    _out[i] = s32(u32(u64(value)));
  }
  return _count;
}

int ScanFloats(const char* _text, float* _out, int _count) {
  if (!_text) return 0;
  const char* cursor = _text;
  for (int i = 0; i < _count; ++i) {
    char* end = nullptr;
    // strtof skips leading whitespace itself. When nothing parses it leaves end at cursor, which
    // ends the loop without writing _out[i].
    const float value = std::strtof(cursor, &end);
    if (end == cursor) return i;
    _out[i] = value;
    cursor = end;
  }
  return _count;
}

}  // namespace vq::graphics
