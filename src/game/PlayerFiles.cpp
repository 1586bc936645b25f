/*
 * Holds the helpers that the player-file classes share. Loading maps the file and parses it into a
 * settings group, and reports success only for a full parse. A file that exists but fails is
 * logged and renamed aside. Saving goes through the XML writer's own file save and then sets the
 * file's access. The other helpers read optional values, escape narrow attribute text, and check
 * guid text before it joins a file name.
 */
#include "game/PlayerFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/misc/Path.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlReader.h"
#include "vq/misc/XmlWriter.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/MemMap.h"
#include "vq/misc/sys/SafeSave.h"

namespace k47 {
namespace {

constexpr std::size_t kMaxGuidLength = 32;
constexpr const char kDamagedSuffix[] = ".damaged";

// A player file that exists but cannot be read is kept aside for the player (the last one
// of each name), so the next save does not replace the only copy of what it held.
void MoveAside(const std::string& _path) {
  const std::string aside = _path + kDamagedSuffix;
  // If the rename fails, the error text from errno is logged and the damaged file stays where it
  // was.
  if (std::rename(_path.c_str(), aside.c_str()) == 0) {
    VQ_LOG("core", vq::diag::LogError, "%s was moved aside as %s", _path, aside);
  } else {
    VQ_LOG("core", vq::diag::LogError, "%s cannot be moved aside: %s", _path, std::strerror(errno));
  }
}

}  // namespace

const vq::core::CSettingsGroup& GetGameConstants() {
  if (!vq::core::g_Application) return vq::core::CSettingsGroup::Empty();
  return vq::core::g_Application->GetSettings().GetChild("Constants");
}

bool PrepareSavesFolder(const std::u16string& _folder) {
  // An existing folder is accepted before any attempt to create it; the check takes UTF-8 text and
  // the creation takes UTF-16.
  if (vq::misc::sys::IsFolder(vq::misc::UnicodeToUtf8(_folder))) return true;
  if (vq::misc::sys::CreateFolder(_folder.c_str())) return true;
  vq::diag::CLog::Instance()->WriteW("app", vq::diag::LogError, u"Cannot create the saves folder (\"%ls\")", _folder);
  return false;
}

bool LoadPlayerFile(const std::u16string& _path, vq::core::CSettingsGroup& _group) {
  const std::string path = vq::misc::UnicodeToUtf8(_path);
  // A path whose conversion is empty is refused before any file call.
  if (path.empty()) return false;
  vq::misc::sys::RemoveStaleTemporaries(path);
  // A first start has no player files yet: nothing to report.
  if (!vq::misc::sys::IsFileExists(path)) return false;
  vq::u32 size = 0;
  const void* data = vq::misc::sys::MapFile(_path.c_str(), &size);
  // The fault starts with a generic message, so a file that could not be mapped, where ParseXml is
  // never called, still logs a reason.
  vq::misc::XmlFault fault{"the file is empty or cannot be read", 1, {}, nullptr};
  const bool whole = data && vq::core::CSettings::ParseXml(_group, data, size, &fault);
  // The mapping is released before either return.
  if (data) vq::misc::sys::UnmapFile(data);
  // Only a whole parse counts as success; any other outcome is logged and moved aside.
  if (whole) return true;
  VQ_LOG("core", vq::diag::LogError, "%s", vq::misc::DescribeXmlFault(path, fault));
  MoveAside(path);
  return false;
}

bool SavePlayerFile(const vq::misc::CXmlWriter& _writer, const std::u16string& _path) {
  if (!_writer.SaveToFile(_path.c_str())) return false;
  vq::misc::SetNamedFullAccess(_path.c_str(), false);
  return true;
}

void AttrEscaped(vq::misc::CXmlElement& _element, const char* _name, const std::string& _text) {
  _element.Attr(_name, vq::misc::AnsiToXmlText(_text).c_str());
}

bool IsElement(const vq::core::CSettingsGroup& _element, const char* _name) {
  // The comparison is exact and case-sensitive: "Profile" does not match "profile".
  return std::strcmp(_element.GetId().c_str(), _name) == 0;
}

void ReadPresentInt(const vq::core::CSettingsGroup& _group, const char* _name, int& _value) {
  if (_group.IsValue(_name)) _value = _group.GetInt(_name);
}

void ReadPresentFloat(const vq::core::CSettingsGroup& _group, const char* _name, float& _value) {
  if (_group.IsValue(_name)) _value = _group.GetFloat(_name);
}

bool IsGuidText(const std::string& _guid) {
  // An empty guid and one of 33 or more characters are refused first.
  if (_guid.empty() || _guid.size() > kMaxGuidLength) return false;
  for (const char c : _guid) {
    // Only lower-case a to f pass, so "3f9a" is accepted while "3F9A" and "../x" are refused; no
    // dot, slash or backslash can reach a file name.
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace k47
