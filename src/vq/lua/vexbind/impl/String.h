// The binding layer's small string: names of declarations and texts of messages. Short
// texts (13 characters) live inline, longer ones in one heap copy.
#pragma once
#include <cstring>
#include <string>

#include "vq/lua/vexbind/impl/Types.h"

namespace vexbind::i {

class String {
 public:
  static constexpr u32 INLINE_CAPACITY = 13;
  static constexpr u32 MAX_LENGTH = 0xFFFF;

  String() { m_Inline[0] = 0; }
  String(const char* _text);
  String(const char* _text, std::size_t _length);
  String(const std::string& _text) : String(_text.data(), _text.size()) {}
  String(const String& _other) : String(_other.c_str(), _other.length()) {}
  String& operator=(const String& _other);
  ~String();

  u32 length() const { return m_Length; }
  bool empty() const { return m_Length == 0; }
  const char* c_str() const { return IsInline() ? m_Inline : m_Heap; }
  bool IsInline() const { return m_Length <= INLINE_CAPACITY; }

  String operator+(const String& _other) const;
  String operator+(const char* _other) const;
  String& operator+=(const String& _other);

  // Map order: by length first, then byte by byte.
  bool operator<(const String& _other) const;
  bool operator==(const String& _other) const {
    return m_Length == _other.m_Length && std::memcmp(c_str(), _other.c_str(), m_Length) == 0;
  }

 private:
  void Assign(const char* _text, std::size_t _length);
  void Release();

  union {
    char m_Inline[16];
    char* m_Heap;
  };
  u16 m_Length = 0;
};

}  // namespace vexbind::i
