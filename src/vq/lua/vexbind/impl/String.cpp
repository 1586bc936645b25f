// Small string of the binding layer (see String.h).
#include "vq/lua/vexbind/impl/String.h"

#include "vq/diag/Assert.h"

namespace vexbind::i {

String::String(const char* _text) : String(_text ? _text : "", _text ? std::strlen(_text) : 0) {}

String::String(const char* _text, std::size_t _length) { Assign(_text, _length); }

String& String::operator=(const String& _other) {
  if (this != &_other) {
    String copy(_other);
    Release();
    Assign(copy.c_str(), copy.length());
  }
  return *this;
}

String::~String() { Release(); }

void String::Assign(const char* _text, std::size_t _length) {
  // Texts longer than the 16-bit length are cut rather than wrapped: a wrapped length would
  // read a heap copy with the wrong size.
  VQ_ASSERT_TEXT(_length <= MAX_LENGTH, "name longer than 65535 characters");
  if (_length > MAX_LENGTH) _length = MAX_LENGTH;
  m_Length = static_cast<u16>(_length);
  char* target = m_Inline;
  if (!IsInline()) {
    m_Heap = new char[_length + 1];
    target = m_Heap;
  }
  if (_length) std::memcpy(target, _text, _length);
  target[_length] = 0;
}

void String::Release() {
  if (!IsInline()) delete[] m_Heap;
  m_Length = 0;
  m_Inline[0] = 0;
}

String String::operator+(const String& _other) const {
  std::string joined(c_str(), length());
  joined.append(_other.c_str(), _other.length());
  return String(joined);
}

String String::operator+(const char* _other) const { return *this + String(_other); }

String& String::operator+=(const String& _other) {
  *this = *this + _other;
  return *this;
}

bool String::operator<(const String& _other) const {
  if (m_Length != _other.m_Length) return m_Length < _other.m_Length;
  return std::memcmp(c_str(), _other.c_str(), m_Length) < 0;
}

}  // namespace vexbind::i
