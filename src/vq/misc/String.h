// Fixed-capacity strings with a cached 16-bit hash. The object is exactly its stored image
// (u16 size, u16 max_size, u16 hash, u16 reserved, then max_size characters), so records
// holding strings are copied as plain memory and written to binary declaration files byte for
// byte. No operation allocates; text that does not fit is cut at the capacity.
#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "vq/misc/Types.h"

namespace vq {

// The header of every fixed string; its characters follow it directly in memory. Each
// operation takes the character size (1 for narrow, 2 for UTF-16 wide text).
struct BasicString {
  static constexpr u32 npos = 0xFFFFFFFFu;

  u16 size;      // characters before the terminator
  u16 max_size;  // capacity in characters, terminator included; never 0
  mutable u16 hash;  // 0 until computed: the hash function never yields 0
  u16 reserved;

  void* Chars() { return this + 1; }
  const void* Chars() const { return this + 1; }

  void Init(int _char_size);
  // Assigns a zero-terminated text; a null text assigns the empty string.
  BasicString& RawAssign(int _char_size, const void* _text);
  BasicString& Assign(int _char_size, const void* _chars, u32 _chars_to_copy);
  BasicString& AssignSub(int _char_size, const void* _chars, u32 _offset, u32 _count);
  // Narrow only: the characters and the other's cached hash.
  BasicString& AssignWithHash(const BasicString& _other);
  BasicString& Append(int _char_size, const BasicString& _right);
  BasicString& AppendRaw(int _char_size, const void* _text);
  void Resize(int _char_size, u32 _new_size, u32 _fill = 0);
  void Remove(int _char_size, u32 _remove_from, u32 _remove_to);

  static u32 StrLen(int _char_size, const void* _text);
  // -1, 0 or 1 by unsigned character values; the hash is not used.
  int Compare(int _char_size, const void* _text) const;
  int CompareString(int _char_size, const BasicString& _other) const;
  // Sizes, then the cached hashes (computed and stored in both when still 0), then characters.
  bool Equals(int _char_size, const BasicString& _other) const;
  // Index of the text at or after the offset, counted from the start; npos when absent.
  u32 Find(int _char_size, const void* _text, u32 _off) const;

  // Rotating 16-bit sum of little-endian words; an odd count reads a final zero byte.
  static u16 CalcHash(const void* _bytes, u32 _count);
  void UpdateHash(int _char_size) const;
  u16 GetHash(int _char_size) const {
    if (hash == 0) UpdateHash(_char_size);
    return hash;
  }

  // For loaders of stored images: the capacity is the expected one and the text is terminated
  // inside it. An image that fails this must not be used as a string.
  bool IsValidImage(int _char_size, u32 _capacity) const;
  // IsValidImage, and the cached hash present and right: comparing such a stored string
  // never writes a hash into it, so records inside a read-only mapping stay untouched.
  bool IsValidStoredImage(int _char_size, u32 _capacity) const;
};
static_assert(sizeof(BasicString) == 8, "stored string header is four 16-bit words");
static_assert(offsetof(BasicString, size) == 0 && offsetof(BasicString, max_size) == 2 &&
                  offsetof(BasicString, hash) == 4 && offsetof(BasicString, reserved) == 6,
              "stored string header order");

template <class Char, int N>
class String : public BasicString {
  static_assert(sizeof(Char) == 1 || sizeof(Char) == 2, "narrow or UTF-16 characters");
  static_assert(N > 1 && N < 65536, "capacity fits the 16-bit header");

 public:
  static constexpr int CharSize = sizeof(Char);
  static constexpr int Capacity = N;

  // Characters are zero-filled so that stored images are the same from run to run.
  String() {
    Prepare();
    Init(CharSize);
  }
  // Not explicit: the binding layer converts script strings through it.
  String(const Char* _text) {
    Prepare();
    RawAssign(CharSize, _text);
  }
  String& operator=(const Char* _text) {
    RawAssign(CharSize, _text);
    return *this;
  }

  u32 GetSize() const { return size; }
  const Char* c_str() const { return m_Chars; }
  bool empty() const { return size == 0; }
  u32 find(const Char* _text, u32 _offset = 0) const { return Find(CharSize, _text, _offset); }
  u16 GetHash() const { return BasicString::GetHash(CharSize); }
  void UpdateHash() const { BasicString::UpdateHash(CharSize); }
  Char operator[](u32 _index) const { return _index < size ? m_Chars[_index] : Char(0); }

  bool operator==(const String& _other) const { return Equals(CharSize, _other); }
  bool operator!=(const String& _other) const { return !Equals(CharSize, _other); }
  bool operator==(const Char* _text) const { return Compare(CharSize, _text) == 0; }
  bool operator!=(const Char* _text) const { return Compare(CharSize, _text) != 0; }
  bool operator<(const String& _other) const { return CompareString(CharSize, _other) < 0; }
  bool operator>(const String& _other) const { return CompareString(CharSize, _other) > 0; }
  bool operator<=(const String& _other) const { return CompareString(CharSize, _other) <= 0; }
  bool operator>=(const String& _other) const { return CompareString(CharSize, _other) >= 0; }

  String& operator+=(const String& _right) {
    Append(CharSize, _right);
    return *this;
  }
  String operator+(const String& _right) const {
    String result(*this);
    result.Append(CharSize, _right);
    return result;
  }

 private:
  void Prepare() {
    std::memset(m_Chars, 0, sizeof(m_Chars));
    max_size = N;
    reserved = 0;
  }

  Char m_Chars[N];
};

// Whether a string read from a binary file can be used in place (see IsValidStoredImage).
template <class S>
bool IsStoredStringValid(const S& _string) {
  return _string.IsValidStoredImage(S::CharSize, S::Capacity);
}

using StringA24 = String<char, 24>;
using StringA32 = String<char, 32>;
using StringA40 = String<char, 40>;
using StringA56 = String<char, 56>;
using StringA88 = String<char, 88>;
using StringA112 = String<char, 112>;
using StringA120 = String<char, 120>;
using StringW28 = String<char16_t, 28>;
using StringW60 = String<char16_t, 60>;
using StringW124 = String<char16_t, 124>;

// Every capacity in use keeps its stored image: an 8-byte header and the characters right
// behind it, nothing else (e.g. an 88-character narrow string is 96 bytes).
#define VQ_CHECK_STRING_IMAGE(Char, N)                                                   \
  static_assert(sizeof(String<Char, N>) == 8 + N * sizeof(Char), "string image size"); \
  static_assert(alignof(String<Char, N>) == 2, "string image alignment");             \
  static_assert(std::is_trivially_copyable_v<String<Char, N>>, "strings copy as memory")
VQ_CHECK_STRING_IMAGE(char, 24);
VQ_CHECK_STRING_IMAGE(char, 32);
VQ_CHECK_STRING_IMAGE(char, 40);
VQ_CHECK_STRING_IMAGE(char, 56);
VQ_CHECK_STRING_IMAGE(char, 88);
VQ_CHECK_STRING_IMAGE(char, 112);
VQ_CHECK_STRING_IMAGE(char, 120);
VQ_CHECK_STRING_IMAGE(char16_t, 28);
VQ_CHECK_STRING_IMAGE(char16_t, 60);
VQ_CHECK_STRING_IMAGE(char16_t, 124);
#undef VQ_CHECK_STRING_IMAGE
static_assert(sizeof(StringA88) == 96, "the common id type is 96 bytes in stored records");

}  // namespace vq
