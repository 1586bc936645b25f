#include "vq/misc/InternedString.h"

#include <new>
#include <set>

#include "vq/lua/vexbind/InternedStringMemory.h"

namespace vq::misc {
namespace {

struct NameLess {
  bool operator()(const BasicString* _a, const BasicString* _b) const {
    return _a->CompareString(1, *_b) < 0;
  }
};

// Created on first use and never destroyed: pooled names are reached from other globals
// until the very end of the process.
std::set<const BasicString*, NameLess>& Pool() {
  static auto* s_Pool = new std::set<const BasicString*, NameLess>();
  return *s_Pool;
}

}  // namespace

const BasicString* InternedString::Intern(const BasicString& _name) {
  auto& pool = Pool();
  const auto found = pool.find(&_name);
  if (found != pool.end()) return *found;

  const u32 length = _name.size ? _name.size : 1u;
  void* memory = vexbind::AllocateInternedStringMemory(static_cast<u32>(sizeof(BasicString)) + length + 1u);
  BasicString* copy = new (memory) BasicString{0, static_cast<u16>(length + 1u), 0, 0};
  copy->AssignWithHash(_name);
  pool.insert(copy);
  return copy;
}

InternedString::InternedString() : m_String(Intern(String<char, 88>())) {}

InternedString::InternedString(const String<char, 88>& _name) : m_String(Intern(_name)) {}

InternedString::InternedString(const BasicString& _name) : m_String(Intern(_name)) {}

}  // namespace vq::misc
