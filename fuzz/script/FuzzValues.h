// The values the script fuzzer passes: the fixed hostile ones (limits of the integer types,
// NaN and the infinities, empty, long, zero-byte, invalid UTF-8 and format-directive texts)
// beside the ids and paths of the working folder, and the tables, functions and coroutines
// a script could hand over. Each value is chosen first and pushed later, so the call log
// can name it before the call is made.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vq/lua/LuaApi.h"

namespace k47fuzz {

struct CArgument {
  enum Kind : std::uint8_t { Nil, Boolean, Number, String, Table, Function, Coroutine, Pooled, ReturnsPooled, ClassTable };
  Kind kind = Nil;
  double number = 0;  // Boolean (0 or 1), Number
  int index = 0;      // String: in the palette; Table, Function, Coroutine: which maker; pool slot
  std::string path;   // ClassTable: where a script finds it
};

// The makers of tables, functions and coroutines in kFuzzKit, by index.
enum class FunctionMaker : int { Empty, Raises, Echoes, Yields, Collects, Count };
constexpr int kTableMakers = 6;
constexpr int kCoroutineMakers = 3;

// A text value: its bytes and how the log writes it.
struct CText {
  std::string bytes;
  std::string shown;
};

// The fixed texts, then _found (ids and paths of the working folder that name places inside it).
std::vector<CText> MakePalette(const std::vector<std::string>& _found);
// The texts a game's scripts would pass, found in its working folder: the relative paths of
// its files and the attribute values of its XML files under "properties", sorted. Top-level
// folders named in _skip (the fuzzer's own, the user data) are left out.
std::vector<std::string> WorkingFolderTexts(const std::string& _folder, const std::vector<std::string>& _skip);
// Numbers by how likely a binding takes them: plain small ones, and the hostile ones.
const std::vector<double>& PlainNumbers();
const std::vector<double>& HostileNumbers();

// How the log writes a number ("0/0" for NaN, "1/0" for infinity) and a text (quoted with
// Lua's escapes).
std::string ShowNumber(double _value);
std::string ShowText(const std::string& _bytes);

// The Lua side of the values (tables, functions, coroutines, the callers of methods,
// members and operators), loaded once into each fuzzed state with MakeFinaliser as its argument.
extern const char* const kFuzzKit;
// The kit's way to run a function of its own as a finaliser: makes a userdata that nothing
// holds, with the function (argument 1) as its finaliser. The guard of the states refuses
// scripts what would do the same (StateGuard.h).
int MakeFinaliser(lua_State* _lua);

}  // namespace k47fuzz
