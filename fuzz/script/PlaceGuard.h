// What keeps the script fuzzer inside its run's folder: a text it is about to hand the engine
// (a string, or the text of a string object some call returned and others cut and joined) is
// passed only when it names a place inside the folder, as the system would resolve it from the
// working folder (links followed, `..` walked, `\` a separator as for the engine's paths).
// Absolute paths into the folder pass; `~`, a drive and everything that resolves outside do
// not. A part between separators longer than a file name (NAME_MAX) names no place: the system
// refuses the path there, so such a text passes when what comes before that part, and the text
// with its `..` walked by hand as a path function would, lie inside the folder (the fuzzer's long
// hostile texts reach the engine). Code the run executes as Lua is kept in by StateGuard.h.
#pragma once
#include <optional>
#include <string>

#include "vq/lua/LuaApi.h"

namespace k47fuzz {

class CPlaceGuard {
 public:
  // _folder: the run's folder, which is also the working folder while calls are made.
  explicit CPlaceGuard(const std::string& _folder);

  bool Inside(const std::string& _text) const;
  // Whether the value at _index may be passed: anything but a text, or a text read and Inside.
  // _length, when given, gets the length of the text read (0 for anything else).
  bool Passes(lua_State* _lua, int _index, std::size_t* _length = nullptr) const;

 private:
  // Whether the path (a text cut at its first zero byte, `\` made `/`, without a part longer
  // than a file name) resolves inside the folder.
  bool Resolves(const std::string& _path) const;

  std::string m_Folder;
};

// Whether the value at _index is one a path may be made of: a Lua string, or an object whose
// class has a `c_str` method (the string classes).
bool IsText(lua_State* _lua, int _index);
// Its text, read by that method; nothing for other values or when it cannot be read. Call
// these inside a protected run with the state's host active.
std::optional<std::string> TextOf(lua_State* _lua, int _index);
// What TextOf runs protected: object.c_str() of its one argument (reading the method may raise
// as well as calling it).
int ReadText(lua_State* _lua);

}  // namespace k47fuzz
