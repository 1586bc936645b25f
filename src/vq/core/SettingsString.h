// Attribute values of the settings tree, stored once per distinct text in process-wide pools
// with reference counts: the same values repeat across thousands of nodes.
#pragma once
#include <map>
#include <string>

#include "vq/misc/Types.h"

namespace vq::core {

// Sum of length + 1 over every pooled text, and over those still referenced.
extern u32 g_CharsAllocatedTotal;
extern u32 g_CharsUsedNow;

class CSettingsRefCountedConstString {
 public:
  // The empty text.
  CSettingsRefCountedConstString();
  explicit CSettingsRefCountedConstString(const std::string& _text);
  CSettingsRefCountedConstString(const char* _text, std::size_t _length);
  CSettingsRefCountedConstString(const CSettingsRefCountedConstString& _other);
  CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& _other);
  ~CSettingsRefCountedConstString();

  const std::string& Get() const { return m_Where->first; }
  const char* c_str() const { return m_Where->first.c_str(); }

 private:
  using Pool = std::map<std::string, u32>;
  static Pool::iterator Acquire(std::string _text);
  static void Release(Pool::iterator _where);

  Pool::iterator m_Where;
};

}  // namespace vq::core
