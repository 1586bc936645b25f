// The settings tree: every element of a configuration or property file becomes a group named
// by its tag, every attribute a text value of that group, read through typed getters with
// defaults. Group ids and attribute names are interned; values are pooled.
#pragma once
#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "vq/core/SettingsString.h"
#include "vq/graphics/Color.h"
#include "vq/misc/InternedString.h"
#include "vq/misc/String.h"
#include "vq/misc/Vector.h"
#include "vq/misc/WeakLink.h"

namespace vq::misc {
class CGamePack;
struct XmlFault;
}

namespace vq::core {

class CSettingsGroup;
using SettingsGroupPtrT = boost::shared_ptr<CSettingsGroup>;

// A group id or attribute name as callers write it: a literal, a text, a fixed string or an
// interned name. Names longer than the 87 characters of an id are cut there.
class CSettingsKey {
 public:
  CSettingsKey(const char* _name);                 // NOLINT: implicit on purpose
  CSettingsKey(const std::string& _name);          // NOLINT
  CSettingsKey(const String<char, 88>& _name);     // NOLINT
  CSettingsKey(const misc::InternedString& _name) : m_Name(_name) {}  // NOLINT
  const misc::InternedString& Get() const { return m_Name; }

 private:
  misc::InternedString m_Name;
};

class CSettingsGroup {
 public:
  CSettingsGroup() = default;
  explicit CSettingsGroup(const CSettingsKey& _id) : m_Id(_id.Get()) {}
  CSettingsGroup(const CSettingsGroup&) = delete;
  CSettingsGroup& operator=(const CSettingsGroup&) = delete;
  ~CSettingsGroup();

  // The group every non-pointer getter returns when nothing is found, so calls can be chained.
  static const CSettingsGroup& Empty();

  const misc::InternedString& GetId() const { return m_Id; }
  CSettingsGroup* GetParent() const { return m_Parent; }
  // Groups go when their parent removes them or a file is loaded again; scripts watch them.
  const misc::CLifeToken& GetLifeToken() const { return m_Life; }

  // A non-empty name also makes the child a named child, found by GetNamedChild.
  void AddChild(const SettingsGroupPtrT& _child, const CSettingsKey& _name = CSettingsKey(""));
  void RemoveChild(const CSettingsGroup* _child);
  // The number of children, or of children with that id.
  u32 EnumChildren(const CSettingsKey& _id = CSettingsKey("")) const;
  const std::vector<SettingsGroupPtrT>& GetChildren() const { return m_Children; }

  // Depth-first in order: each child is tested before its own children are searched.
  CSettingsGroup* GetChildRef(const CSettingsKey& _id, bool _recursive = false) const;
  const CSettingsGroup& GetChild(const CSettingsKey& _id, bool _recursive = false) const;
  CSettingsGroup* GetNamedChildRef(const CSettingsKey& _name, bool _recursive = false) const;
  const CSettingsGroup& GetNamedChild(const CSettingsKey& _name, bool _recursive = false) const;
  CSettingsGroup* GetChildByAttributeRef(const CSettingsKey& _id, const CSettingsKey& _attribute,
                                         const std::string& _value, bool _recursive = false) const;
  const CSettingsGroup& GetChildByAttribute(const CSettingsKey& _id, const CSettingsKey& _attribute,
                                            const std::string& _value, bool _recursive = false) const;
  CSettingsGroup* GetFirstChildRef() const;
  const CSettingsGroup& GetFirstChild() const;
  CSettingsGroup* GetNextSiblingRef() const;
  const CSettingsGroup& GetNextSibling() const;

  using Attribute = std::pair<misc::InternedString, CSettingsRefCountedConstString>;

  // An existing attribute of that name is not replaced: both stay.
  void AddValue(const CSettingsKey& _name, const std::string& _text);
  void AddValue(const CSettingsKey& _name, const CSettingsRefCountedConstString& _text);
  // Many attributes at once, stored as AddValue one after the other would store them (an
  // equal name after those already there, in the given order), sorted once for all of
  // them: an element with thousands of attributes loads in n log n, not n squared.
  void AddValues(const std::vector<Attribute>& _values);
  bool IsValue(const CSettingsKey& _name) const;
  // The text, or an empty text.
  const std::string& GetValue(const CSettingsKey& _name) const;
  u32 EnumAttributes() const { return static_cast<u32>(m_Attributes.size()); }
  const char* GetAttribute(u32 _index) const;

