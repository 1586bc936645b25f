// vq.misc's engine utility classes for scripts: the file watcher, the string tables, the
// localised string, the name of the reference-counted base and the XML writer.
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "vq/lua/MiscLuaBindParts.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/ScriptPathChecks.h"
#include "vq/lua/ScriptTextChecks.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/lua/vexbind/impl/CustomLuaVariable.h"
#include "vq/lua/vexbind/impl/Policy.h"
#include "vq/misc/FileWatcher.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/Utf.h"
#include "vq/misc/XmlWriter.h"

namespace vq::misc {
namespace {
// The changed paths reach scripts as a Lua table (1..n) of std.wstring objects: no script
// class exists for the engine's list type.
struct ChangedFiles {
  std::vector<std::u16string> paths;
};
}  // namespace
}  // namespace vq::misc

namespace vexbind::i {

template <>
struct ResultPusher<vq::misc::ChangedFiles, void> {
  static int Push(lua_State* _state, CHost* _host, const vq::misc::ChangedFiles& _files) {
    lua_createtable(_state, int(_files.paths.size()), 0);
    int at = 0;
    for (const std::u16string& path : _files.paths) {
      if (PushByVal<std::u16string>(_state, _host, path, false) == 1) lua_rawseti(_state, -2, ++at);
    }
    return 1;
  }
};

}  // namespace vexbind::i

namespace vq::misc {

namespace {

ChangedFiles GetChangedFiles(const CFileWatcher& _watcher) { return {_watcher.GetChangedFiles()}; }

std::u16string FormatNarrowByStringsID(const CStringTable& _table, const std::string& _text) {
  return _table.FormatByStringsID(_text.c_str());
}

CXmlWriter MakeXmlWriter() { return CXmlWriter(true, false); }

void SaveXmlToFile(const CXmlWriter& _writer, const std::u16string& _path) {
  lua::RequireWritableFile(Utf16ToUtf8(_path));
  _writer.SaveToFile(_path.c_str());
}

// Never more than the text itself is copied, whatever length the script gives.
void WriteNarrow(CXmlWriter& _writer, const char* _text, int _length) {
  lua::RequireText(_text, "the text");
  const std::size_t size = std::strlen(_text);
  const int length = _length < 0 || std::size_t(_length) > size ? int(size) : _length;
  _writer.Write(_text, length);
}

void WriteWide(CXmlWriter& _writer, const char16_t* _text) { _writer.Write(lua::RequireText(_text, "the text")); }

CXmlElement MakeTopElement(CXmlWriter& _writer, const char* _name) {
  return CXmlElement(_writer, lua::RequireText(_name, "the element name"));
}

CXmlElement MakeChildElement(CXmlElement& _parent, const char* _name) {
  return CXmlElement(_parent, lua::RequireText(_name, "the element name"));
}

void WriteAttribute(CXmlElement& _element, const char* _name, const char* _value) {
  _element.Attr(lua::RequireText(_name, "the attribute name"), lua::RequireText(_value, "the attribute value"));
}

// An element writes into its writer (through its parent) until it is collected: its script
// object keeps the script object it was made from alive. A value that is no script object
// (a boolean would make a temporary writer) is refused: nothing could keep it alive.
class KeepsFirstArgumentAlive : public vexbind::i::GenericMethodPolicy {
 public:
  KeepsFirstArgumentAlive() { m_Policies.push_back(this); }
  void BeforeCall(vexbind::CHost*, lua_State* _state, vexbind::i::CustomLuaVariable*, bool, int _first) override {
    if (!vexbind::i::ToBlock(_state, _first)) throw std::invalid_argument("the writer or parent must be an object");
  }
  int AfterCall(vexbind::CHost*, lua_State* _state, vexbind::i::CustomLuaVariable*, bool, int _results) override {
    vexbind::i::CustomLuaVariable* made = _results == 1 ? vexbind::i::ToBlock(_state, -1) : nullptr;
    if (!made) return _results;
    vexbind::i::PushObjectTable(_state, -1, made);
    lua_pushlightuserdata(_state, &s_Key);
    lua_pushvalue(_state, 1);
    lua_rawset(_state, -3);
    lua_pop(_state, 1);
    return _results;
  }

 private:
  static char s_Key;
};
char KeepsFirstArgumentAlive::s_Key = 0;

}  // namespace

void DeclareMiscEngineClasses(vexbind::Namespace& _misc) {
  _misc.AddClass(vexbind::Class<CFileWatcher>("CFileWatcher")
                     .Constructor<bool, unsigned>()
                     .Method("WatchFile", &CFileWatcher::WatchFile)
                     .Method("ClearWatches", &CFileWatcher::ClearWatches)
                     .Method("IsFilesChanged", &CFileWatcher::IsFilesChanged)
                     .Method("GetChangedFiles", &GetChangedFiles)
                     .Method("ResetChanges", &CFileWatcher::ResetChanges))
      .AddClass(vexbind::Class<CStringTable>("CStringTable")
                    .Constructor<>()
                    .Method("GetString", &CStringTable::GetString)
                    .Method("FormatByStringsID",
                            vexbind::Overload<std::u16string(const std::u16string&) const>(&CStringTable::FormatByStringsID))
                    .Method("FormatByStringsID", &FormatNarrowByStringsID)
                    .Method("FormatByStringsID",
                            vexbind::Overload<std::u16string(const char*) const>(&CStringTable::FormatByStringsID)))
      .AddNamespace(vexbind::Namespace("g_StringTable").AddFunction(vexbind::Function("Instance", &g_StringTable::Instance)))
      .AddClass(vexbind::Class<CLocalString>("CLocalString")
                    .Constructor<>()
                    .Constructor<const std::u16string&>()
                    .ExplicitConstructor<const CLocalString&>()
                    .Method("c_str", &CLocalString::c_str))
      .AddClass(vexbind::Class<CRefCountedObj>("CRefCountedObj"))
      .AddClass(vexbind::Class<CXmlWriter>("CXmlWriter")
                    .FactoryConstructor(&MakeXmlWriter)
                    .Constructor<bool>()
                    .Constructor<bool, bool>()
                    .Method("SaveToFile", &SaveXmlToFile)
                    .Method("Write", &WriteNarrow)
                    .Method("Write", &WriteWide))
      .AddClass(vexbind::Class<CXmlElement>("CXmlElement")
                    .FactoryConstructor(&MakeChildElement, vexbind::CHost::New<KeepsFirstArgumentAlive>())
                    .FactoryConstructor(&MakeTopElement, vexbind::CHost::New<KeepsFirstArgumentAlive>())
                    .Method("Flush", &CXmlElement::Flush)
                    .Method("Attr", &WriteAttribute));
}

}  // namespace vq::misc
