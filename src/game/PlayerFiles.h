// What every player file (options, profiles, records, achievement progress) shares: read
// straight from disk and taken only when whole, written through the safe save and kept to
// the user, values escaped on the way out, and guids checked before they name a file.
#pragma once
#include <string>

namespace vq::core {
class CSettingsGroup;
}
namespace vq::misc {
class CXmlElement;
class CXmlWriter;
}  // namespace vq::misc

namespace k47 {

// The game's constants ("Constants" of properties/constants.xml in the application's
// settings tree); the empty group while there is no application.
const vq::core::CSettingsGroup& GetGameConstants();

// Stores nothing; makes sure the folder exists, creating it with its missing parents (0700).
// A folder that cannot be made is logged at level 3 and gives false.
bool PrepareSavesFolder(const std::u16string& _folder);

// Parses the file into _group (its root element becomes a child). Temporary files that a
// killed save of this file left behind are removed first. A missing file gives false and no
// log line (a first start has none). A file that exists but is not read whole (empty, not
// XML, cut short by a torn write of an older program) leaves _group untouched, is logged
// with the place of the damage, is moved aside as "<file>.damaged" (replacing an older one)
// and gives false: a half-read player file would pass for a whole one, and the next save
// would replace the only copy of what it held.
bool LoadPlayerFile(const std::u16string& _path, vq::core::CSettingsGroup& _group);

// Replaces the file through the safe save and leaves it readable by the user only. On
// failure the writer has logged it at level 3 and the old file is as it was.
bool SavePlayerFile(const vq::misc::CXmlWriter& _writer, const std::u16string& _path);

// A narrow attribute XML-escaped: the writer's narrow Attr writes text as given, and script-
// set texts may hold quotes or markup.
void AttrEscaped(vq::misc::CXmlElement& _element, const char* _name, const std::string& _text);

// Whether the parsed element has that name.
bool IsElement(const vq::core::CSettingsGroup& _element, const char* _name);

// A value that is present is read with the settings tree's conversion (text that is not a
// number gives 0 and a warning); an absent one leaves _value as it was.
void ReadPresentInt(const vq::core::CSettingsGroup& _group, const char* _name, int& _value);
void ReadPresentFloat(const vq::core::CSettingsGroup& _group, const char* _name, float& _value);

// The form CreateGUIDString gives: 1 to 32 lower-case hexadecimal digits. Only such a guid
// may become part of a file name, so no player file can name a path outside its folder.
bool IsGuidText(const std::string& _guid);

}  // namespace k47
