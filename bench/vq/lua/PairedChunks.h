// Two Lua chunks that do the same work, one plainly or by hand and one through the bindings,
// timed in turn in one state.
#pragma once
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "vq/lua/Lua.h"
#include "vq/lua/LuaArena.h"

namespace k47bench {

// Runs the plain chunk and the bound chunk in turn in every iteration, so both see the same
// machine load; reports each one's processor time per unit of work, the ratio bound / plain,
// and the arena blocks the bound chunk took per unit.
inline void RunPairedChunks(benchmark::State& _state, vq::lua::CLua& _lua, const std::string& _plain,
                            const std::string& _bound, int _units) {
  const std::string chunks[] = {_plain, _bound};
  double seconds[2] = {0, 0};
  vexbind::u64 boundBlocks = 0;
  for (auto _ : _state) {
    for (int at = 0; at < 2; ++at) {
      const vexbind::u64 blocks = vexbind::LuaArena::Instance().GetAllocationCount();
      const std::clock_t start = std::clock();
      if (!_lua.Run(chunks[at])) _state.SkipWithError("the loop failed");
      seconds[at] += double(std::clock() - start) / CLOCKS_PER_SEC;
      if (at == 1) boundBlocks += vexbind::LuaArena::Instance().GetAllocationCount() - blocks;
    }
    // Through Lua, so that an arena too full to shrink Lua's buffers is a reported error.
    if (!_lua.Run("collectgarbage()")) _state.SkipWithError("the collection failed");
  }
  const double units = double(_state.iterations()) * _units;
  _state.counters["plain_ns"] = seconds[0] / units * 1e9;
  _state.counters["bound_ns"] = seconds[1] / units * 1e9;
  _state.counters["ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
  _state.counters["bound_blocks_per_unit"] = double(boundBlocks) / units;
}

inline std::string Loop(int _count, const std::string& _body) {
  return "for i = 1, " + std::to_string(_count) + " do " + _body + " end";
}

}  // namespace k47bench
