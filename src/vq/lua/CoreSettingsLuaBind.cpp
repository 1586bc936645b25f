// Settings trees for scripts: groups, the shared holder through which a group becomes a
// child, and tree roots that load files. Names cross as 88-character engine strings.
//
// A holder may only take a group that nothing else owns: the script's own group (whose
// userdata gives it up) or one a holder already shares, which the new holder then shares
// too. Anything else (the application's tree, for one) is refused, since two owners would
// delete it twice.
#include <boost/weak_ptr.hpp>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "vq/core/Settings.h"
#include "vq/lua/CoreLuaBindDeclarations.h"
#include "vq/lua/MemberAdapters.h"
#include "vq/lua/ScriptTextChecks.h"
#include "vq/lua/vexbind/Declarations.h"

namespace vq::lua::core_bind {

namespace {

using vexbind::Overload;
using vq::core::CSettings;
using vq::core::CSettingsGroup;
using vq::core::CSettingsKey;
using vq::core::SettingsGroupPtrT;
using Name = vq::String<char, 88>;

// ---- Holders ----------------------------------------------------------------------------

// The groups that holders made for scripts own, so that a second holder of one shares it.
// Keyed by address: a settings root adds nothing to its base, so both have one address.
using SharedGroups = std::unordered_map<const void*, boost::weak_ptr<CSettingsGroup>>;
SharedGroups& Shared() {
  static auto* s_Shared = new SharedGroups();  // holders may end during the process's exit
  return *s_Shared;
}

SettingsGroupPtrT SharedHolder(const void* _group) {
  const auto found = Shared().find(_group);
  return found != Shared().end() ? found->second.lock() : SettingsGroupPtrT();
}

SettingsGroupPtrT MakeHolder(CSettingsGroup* _group) {
  if (!_group) return SettingsGroupPtrT();
  if (SettingsGroupPtrT shared = SharedHolder(_group)) return shared;
  SettingsGroupPtrT holder(_group, [](CSettingsGroup* _owned) {
    Shared().erase(_owned);
    delete _owned;
  });
  Shared()[_group] = holder;
  return holder;
}

// The holder's adoption, refused for a group the script does not own.
class CAdoptGroupPolicy : public vexbind::i::AdoptPolicy {
 public:
  CAdoptGroupPolicy() : AdoptPolicy(1, typeid(CSettingsGroup)) {}
  void BeforeCall(vexbind::CHost* _host, lua_State* _state, vexbind::i::CustomLuaVariable* _object, bool _const,
                  int _first) override {
    const vexbind::i::CustomLuaVariable* block = vexbind::i::ToBlock(_state, _first);
    if (block && !block->IsOwned() && !SharedHolder(block->GetObject())) {
      throw std::invalid_argument("the group belongs to another owner");
    }
    AdoptPolicy::BeforeCall(_host, _state, _object, _const, _first);
  }
};

CSettingsGroup* HeldGroup(const SettingsGroupPtrT& _holder) { return _holder.get(); }

// ---- Groups -----------------------------------------------------------------------------

bool Contains(const CSettingsGroup& _root, const CSettingsGroup& _group) {
  if (&_root == &_group) return true;
  for (const SettingsGroupPtrT& child : _root.GetChildren())
    if (Contains(*child, _group)) return true;
  return false;
}

// Groups that a refused child held alone: deleting one would delete the group it was to be
// added to, which the script still holds (parent.AddChild(parent, ...)).
std::vector<SettingsGroupPtrT>& KeptRefusals() {
  static auto* s_Kept = new std::vector<SettingsGroupPtrT>();
  return *s_Kept;
}

// A tree never holds itself: searches and copies would not end.
void AddChild(CSettingsGroup& _group, const SettingsGroupPtrT& _child, const Name& _id) {
  if (_child && Contains(*_child, _group)) {
    if (_child.use_count() == 1) KeptRefusals().push_back(_child);
    throw std::invalid_argument("a group cannot become a child of itself or of a group below it");
  }
  _group.AddChild(_child, CSettingsKey(_id));
}

CSettingsGroup MakeGroup(const Name& _id) { return CSettingsGroup(CSettingsKey(_id)); }

const Name IdOf(const CSettingsGroup& _group) { return Name(_group.GetId().c_str()); }
const Name AttributeKey(const CSettingsGroup& _group, u32 _index) { return Name(_group.GetAttribute(_index)); }

u32 EnumChildren(const CSettingsGroup& _group, const Name& _id) { return _group.EnumChildren(_id); }

const CSettingsGroup& GetChild(const CSettingsGroup& _group, const Name& _id, bool _recursive) {
  return _group.GetChild(_id, _recursive);
}
const CSettingsGroup* GetChildRef(const CSettingsGroup& _group, const Name& _id, bool _recursive) {
  return _group.GetChildRef(_id, _recursive);
}
const CSettingsGroup& GetChildByAttribute(const CSettingsGroup& _group, const Name& _id, const Name& _attribute,
                                          const std::string& _value, bool _recursive) {
  return _group.GetChildByAttribute(_id, _attribute, _value, _recursive);
}
const CSettingsGroup* GetChildByAttributeRef(const CSettingsGroup& _group, const Name& _id, const Name& _attribute,
                                             const std::string& _value, bool _recursive) {
  return _group.GetChildByAttributeRef(_id, _attribute, _value, _recursive);
}
const CSettingsGroup& GetNamedChild(const CSettingsGroup& _group, const Name& _name, bool _recursive) {
  return _group.GetNamedChild(_name, _recursive);
}
const CSettingsGroup* GetNamedChildRef(const CSettingsGroup& _group, const Name& _name, bool _recursive) {
  return _group.GetNamedChildRef(_name, _recursive);
}

void AddValue(CSettingsGroup& _group, const Name& _key, const std::string& _value) { _group.AddValue(_key, _value); }
// nil reads as the empty text; a key longer than a name holds is refused.
void AddTextValue(CSettingsGroup& _group, const char* _key, const char* _value) {
  const char* key = _key ? _key : "";
  RequireFits(std::char_traits<char>::length(key), Name::Capacity);
  AddValue(_group, Name(key), _value ? _value : "");
}
bool IsValue(const CSettingsGroup& _group, const Name& _key) { return _group.IsValue(_key); }
// The text lives in the settings' text pool, which frees it once no group uses it: replacing
// the group's values would leave a view of it dangling, so scripts get a copy.
const std::string& GetValue(const CSettingsGroup& _group, const Name& _key) { return _group.GetValue(_key); }

vexbind::Class<CSettingsGroup> DeclareGroup() {
  return vexbind::Class<CSettingsGroup>("CSettingsGroup")
      .FactoryConstructor(&MakeGroup)
      .Method("GetId", &IdOf)
      .Method("AddChild", &AddChild)
      .Method("RemoveChild", &CSettingsGroup::RemoveChild)
      .Method("EnumChildren", &EnumChildren)
      .Method("GetFirstChild", &CSettingsGroup::GetFirstChild)
      .Method("GetFirstChildRef", &MemberCall<&CSettingsGroup::GetFirstChildRef>::ReadOnly)
      .Method("GetChild", &GetChild)
      .Method("GetChildRef", &GetChildRef)
      .Method("GetChildByAttribute", &GetChildByAttribute)
      .Method("GetChildByAttributeRef", &GetChildByAttributeRef)
      .Method("GetNamedChild", &GetNamedChild)
      .Method("GetNamedChildRef", &GetNamedChildRef)
      .Method("GetNextSibling", &CSettingsGroup::GetNextSibling)
      .Method("GetNextSiblingRef", &MemberCall<&CSettingsGroup::GetNextSiblingRef>::ReadOnly)
      .Method("AddValue", &AddValue)
      .Method("AddValue", &AddTextValue)
      .Method("IsValue", &IsValue)
      .Method("GetValue", vexbind::CopyResult(&GetValue))
      .Method("EnumAttributes", &CSettingsGroup::EnumAttributes)
      .Method("GetAttribute", &AttributeKey)
      .Method("CopyTo", &CSettingsGroup::CopyTo);
}

vexbind::Class<SettingsGroupPtrT> DeclareHolder() {
  return vexbind::Class<SettingsGroupPtrT>("SettingsGroupPtrT")
      .FactoryConstructor(&MakeHolder, vexbind::CHost::New<CAdoptGroupPolicy>())
      .Method("get", &HeldGroup);
}

vexbind::Class<CSettings> DeclareSettingsRoot() {
  return vexbind::Class<CSettings>("CSettings")
      .Base<CSettingsGroup>()
      .Constructor<>()
      .Method("LoadXml", Overload<bool(const std::string&)>(&CSettings::LoadXml))
      .Method("LoadXmlDirect", Overload<bool(const std::u16string&)>(&CSettings::LoadXmlDirect));
}

}  // namespace

void DeclareSettings(vexbind::Namespace& _core) {
  _core.AddClass(DeclareGroup()).AddClass(DeclareHolder()).AddClass(DeclareSettingsRoot());
}

}  // namespace vq::lua::core_bind
