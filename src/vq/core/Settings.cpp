/*
 * Implements the settings tree declared in the header. Names are interned, with at most 87
 * characters kept, and every lookup compares them by pointer. Attributes stay sorted by text so
 * FindValue can binary-search them. Missing children and values come back as the shared Empty
 * group or an empty text, so lookups can be chained. Numeric text is parsed with
 * boost::lexical_cast, and a failure is logged, not raised.
 */
#include "vq/core/Settings.h"

#include <boost/lexical_cast.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/MemMap.h"

namespace vq::core {
namespace {

// Only the first 87 characters are kept, so two names that differ only after that point intern to
// the same key.
misc::InternedString Intern(const char* _name, std::size_t _length) {
  String<char, 88> name;
  name.Assign(1, _name, static_cast<u32>(std::min<std::size_t>(_length, 87)));
  return misc::InternedString(name);
}

// Orders by text, not by pointer, so the sorted attribute order does not depend on where the
// interned strings happen to live.
bool TextLess(const misc::InternedString& _a, const misc::InternedString& _b) {
  return _a.Get()->CompareString(1, *_b.Get()) < 0;
}

// A value a numeric getter could not read: logged, and the caller gets its default.
template <class T>
bool Convert(const misc::InternedString& _name, const std::string& _text, T& _value) {
  try {
    // lexical_cast needs the whole text to be a number: "12abc" or "1.5" read as an int throws and
    // ends up here.
    const T value = boost::lexical_cast<T>(_text);
    // "nan" and "inf" convert, but no setting means them: a NaN volume would pass every
    // range check that follows.
    if constexpr (std::is_floating_point_v<T>) {
      if (!std::isfinite(value)) throw boost::bad_lexical_cast();
    }
    _value = value;
    return true;
  } catch (const boost::bad_lexical_cast&) {
    VQ_LOG("core", diag::LogWarning, "Settings value %s=\"%s\" is not a number", _name.c_str(), _text);
    return false;
  }
}

}  // namespace

// A null name becomes the empty name, the same as "".
CSettingsKey::CSettingsKey(const char* _name) : m_Name(Intern(_name ? _name : "", _name ? std::strlen(_name) : 0)) {}
CSettingsKey::CSettingsKey(const std::string& _name) : m_Name(Intern(_name.data(), _name.size())) {}
CSettingsKey::CSettingsKey(const String<char, 88>& _name) : m_Name(_name) {}

const CSettingsGroup& CSettingsGroup::Empty() {
  // Allocated and never deleted, so references handed out stay valid while static objects are
  // destroyed at exit.
  static const CSettingsGroup* empty = new CSettingsGroup();
  return *empty;
}

CSettingsGroup::~CSettingsGroup() {
  // Scripts may hold a child longer than its parent lives.
  for (const SettingsGroupPtrT& child : m_Children)
    if (child->m_Parent == this) child->m_Parent = nullptr;
}

void CSettingsGroup::AddChild(const SettingsGroupPtrT& _child, const CSettingsKey& _name) {
  // A null child is ignored. Adding the same child twice lists it twice, and the child's parent
  // becomes the group it was added to last.
  if (!_child) return;
  _child->m_Parent = this;
  m_Children.push_back(_child);
  if (!_name.Get().empty()) m_NamedChildren.emplace_back(_name.Get(), _child);
}

// Only the first listed occurrence is removed; a pointer that is not a child does nothing.
void CSettingsGroup::RemoveChild(const CSettingsGroup* _child) {
  const auto child = std::find_if(m_Children.begin(), m_Children.end(),
                                  [_child](const SettingsGroupPtrT& c) { return c.get() == _child; });
  if (child == m_Children.end()) return;
  const auto named = std::find_if(m_NamedChildren.begin(), m_NamedChildren.end(),
                                  [_child](const auto& n) { return n.second.get() == _child; });
  if (named != m_NamedChildren.end()) m_NamedChildren.erase(named);
  (*child)->m_Parent = nullptr;
  m_Children.erase(child);
}

u32 CSettingsGroup::EnumChildren(const CSettingsKey& _id) const {
  // Only direct children are counted, never grandchildren.
  if (_id.Get().empty()) return static_cast<u32>(m_Children.size());
  return static_cast<u32>(std::count_if(m_Children.begin(), m_Children.end(),
                                        [&](const SettingsGroupPtrT& c) { return c->m_Id == _id.Get(); }));
}

template <class Match>
CSettingsGroup* CSettingsGroup::Search(const std::vector<SettingsGroupPtrT>& _list, const Match& _match,
                                       bool _recursive) const {
  // With children A (holding X) and B, a recursive search tests A, then X, then B, so a match at X
  // wins over one at B.
  for (const SettingsGroupPtrT& child : _list) {
    if (_match(*child)) return child.get();
    if (_recursive) {
      if (CSettingsGroup* found = child->Search(child->m_Children, _match, true)) return found;
    }
  }
  return nullptr;
}

CSettingsGroup* CSettingsGroup::GetChildRef(const CSettingsKey& _id, bool _recursive) const {
  const misc::InternedString& id = _id.Get();
  return Search(m_Children, [&](const CSettingsGroup& g) { return g.m_Id == id; }, _recursive);
}

const CSettingsGroup& CSettingsGroup::GetChild(const CSettingsKey& _id, bool _recursive) const {
  const CSettingsGroup* found = GetChildRef(_id, _recursive);
  return found ? *found : Empty();
}

// Recursion goes only through named children: a named group below an unnamed child is not found.
CSettingsGroup* CSettingsGroup::GetNamedChildRef(const CSettingsKey& _name, bool _recursive) const {
  for (const auto& named : m_NamedChildren) {
    if (named.first == _name.Get()) return named.second.get();
    if (_recursive) {
      if (CSettingsGroup* found = named.second->GetNamedChildRef(_name, true)) return found;
    }
  }
  return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetNamedChild(const CSettingsKey& _name, bool _recursive) const {
  const CSettingsGroup* found = GetNamedChildRef(_name, _recursive);
  return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetChildByAttributeRef(const CSettingsKey& _id, const CSettingsKey& _attribute,
                                                       const std::string& _value, bool _recursive) const {
  const misc::InternedString& id = _id.Get();
  const misc::InternedString& attribute = _attribute.Get();
  return Search(m_Children,
                [&](const CSettingsGroup& g) {
                  // Matching needs both the id and the exact, case-sensitive text of the
                  // attribute.
                  if (g.m_Id != id) return false;
                  const Attribute* a = g.FindValue(attribute);
                  return a && a->second.Get() == _value;
                },
                _recursive);
}

const CSettingsGroup& CSettingsGroup::GetChildByAttribute(const CSettingsKey& _id, const CSettingsKey& _attribute,
                                                          const std::string& _value, bool _recursive) const {
  const CSettingsGroup* found = GetChildByAttributeRef(_id, _attribute, _value, _recursive);
  return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetFirstChildRef() const {
  return m_Children.empty() ? nullptr : m_Children.front().get();
}

const CSettingsGroup& CSettingsGroup::GetFirstChild() const {
  const CSettingsGroup* found = GetFirstChildRef();
  return found ? *found : Empty();
}

CSettingsGroup* CSettingsGroup::GetNextSiblingRef() const {
  // A group with an empty id, or one without a parent, has no next sibling. The last child, too,
  // gives nullptr.
  if (m_Id.empty() || !m_Parent) return nullptr;
  const auto& siblings = m_Parent->m_Children;
  for (std::size_t i = 0; i + 1 < siblings.size(); ++i) {
    if (siblings[i].get() == this) return siblings[i + 1].get();
  }
  return nullptr;
}

const CSettingsGroup& CSettingsGroup::GetNextSibling() const {
  const CSettingsGroup* found = GetNextSiblingRef();
  return found ? *found : Empty();
}

void CSettingsGroup::AddValue(const CSettingsKey& _name, const std::string& _text) {
  AddValue(_name, CSettingsRefCountedConstString(_text));
}

void CSettingsGroup::AddValue(const CSettingsKey& _name, const CSettingsRefCountedConstString& _text) {
  // Inserting behind the equal names keeps the vector as sorting it again would.
  const auto at = std::upper_bound(m_Attributes.begin(), m_Attributes.end(), _name.Get(),
                                   [](const misc::InternedString& k, const Attribute& a) { return TextLess(k, a.first); });
  m_Attributes.insert(at, Attribute(_name.Get(), _text));
}

void CSettingsGroup::AddValues(const std::vector<Attribute>& _values) {
  const auto less = [](const Attribute& _a, const Attribute& _b) { return TextLess(_a.first, _b.first); };
  // Names are sorted by index, so the pooled values are copied once, not moved at every step.
  std::vector<u32> order(_values.size());
  // Existing a, c plus new c2, b: the indices sort to b, c2, these are appended to give a, c, b,
  // c2, and the stable merge yields a, b, c, c2, with the old c before the new one.
  for (u32 i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](u32 _a, u32 _b) { return less(_values[_a], _values[_b]); });
  const auto middle = static_cast<std::ptrdiff_t>(m_Attributes.size());
  m_Attributes.reserve(m_Attributes.size() + _values.size());
  for (u32 i : order) m_Attributes.push_back(_values[i]);
  std::inplace_merge(m_Attributes.begin(), m_Attributes.begin() + middle, m_Attributes.end(), less);
}

const CSettingsGroup::Attribute* CSettingsGroup::FindValue(const misc::InternedString& _name) const {
  if (m_Attributes.empty()) return nullptr;
  // Signed indices let hi drop to -1 when the name sorts before every attribute, where an unsigned
  // index would wrap around.
  s64 lo = 0;
  s64 hi = static_cast<s64>(m_Attributes.size()) - 1;
  while (lo <= hi) {
    const s64 mid = (lo + hi) / 2;
    const Attribute& a = m_Attributes[static_cast<std::size_t>(mid)];
    if (a.first == _name) return &a;  // interned: equal names are one pointer
    if (TextLess(_name, a.first)) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  if (lo < static_cast<s64>(m_Attributes.size()) && m_Attributes[static_cast<std::size_t>(lo)].first == _name) {
    return &m_Attributes[static_cast<std::size_t>(lo)];
  }
  return nullptr;
}

bool CSettingsGroup::IsValue(const CSettingsKey& _name) const { return FindValue(_name.Get()) != nullptr; }

const std::string& CSettingsGroup::GetValue(const CSettingsKey& _name) const {
  // Like Empty(), this is never freed, so the reference stays valid through exit.
  static const std::string* empty = new std::string();
  const Attribute* a = FindValue(_name.Get());
  return a ? a->second.Get() : *empty;
}

const char* CSettingsGroup::GetAttribute(u32 _index) const {
  // The index follows the sorted order, so index 0 is the first name by text, not the first one
  // added. An index out of range gives "".
  return _index < m_Attributes.size() ? m_Attributes[_index].first.c_str() : "";
}

void CSettingsGroup::CopyTo(CSettingsGroup& _target) const {
  // The target may be this group or one below it, whose child lists grow during the copy.
  const std::vector<SettingsGroupPtrT> children = m_Children;
  const auto namedChildren = m_NamedChildren;
  // The target's attributes are replaced. Its existing children stay, and the copies are added
  // after them.
  _target.m_Id = m_Id;
  _target.m_Attributes = m_Attributes;
  for (const SettingsGroupPtrT& child : children) {
    // Every child is copied fresh, so the target shares no group with the source.
    SettingsGroupPtrT copy(new CSettingsGroup());
    child->CopyTo(*copy);
    misc::InternedString name;
    for (const auto& named : namedChildren) {
      if (named.second == child) {
        name = named.first;
        break;
      }
    }
    _target.AddChild(copy, name);
  }
}

int CSettingsGroup::GetInt(const CSettingsKey& _name) const {
  // 0 when the value is missing or unreadable, because ReadInt leaves the value as it is then.
  int value = 0;
  ReadInt(_name, value);
  return value;
}

u32 CSettingsGroup::GetUInt(const CSettingsKey& _name) const {
  u32 value = 0;
  ReadUInt(_name, value);
  return value;
}

float CSettingsGroup::GetFloat(const CSettingsKey& _name) const {
  float value = 0.0f;
  ReadFloat(_name, value);
  return value;
}

// Case-sensitive: "True" or "1" read as false.
bool CSettingsGroup::GetBool(const CSettingsKey& _name) const { return GetValue(_name) == "true"; }

std::string CSettingsGroup::GetString(const CSettingsKey& _name) const { return GetValue(_name); }

std::u16string CSettingsGroup::GetWString(const CSettingsKey& _name) const {
  return misc::AnsiToUnicode(GetValue(_name));
}

misc::Vector<float> CSettingsGroup::GetVector(const CSettingsKey& _name) const {
  misc::Vector<float> value;
  ReadVector(_name, value);
  return value;
}

graphics::Color CSettingsGroup::GetColor(const CSettingsKey& _name) const {
  const std::string& text = GetValue(_name);
  // A missing or empty value gives the packed value 0.
  if (text.empty()) return graphics::Color(0u);
  if (text[0] == '#') {
    short argb[4] = {255, 255, 255, 255};
    // Components are read with %i, so 0x80 is hex and 010 is octal. "#128" gives alpha 128, and
    // red, green and blue stay 255.
    std::sscanf(text.c_str(), "#%hi %hi %hi %hi", &argb[0], &argb[1], &argb[2], &argb[3]);
    return graphics::Color(argb[0], argb[1], argb[2], argb[3]);
  }
  // Digits are read in base 10 up to the first character that is not one; text with no leading
  // digits gives 0.
  return graphics::Color(static_cast<u32>(std::strtoul(text.c_str(), nullptr, 10)));
}

template <class T>
bool CSettingsGroup::ReadNumber(const CSettingsKey& _name, T& _value) const {
  const Attribute* a = FindValue(_name.Get());
  if (!a) return false;
  // An attribute present but empty reads as 0 and counts as read.
  if (a->second.Get().empty()) {
    _value = T(0);
    return true;
  }
  return Convert(_name.Get(), a->second.Get(), _value);
}

bool CSettingsGroup::ReadInt(const CSettingsKey& _name, int& _value) const { return ReadNumber(_name, _value); }
bool CSettingsGroup::ReadUInt(const CSettingsKey& _name, u32& _value) const { return ReadNumber(_name, _value); }
bool CSettingsGroup::ReadFloat(const CSettingsKey& _name, float& _value) const { return ReadNumber(_name, _value); }

bool CSettingsGroup::ReadBool(const CSettingsKey& _name, bool& _value) const {
  const Attribute* a = FindValue(_name.Get());
  if (!a) return false;
  // An existing value other than "true" stores false and still returns true.
  _value = a->second.Get() == "true";
  return true;
}

bool CSettingsGroup::ReadString(const CSettingsKey& _name, std::string& _value) const {
  const Attribute* a = FindValue(_name.Get());
  if (!a) return false;
  _value = a->second.Get();
  return true;
}

bool CSettingsGroup::ReadWString(const CSettingsKey& _name, std::u16string& _value) const {
  const Attribute* a = FindValue(_name.Get());
  if (!a) return false;
  _value = misc::AnsiToUnicode(a->second.Get());
  return true;
}

bool CSettingsGroup::ReadVector(const CSettingsKey& _name, misc::Vector<float>& _value) const {
  const Attribute* a = FindValue(_name.Get());
  if (!a) return false;
  float x = 0.0f;
  float y = 0.0f;
  // The text is not checked: "3" gives (3, 0) and text with no numbers gives (0, 0), and both
  // return true.
  std::sscanf(a->second.c_str(), "%f %f", &x, &y);
  _value = misc::Vector<float>(x, y);
  return true;
}

bool CSettingsGroup::ReadFixedString(const CSettingsKey& _name, String<char, 88>& _value) const {
  const Attribute* a = FindValue(_name.Get());
  if (!a) return false;
  // Like a key, the text is cut to its first 87 characters.
  _value.Assign(1, a->second.c_str(), static_cast<u32>(std::min<std::size_t>(a->second.Get().size(), 87)));
  return true;
}

}  // namespace vq::core
