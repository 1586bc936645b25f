// The pieces of the dotted names that the engine calls scripts by, kept as Lua strings in
// the state's registry: a repeated call walks its path with raw reads of strings already
// made, instead of making (hashing and finding) each piece's string again at every call.
// The path is still walked at every call: only the names of its steps are kept.
#pragma once
#include <array>
#include <cstddef>
#include <string>

#include "vq/lua/LuaApi.h"

namespace vexbind::i {

class PathPieces {
 public:
  static constexpr std::size_t SLOTS = 64;
  // A path sits in one of this many slots from its home slot.
  static constexpr std::size_t PROBES = 4;
  // Longer paths are always walked by name.
  static constexpr int MAX_PIECES = 4;

  // How a walk over kept pieces ended.
  enum Walk { WALK_FOUND, WALK_NOT_FOUND, WALK_NEEDS_METAMETHODS, WALK_NOT_KEPT };

  // Walks _path from the global table through its kept pieces. Raw reads only: it never
  // allocates nor runs script code, so it cannot raise. WALK_FOUND pushes the value;
  // otherwise nothing is pushed. A read that a metamethod could answer (a missing field of
  // a table with a metatable, a step through a script object) is left to the caller.
  Walk Push(lua_State* _state, const char* _path) const;
  // Keeps _path's pieces (allocates: call inside a protected run). Without a free slot
  // among its probes, the path replaces the one kept in its home slot.
  void Keep(lua_State* _state, const char* _path);

 private:
  struct Slot {
    const char* source = nullptr;
    std::string text;
    // Registry references of the pieces' strings.
    int refs[MAX_PIECES] = {};
    int count = 0;
  };
  static std::size_t SlotOf(const char* _path);
  const Slot* Find(const char* _path) const;
  static void Release(lua_State* _state, Slot& _slot);

  std::array<Slot, SLOTS> m_Slots;
};

}  // namespace vexbind::i
