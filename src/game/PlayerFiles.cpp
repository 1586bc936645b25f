#include "game/PlayerFiles.h"

#include <cctype>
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

namespace k47 {
namespace {

constexpr std::size_t kMaxGuidLength = 32;

struct RootWatch {
  bool closed = false;
};

void OnElementEnd(void* _user, vq::misc::XmlElementInfo*, int _depth) {
  if (_depth == 0) static_cast<RootWatch*>(_user)->closed = true;
}

// The reader takes a document cut short as far as it goes; a player file is whole only when
// its root element was closed and nothing but white space follows the last tag.
bool IsWholeDocument(const void* _data, std::size_t _size) {
  const char* text = static_cast<const char*>(_data);
  std::size_t end = _size;
  while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (end == 0 || text[end - 1] != '>') return false;
  RootWatch watch;
  return vq::misc::ParseXml(_data, _size, &watch, nullptr, nullptr, nullptr, OnElementEnd, nullptr) == 1 &&
         watch.closed;
}

}  // namespace

const vq::core::CSettingsGroup& GetGameConstants() {
  if (!vq::core::g_Application) return vq::core::CSettingsGroup::Empty();
  return vq::core::g_Application->GetSettings().GetChild("Constants");
}

bool PrepareSavesFolder(const std::u16string& _folder) {
  if (vq::misc::sys::IsFolder(vq::misc::UnicodeToUtf8(_folder))) return true;
  if (vq::misc::sys::CreateFolder(_folder.c_str())) return true;
  vq::diag::CLog::Instance()->WriteW("app", vq::diag::LogError, u"Cannot create the saves folder (\"%ls\")", _folder);
  return false;
}

bool LoadPlayerFile(const std::u16string& _path, vq::core::CSettingsGroup& _group) {
  vq::u32 size = 0;
  const void* data = _path.empty() ? nullptr : vq::misc::sys::MapFile(_path.c_str(), &size);
  if (!data) {
    vq::diag::CLog::Instance()->WriteW("core", vq::diag::LogError, u"CSettings::LoadXml failed on file %ls", _path);
    return false;
  }
  const bool whole = IsWholeDocument(data, size);
  if (whole) vq::core::CSettings::ParseXml(_group, data, size);
  vq::misc::sys::UnmapFile(data);
  if (!whole) {
    vq::diag::CLog::Instance()->WriteW("core", vq::diag::LogError,
                                        u"CSettings::LoadXml failed on file %ls: not a whole XML document", _path);
  }
  return whole;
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
  return std::strcmp(_element.GetId().c_str(), _name) == 0;
}

void ReadPresentInt(const vq::core::CSettingsGroup& _group, const char* _name, int& _value) {
  if (_group.IsValue(_name)) _value = _group.GetInt(_name);
}

void ReadPresentFloat(const vq::core::CSettingsGroup& _group, const char* _name, float& _value) {
  if (_group.IsValue(_name)) _value = _group.GetFloat(_name);
}

bool IsGuidText(const std::string& _guid) {
  if (_guid.empty() || _guid.size() > kMaxGuidLength) return false;
  for (const char c : _guid) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

}  // namespace k47
