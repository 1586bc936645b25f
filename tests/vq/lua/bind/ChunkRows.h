// Lifetime rows for the GUI's containers: each row is a chunk that keeps something of a
// container, makes the container let go of it (remove, clear, collect, a handler), then uses
// what it kept. It ends in a value or in an error of a call, never in freed memory (the
// sanitizer builds tell).
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "vq/lua/LuaTestFixture.h"

namespace k47test {

struct ChunkRow {
  const char* what;
  const char* chunk;  // a function body; what it returns is compared
  // The result as tostring gives it; or "error: " and a part of the first report of a call
  // (the layer reports a refused call and the chunk goes on: " => " and the result follow the
  // report), or of the Lua error that stopped the chunk.
  const char* expected;
};

inline std::string ChunkOutcome(CRecordingLua& _lua, const std::string& _chunk) {
  _lua.m_Errors.clear();
  std::string outcome;
  if (_lua.Run("__row = tostring(((function() " + _chunk + "\nend)()))")) {
    lua_State* state = _lua.GetState();
    lua_getglobal(state, "__row");
    const std::string result = lua_isstring(state, -1) ? lua_tostring(state, -1) : "<no result>";
    lua_pop(state, 1);
    outcome = _lua.m_Errors.empty() ? result : "error: " + _lua.m_Errors.front() + " => " + result;
  } else {
    outcome = "error: " + (_lua.m_Errors.empty() ? std::string("<no report>") : _lua.m_Errors.back());
  }
  _lua.m_Errors.clear();
  _lua.Run("__row = nil collectgarbage()");
  return outcome;
}

// Runs _prelude (when given) before each row.
inline void ExpectChunkRows(CRecordingLua& _lua, std::initializer_list<ChunkRow> _rows, const char* _prelude = nullptr) {
  const std::string errorMark = "error: ";
  for (const ChunkRow& row : _rows) {
    if (_prelude) {
      EXPECT_TRUE(_lua.Run(_prelude)) << row.what;
    }
    const std::string outcome = ChunkOutcome(_lua, row.chunk);
    const std::string expected = row.expected;
    if (expected.rfind(errorMark, 0) == 0) {
      EXPECT_TRUE(outcome.rfind(errorMark, 0) == 0 && outcome.find(expected.substr(errorMark.size())) != std::string::npos)
          << row.what << ": " << outcome;
    } else {
      EXPECT_EQ(outcome, expected) << row.what;
    }
  }
}

}  // namespace k47test
