// Kept pieces of dotted names (see PathPieces.h).
#include "vq/lua/vexbind/impl/PathPieces.h"

#include <cstdint>
#include <cstring>

#include "vq/lua/vexbind/impl/CustomLuaVariable.h"

namespace vexbind::i {

// Multiplies the address and keeps the top six bits of the 64-bit product (shift by 58), so the
// slot is 0..63. Only the address is used, so one name held at two addresses gets two slots.
std::size_t PathPieces::SlotOf(const char* _path) {
  const auto address = reinterpret_cast<std::uintptr_t>(_path);
  return std::size_t((address * 0x9E3779B97F4A7C15ull) >> 58) % SLOTS;
}

const PathPieces::Slot* PathPieces::Find(const char* _path) const {
  const std::size_t home = SlotOf(_path);
  // Probes the home slot and the next PROBES-1, wrapping at SLOTS: home 62 looks at 62, 63, 0, 1.
  for (std::size_t probe = 0; probe < PROBES; ++probe) {
    const Slot& slot = m_Slots[(home + probe) % SLOTS];
    // The address finds the slot; the text decides, since a buffer may hold another name now.
    if (slot.source == _path && std::strcmp(slot.text.c_str(), _path) == 0) return &slot;
  }
  return nullptr;
}

PathPieces::Walk PathPieces::Push(lua_State* _state, const char* _path) const {
  const Slot* slot = Find(_path);
  if (!slot) return WALK_NOT_KEPT;
  // Every early return resets the stack to this top, so only WALK_FOUND leaves a value pushed.
  const int top = lua_gettop(_state);
  lua_pushvalue(_state, LUA_GLOBALSINDEX);
  for (int at = 0; at < slot->count; ++at) {
    const int type = lua_type(_state, -1);
    if (type != LUA_TTABLE) {
      const bool object = type == LUA_TUSERDATA && ToBlock(_state, -1);
      lua_settop(_state, top);
      return object ? WALK_NEEDS_METAMETHODS : WALK_NOT_FOUND;
    }
    // The piece's kept string, pushed from the registry, is the raw key into the table below it.
    lua_rawgeti(_state, LUA_REGISTRYINDEX, slot->refs[at]);
    lua_rawget(_state, -2);
    if (lua_type(_state, -1) == LUA_TNIL) {
      // A field that only an __index could supply.
      const bool indexed = lua_getmetatable(_state, -2) != 0;
      lua_settop(_state, top);
      return indexed ? WALK_NEEDS_METAMETHODS : WALK_NOT_FOUND;
    }
    // Drops the table just read, so one value stays on the stack after each step.
    lua_remove(_state, -2);
  }
  return WALK_FOUND;
}

void PathPieces::Release(lua_State* _state, Slot& _slot) {
  for (int at = 0; at < _slot.count; ++at) luaL_unref(_state, LUA_REGISTRYINDEX, _slot.refs[at]);
  _slot = Slot();
}

void PathPieces::Keep(lua_State* _state, const char* _path) {
  if (!_path || Find(_path)) return;
  int count = 1;
  // Pieces are the dots plus one: "a.b.c" gives 3.
  for (const char* dot = std::strchr(_path, '.'); dot; dot = std::strchr(dot + 1, '.')) ++count;
  if (count > MAX_PIECES) return;
  const std::size_t home = SlotOf(_path);
  // If every probed slot is taken, the home slot is reused; Release frees its old references
  // first.
  Slot* chosen = &m_Slots[home];
  for (std::size_t probe = 0; probe < PROBES; ++probe) {
    Slot& candidate = m_Slots[(home + probe) % SLOTS];
    if (!candidate.source) {
      chosen = &candidate;
      break;
    }
  }
  Slot& slot = *chosen;
  Release(_state, slot);
  slot.text = _path;
  const char* rest = _path;
  for (int at = 0; at < count; ++at) {
    const char* dot = std::strchr(rest, '.');
    const std::size_t length = dot ? std::size_t(dot - rest) : std::strlen(rest);
    lua_pushlstring(_state, rest, length);
    slot.refs[at] = luaL_ref(_state, LUA_REGISTRYINDEX);
    // Counted as each reference is made, so a raise on the way leaves nothing unreleased.
    slot.count = at + 1;
    rest = dot ? dot + 1 : rest;
  }
  // Set last: a slot whose making raised keeps a null source, so Find never matches it and Keep
  // sees it as free.
  slot.source = _path;
}

}  // namespace vexbind::i