  // Deep copy into _target: id, attributes and every child (named children keep their names).
  void CopyTo(CSettingsGroup& _target) const;

  // A value that is not a number in full reads as 0 (Read*: leaves the out argument) with a
  // warning on "core"; a broken settings file must not stop the game.
  int GetInt(const CSettingsKey& _name) const;
  u32 GetUInt(const CSettingsKey& _name) const;
  float GetFloat(const CSettingsKey& _name) const;
  // True exactly for "true".
  bool GetBool(const CSettingsKey& _name) const;
  std::string GetString(const CSettingsKey& _name) const;
  std::u16string GetWString(const CSettingsKey& _name) const;
  // "%f %f"; a missing component stays 0.
  misc::Vector<float> GetVector(const CSettingsKey& _name) const;
  // "#a r g b" (a component not given stays 255) or a decimal packed A8R8G8B8 value.
  graphics::Color GetColor(const CSettingsKey& _name) const;

  // Each stores into the out argument only when the attribute exists (and reads); the result
  // says whether it did.
  bool ReadInt(const CSettingsKey& _name, int& _value) const;
  bool ReadUInt(const CSettingsKey& _name, u32& _value) const;
  bool ReadFloat(const CSettingsKey& _name, float& _value) const;
  bool ReadBool(const CSettingsKey& _name, bool& _value) const;
  bool ReadString(const CSettingsKey& _name, std::string& _value) const;
  bool ReadWString(const CSettingsKey& _name, std::u16string& _value) const;
  bool ReadVector(const CSettingsKey& _name, misc::Vector<float>& _value) const;
  bool ReadFixedString(const CSettingsKey& _name, String<char, 88>& _value) const;

 private:
  const Attribute* FindValue(const misc::InternedString& _name) const;
  // An empty value reads as 0; text that is not a number is logged and reads as 0.
  template <class T>
  bool ReadNumber(const CSettingsKey& _name, T& _value) const;
  template <class Match>
  CSettingsGroup* Search(const std::vector<SettingsGroupPtrT>& _list, const Match& _match, bool _recursive) const;

  misc::InternedString m_Id;
  CSettingsGroup* m_Parent = nullptr;
  std::vector<SettingsGroupPtrT> m_Children;
  std::vector<std::pair<misc::InternedString, SettingsGroupPtrT>> m_NamedChildren;
  std::vector<Attribute> m_Attributes;  // sorted by name
  misc::CLifeToken m_Life;
};

// The root of a settings tree: a group that loads files into itself. It adds no data, so a
// holder of its base deletes it whole.
class CSettings : public CSettingsGroup {
 public:
  CSettings() = default;
  bool LoadXml(const std::string& _path) { return LoadXml(*this, _path.c_str()); }
  bool LoadXmlDirect(const std::u16string& _path) { return LoadXmlDirect(*this, _path.c_str()); }

  // Through the data pack (language folder, pack, loose file). The file's root element
  // becomes a child of _group; with _roots, a root element of another name is refused.
  static bool LoadXml(CSettingsGroup& _group, const char* _path, const char* const* _roots = nullptr);
  static bool LoadXml(CSettingsGroup& _group, const char* _path, misc::CGamePack& _pack,
                      const char* const* _roots = nullptr);
  // Straight from disk (the user's own files); a relative path is taken from the working folder.
  static bool LoadXmlDirect(CSettingsGroup& _group, const char16_t* _path);
  // A document that is not read whole (or is of another kind than _roots names) adds nothing
  // to _group; _fault tells why.
  static bool ParseXml(CSettingsGroup& _group, const void* _data, std::size_t _size,
                       misc::XmlFault* _fault = nullptr, const char* const* _roots = nullptr);
};
static_assert(sizeof(CSettings) == sizeof(CSettingsGroup), "a settings root is deleted through its base");

}  // namespace vq::core
