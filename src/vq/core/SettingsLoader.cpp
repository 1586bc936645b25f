// Reading XML files into settings trees.
#include <strings.h>

#include <array>
#include <string>
#include <vector>

#include "vq/core/Settings.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/Path.h"
#include "vq/misc/Utf.h"
#include "vq/misc/XmlReader.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/MemMap.h"

namespace vq::core {
namespace {

// The loader's own record per depth: the group made for the element (none for a
// named_object) and, for a named_object, its "name". The name is copied, because a value
// with references lives in the reader's scratch buffer only until the next one.
struct LoaderState {
  CSettingsGroup* root = nullptr;
  // The document's top-level elements, given to the root only when the whole document was
  // read: a damaged file adds nothing.
  std::vector<SettingsGroupPtrT> topLevel;
  std::array<CSettingsGroup*, misc::kXmlMaxDepth> groups{};
  std::array<std::string, misc::kXmlMaxDepth> objectNames;
  std::array<bool, misc::kXmlMaxDepth> isNamedObject{};
  // Groups with nowhere to go (inside a named_object nested in another) live until the end.
  std::vector<SettingsGroupPtrT> detached;
  // The attributes of the start tag being read, added to its group in one go.
  CSettingsGroup* pendingGroup = nullptr;
  std::vector<CSettingsGroup::Attribute> pending;

  void AddPending() {
    if (pendingGroup && !pending.empty()) pendingGroup->AddValues(pending);
    pending.clear();
    pendingGroup = nullptr;
  }
};

bool Is(const misc::XmlElementInfo& _e, const char* _name) {
  const std::size_t n = std::strlen(_name);
  return _e.nameLength == n && ::strncasecmp(_e.name, _name, n) == 0;
}

void OnElement(void* _user, misc::XmlElementInfo* _stack, int _depth) {
  LoaderState& s = *static_cast<LoaderState*>(_user);
  s.AddPending();
  s.groups[_depth] = nullptr;
  s.objectNames[_depth].clear();
  s.isNamedObject[_depth] = Is(_stack[_depth], "named_object");
  if (s.isNamedObject[_depth]) {
    VQ_ASSERT_TEXT(_depth > 0, "_current_node != 0");
    return;
  }
  SettingsGroupPtrT group(new CSettingsGroup(std::string(_stack[_depth].name, _stack[_depth].nameLength)));
  s.groups[_depth] = group.get();
  if (_depth == 0) {
    s.topLevel.push_back(group);
  } else if (s.groups[_depth - 1]) {
    s.groups[_depth - 1]->AddChild(group);
  } else if (s.isNamedObject[_depth - 1]) {
    CSettingsGroup* enclosing = _depth >= 2 ? s.groups[_depth - 2] : s.root;
    if (enclosing) {
      enclosing->AddChild(group, s.objectNames[_depth - 1]);
    } else {
      s.detached.push_back(group);
    }
  } else {
    s.detached.push_back(group);
  }
}

void OnAttribute(void* _user, misc::XmlElementInfo*, int _depth, misc::XmlSlice _name, misc::XmlSlice _value, bool) {
  LoaderState& s = *static_cast<LoaderState*>(_user);
  if (s.isNamedObject[_depth]) {
    if (_name.size == 4 && ::strncasecmp(_name.data, "name", 4) == 0) s.objectNames[_depth].assign(_value.data, _value.size);
    return;
  }
  if (CSettingsGroup* group = s.groups[_depth]) {
    s.pendingGroup = group;
    s.pending.emplace_back(CSettingsKey(std::string(_name.data, _name.size)).Get(),
                           CSettingsRefCountedConstString(_value.data, _value.size));
  }
}

void OnAttributesEnd(void* _user, misc::XmlElementInfo*, int) { static_cast<LoaderState*>(_user)->AddPending(); }

}  // namespace

bool CSettings::ParseXml(CSettingsGroup& _group, const void* _data, std::size_t _size, misc::XmlFault* _fault,
                         const char* const* _roots) {
  VQ_ASSERT(_data);
  LoaderState state;
  state.root = &_group;
  const bool parsed =
      misc::ParseXml(_data, _size, &state, OnElement, OnAttribute, OnAttributesEnd, nullptr, nullptr, _fault, _roots) == 1;
  if (!parsed) return false;
  for (const SettingsGroupPtrT& group : state.topLevel) _group.AddChild(group);
  return true;
}

bool CSettings::LoadXml(CSettingsGroup& _group, const char* _path, const char* const* _roots) {
  return LoadXml(_group, _path, misc::g_GamePack::Instance(), _roots);
}

bool CSettings::LoadXml(CSettingsGroup& _group, const char* _path, misc::CGamePack& _pack, const char* const* _roots) {
  const char* path = _path ? _path : "";
  VQ_LOG("core", diag::LogTrace, "CSettings::LoadXml loading %s", path);
  u32 size = 0;
  const void* data = _pack.GetFile(path, &size);
  misc::XmlFault fault;
  const bool ok = data && ParseXml(_group, data, size, &fault, _roots);
  if (data) _pack.Release(data);
  if (!ok) VQ_LOG("core", diag::LogError, "CSettings::LoadXml failed on file %s", path);
  if (fault.reason) VQ_LOG("core", diag::LogError, "%s", misc::DescribeXmlFault(path, fault));
  return ok;
}

bool CSettings::LoadXmlDirect(CSettingsGroup& _group, const char16_t* _path) {
  const std::u16string given = _path ? _path : u"";
  std::u16string path = given;
  if (misc::sys::IsPathRelative(given.c_str())) {
    std::u16string folder;
    if (misc::sys::GetCurrentFolder(folder)) path = misc::AppendPath(folder, given);
  }
  diag::CLog::Instance()->WriteW("core", diag::LogTrace, u"CSettings::LoadXml loading %ls", given);
  u32 size = 0;
  const void* data = given.empty() ? nullptr : misc::sys::MapFile(path.c_str(), &size);
  misc::XmlFault fault;
  const bool ok = data && ParseXml(_group, data, size, &fault);
  if (data) misc::sys::UnmapFile(data);
  if (!ok) diag::CLog::Instance()->WriteW("core", diag::LogError, u"CSettings::LoadXml failed on file %ls", given);
  if (fault.reason) VQ_LOG("core", diag::LogError, "%s", misc::DescribeXmlFault(misc::Utf16ToUtf8(given), fault));
  return ok;
}

}  // namespace vq::core
