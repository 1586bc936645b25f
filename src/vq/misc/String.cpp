/*
 * Implements the fixed-capacity string operations on the 8-byte header and the characters behind
 * it, for narrow (1-byte) or UTF-16 (2-byte) text chosen per call by _char_size. The mutating
 * operations check Usable, cut lengths at max_size - 1 so the terminator always fits, rewrite the
 * terminator and reset the hash to 0, which GetHash or Equals later recomputes through CalcHash.
 * Ordering compares unsigned character values and ignores the hash, while Equals uses the hash
 * only to reject early before memcmp. The IsValid checks let loaders accept stored images without
 * ever writing into them.
 */
#include "vq/misc/String.h"

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"

namespace vq {
namespace {

// Only these two sizes are supported; any other value makes Usable reject the call and StrLen
// return 0.
bool ValidCharSize(int _char_size) { return _char_size == 1 || _char_size == 2; }

// Reads character i of a narrow or UTF-16 text as an unsigned value.
u32 CharAt(int _char_size, const void* _chars, u32 _i) {
  // Narrow characters are read as unsigned char, so values above 127 stay positive in comparisons.
  if (_char_size == 1) return static_cast<const unsigned char*>(_chars)[_i];
  return static_cast<const char16_t*>(_chars)[_i];
}

void SetCharAt(int _char_size, void* _chars, u32 _i, u32 _value) {
  if (_char_size == 1)
    static_cast<unsigned char*>(_chars)[_i] = static_cast<unsigned char>(_value);
  else
    static_cast<char16_t*>(_chars)[_i] = static_cast<char16_t>(_value);
}

// Every operation rejects a header it cannot work on: an unknown character size or a string
// without capacity (0 would leave no room even for the terminator).
bool Usable(const BasicString& _s, int _char_size) {
  VQ_ASSERT_TEXT(_s.max_size != 0, "max_size != 0");
  VQ_ASSERT_TEXT(ValidCharSize(_char_size), "_char_size == sizeof(char) || _char_size == sizeof(wchar_t)");
  return _s.max_size != 0 && ValidCharSize(_char_size);
}

// The own text ends at its terminator (index _size), so the walk never leaves the string.
template <class Unit>
int CompareChars(const Unit* _own, u32 _size, const Unit* _text) {
  // Positions past _size read as 0, so own "ab" (size 2) against "abc" returns -1 at index 2, and
  // against "ab" returns 0 once both reach 0.
  for (u32 i = 0;; ++i) {
    const u32 own = i < _size ? _own[i] : 0u;
    const u32 other = _text[i];
    if (own != other) return own < other ? -1 : 1;
    if (other == 0) return 0;
  }
}

}  // namespace

void BasicString::Init(int _char_size) {
  if (!Usable(*this, _char_size)) return;
  size = 0;
  hash = 0;
  // The hash was set to 0 above, meaning not yet computed.
  SetCharAt(_char_size, Chars(), 0, 0);
}

BasicString& BasicString::RawAssign(int _char_size, const void* _text) {
  if (!Usable(*this, _char_size)) return *this;
  VQ_ASSERT(_text);
  if (!_text) {
    Init(_char_size);
    return *this;
  }
  const u32 len = StrLen(_char_size, _text);
  VQ_ASSERT(len + 1 <= max_size);
#ifdef VQ_DEV
  if (_char_size == 1 && len + 1 > max_size)
    VQ_LOG("vq", diag::LogError, "BasicString::RawAssign (len + 1 > max_size): %s",
           static_cast<const char*>(_text));
#endif
  // A 30-character text into a 24-capacity string keeps its first 23 characters, leaving index 23
  // for the terminator.
  const u32 fitting = len + 1 <= max_size ? len : max_size - 1u;
  // Assign would report the same overflow a second time.
  return Assign(_char_size, _text, fitting);
}

BasicString& BasicString::Assign(int _char_size, const void* _chars, u32 _chars_to_copy) {
  if (!Usable(*this, _char_size)) return *this;
  VQ_ASSERT(_chars_to_copy + 1 <= max_size);
  // Clamped again because Assign is also called directly: with max_size 24 and 40 requested
  // characters, count is 23.
  const u32 count = _chars_to_copy + 1u <= max_size ? _chars_to_copy : max_size - 1u;
  // memmove, so the source may lie inside this string's own characters.
  if (count) std::memmove(Chars(), _chars, static_cast<std::size_t>(count) * _char_size);
  SetCharAt(_char_size, Chars(), count, 0);
  size = static_cast<u16>(count);
  hash = 0;
  return *this;
}

BasicString& BasicString::AssignSub(int _char_size, const void* _chars, u32 _offset, u32 _count) {
  if (!Usable(*this, _char_size)) return *this;
  // _offset counts characters and is turned into bytes by multiplying by _char_size.
  return Assign(_char_size, static_cast<const char*>(_chars) + static_cast<std::size_t>(_offset) * _char_size,
                _count);
}

BasicString& BasicString::AssignWithHash(const BasicString& _other) {
  Assign(1, _other.Chars(), _other.size);
  // A cut copy does not hold the other's text, so its hash would lie.
  if (size == _other.size) hash = _other.hash;
  return *this;
}

BasicString& BasicString::Append(int _char_size, const BasicString& _right) {
  if (!Usable(*this, _char_size)) return *this;
  VQ_ASSERT_TEXT(size + _right.size < max_size, "size + _right->size < max_size");
  // room is what is left before the terminator slot: size 20 in capacity 24 gives room 3, so
  // appending 5 characters keeps 3 and ends at size 23.
  const u32 room = max_size - 1u - size;
  const u32 count = _right.size <= room ? _right.size : room;
  // The right side may be this very string; its characters lie before the copy's target.
  if (count)
    std::memmove(static_cast<char*>(Chars()) + static_cast<std::size_t>(size) * _char_size, _right.Chars(),
                 static_cast<std::size_t>(count) * _char_size);
  size = static_cast<u16>(size + count);
  SetCharAt(_char_size, Chars(), size, 0);
  hash = 0;
  return *this;
}

BasicString& BasicString::AppendRaw(int _char_size, const void* _text) {
  if (!Usable(*this, _char_size) || !_text) return *this;
  // Copies one character at a time, stopping at the terminator of _text or when only the
  // terminator slot is left.
  u32 sz = size;
  for (u32 i = 0; CharAt(_char_size, _text, i) != 0; ++i) {
    VQ_ASSERT(sz + 1 < max_size);
    if (sz + 1 >= max_size) break;
    SetCharAt(_char_size, Chars(), sz++, CharAt(_char_size, _text, i));
  }
  SetCharAt(_char_size, Chars(), sz, 0);
  size = static_cast<u16>(sz);
  hash = 0;
  return *this;
}

void BasicString::Resize(int _char_size, u32 _new_size, u32 _fill) {
  if (!Usable(*this, _char_size)) return;
  VQ_ASSERT(_new_size < max_size);
  const u32 target = _new_size < max_size ? _new_size : max_size - 1u;
  if (target == size) return;
  // Growing fills the new positions with _fill; shrinking only moves the terminator, leaving the
  // old characters after it in memory.
  for (u32 i = size; i < target; ++i) SetCharAt(_char_size, Chars(), i, _fill);
  size = static_cast<u16>(target);
  SetCharAt(_char_size, Chars(), size, 0);
  hash = 0;
}

void BasicString::Remove(int _char_size, u32 _remove_from, u32 _remove_to) {
  if (!Usable(*this, _char_size)) return;
  VQ_ASSERT(_remove_from < size);
  VQ_ASSERT(_remove_from <= _remove_to);
  // Removes the half-open range [from, to): "hello" with 1 and 3 moves "lo" to index 1 and gives
  // "hlo", size 3; an end past size is clamped.
  if (_remove_from >= size || _remove_from >= _remove_to) return;
  const u32 to = _remove_to < size ? _remove_to : size;
  char* chars = static_cast<char*>(Chars());
  std::memmove(chars + static_cast<std::size_t>(_remove_from) * _char_size,
               chars + static_cast<std::size_t>(to) * _char_size,
               static_cast<std::size_t>(size - to) * _char_size);
  size = static_cast<u16>(size - (to - _remove_from));
  SetCharAt(_char_size, Chars(), size, 0);
  hash = 0;
}

u32 BasicString::StrLen(int _char_size, const void* _text) {
  if (!_text || !ValidCharSize(_char_size)) return 0;
  u32 len = 0;
  while (CharAt(_char_size, _text, len) != 0) ++len;
  return len;
}

int BasicString::Compare(int _char_size, const void* _text) const {
  if (!Usable(*this, _char_size)) return 0;
  // A null text counts as empty: equal to an empty string, otherwise this string sorts after it.
  if (!_text) return size == 0 ? 0 : 1;
  return _char_size == 1 ? CompareChars(static_cast<const unsigned char*>(Chars()), size,
                                        static_cast<const unsigned char*>(_text))
                         : CompareChars(static_cast<const char16_t*>(Chars()), size,
                                        static_cast<const char16_t*>(_text));
}

int BasicString::CompareString(int _char_size, const BasicString& _other) const {
  if (!Usable(_other, _char_size)) return 0;
  return Compare(_char_size, _other.Chars());
}

bool BasicString::Equals(int _char_size, const BasicString& _other) const {
  if (!Usable(*this, _char_size)) return false;
  if (size != _other.size) return false;
  // Missing hashes are computed and cached in both strings through the mutable field, so Equals
  // can write into a const string.
  if (hash == 0) UpdateHash(_char_size);
  if (_other.hash == 0) _other.UpdateHash(_char_size);
  VQ_ASSERT_TEXT(CalcHash(Chars(), size * _char_size) == hash,
                 "CalcHash(((char*)this) + sizeof(*this), size * _char_size) == hash");
  // Different hashes prove the texts differ; equal ones may collide, so the bytes still decide.
  if (hash != _other.hash) return false;
  // Same size: equal exactly when the character bytes are.
  return std::memcmp(Chars(), _other.Chars(), static_cast<std::size_t>(size) * _char_size) == 0;
}

u32 BasicString::Find(int _char_size, const void* _text, u32 _off) const {
  if (!Usable(*this, _char_size) || !_text) return npos;
  VQ_ASSERT(_off < size);
  // An offset equal to size is accepted and then finds only the empty text, at index size.
  if (_off > size) return npos;
  const u32 length = StrLen(_char_size, _text);
  if (length > size) return npos;
  // Tries each start where the text still fits: "ll" in "hello" from offset 0 matches at start 2.
  for (u32 start = _off; start + length <= size; ++start) {
    u32 i = 0;
    while (i < length && CharAt(_char_size, Chars(), start + i) == CharAt(_char_size, _text, i)) ++i;
    if (i == length) return start;
  }
  return npos;
}

u16 BasicString::CalcHash(const void* _bytes, u32 _count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(_bytes);
  u32 h = 0;
  for (u32 i = 0; i < _count; i += 2) {
    // The byte after an odd count is the terminator of a narrow string: read as 0, not from memory.
    const u32 word = bytes[i] | (i + 1 < _count ? u32(bytes[i + 1]) << 8 : 0u);
    // Rotates the running value right by one bit, then adds the word: for the bytes "ab" the word
    // is 0x6261 and, from 0, the hash becomes 0x6261.
    h = ((h >> 1) | ((h & 1u) << 15));
    h = (h + word) & 0xFFFFu;
  }
  // A sum of 0 is mapped to 1 because 0 marks an uncomputed hash, so the empty string hashes to 1.
  return h == 0 ? 1 : static_cast<u16>(h);
}

void BasicString::UpdateHash(int _char_size) const {
  if (!Usable(*this, _char_size)) return;
  // Only size * _char_size bytes are hashed, so the terminator and unused capacity never change
  // the value.
  hash = CalcHash(Chars(), static_cast<u32>(size) * _char_size);
}

bool BasicString::IsValidImage(int _char_size, u32 _capacity) const {
  // size < max_size keeps the read of the terminator inside the capacity.
  return ValidCharSize(_char_size) && max_size == _capacity && _capacity != 0 && size < max_size &&
         CharAt(_char_size, Chars(), size) == 0;
}

bool BasicString::IsValidStoredImage(int _char_size, u32 _capacity) const {
  // A stored hash of 0 fails, because an accepted image must never be written by Equals or GetHash
  // afterwards.
  return IsValidImage(_char_size, _capacity) && hash != 0 &&
         hash == CalcHash(Chars(), static_cast<u32>(size) * _char_size);
}

}  // namespace vq
