// Interned names: one pooled copy per distinct name (settings ids and attribute names, widget
// and font ids), so a name is held as one pointer and equal names share it.
#pragma once
#include "vq/misc/String.h"

namespace vq::misc {

class InternedString {
 public:
  // The pooled empty name.
  InternedString();
  InternedString(const String<char, 88>& _name);
  // Any narrow fixed string.
  explicit InternedString(const BasicString& _name);

  // The pooled copy of a narrow name, created when absent. Its capacity is exactly its length
  // + 1 (2 for the empty name); it carries the hash of the name it was made from.
  static const BasicString* Intern(const BasicString& _name);

  const BasicString* Get() const { return m_String; }
  const char* c_str() const { return static_cast<const char*>(m_String->Chars()); }
  u32 GetSize() const { return m_String->size; }
  bool empty() const { return m_String->size == 0; }

  // Equal names are one pooled copy.
  bool operator==(const InternedString& _other) const { return m_String == _other.m_String; }
  bool operator!=(const InternedString& _other) const { return m_String != _other.m_String; }
  // By text, like the pool itself.
  bool operator<(const InternedString& _other) const {
    return m_String != _other.m_String && m_String->CompareString(1, *_other.m_String) < 0;
  }

 private:
  const BasicString* m_String;
};

}  // namespace vq::misc
