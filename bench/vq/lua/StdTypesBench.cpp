// The standard types for scripts against what a script writes without them: std.string's
// find and append against Lua's string.find and .., a walk over a bound vector with a
// position against ipairs over a table, and std.sqrt against math.sqrt.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "vq/diag/Message.h"
#include "vq/lua/Lua.h"
#include "vq/lua/StdLuaBind.h"
#include "vq/lua/vexbind/IteratorAdapters.h"
#include "PairedChunks.h"

namespace {

using Numbers = std::vector<int>;

}  // namespace

// The engine's numbers are a global of the program.
VEXBIND_LIVES_WITH_PROCESS(Numbers);

namespace {

const int TEXT_LENGTH = 10000;
const int FIND_CALLS = 20000;
const int APPEND_CALLS = 10000;
const int VECTOR_LENGTH = 100000;
const int SQRT_CALLS = 1000000;

Numbers g_Numbers;
Numbers& EngineNumbers() { return g_Numbers; }

struct StdFixture {
  StdFixture() {
    vq::diag::message::Supress(true);
    for (int i = 0; i < VECTOR_LENGTH; ++i) g_Numbers.push_back(i);
    lua = std::make_unique<vq::lua::CLua>("", false);
    lua->BeginBinding();
    vexbind::std_bind::BindStd(lua.get());
    lua->Bind(vexbind::Namespace("eng")
                  .AddClass(vexbind::i::DeclareSTLContainer<Numbers>("NumbersT"))
                  .AddNamespace(vexbind::i::DeclareSTLIterators<Numbers>("NumbersT"))
                  .AddFunction(vexbind::Function("Numbers", &EngineNumbers)));
    lua->EndBinding();
    // The text ends in the needle, so both searches read all of it.
    const std::string setup = "text = string.rep('a', " + std::to_string(TEXT_LENGTH - 6) +
                              ") .. 'needle'; s = std.string(text)";
    if (!lua->Run(setup)) std::abort();
  }
  std::unique_ptr<vq::lua::CLua> lua;
};

StdFixture& Shared() {
  static StdFixture fixture;
  return fixture;
}

void RunPair(benchmark::State& _state, const std::string& _plain, const std::string& _bound, int _units) {
  k47bench::RunPairedChunks(_state, *Shared().lua, _plain, _bound, _units);
}

using k47bench::Loop;

void BM_FindInTenThousandCharacters(benchmark::State& _state) {
  RunPair(_state, Loop(FIND_CALLS, "local y = string.find(text, 'needle', 1, true)"),
          Loop(FIND_CALLS, "local y = s.find('needle', 0)"), FIND_CALLS);
}

void BM_AppendACharacter(benchmark::State& _state) {
  RunPair(_state, "local u = '' " + Loop(APPEND_CALLS, "u = u .. 'x'"),
          "local u = std.string() " + Loop(APPEND_CALLS, "u.append('x')"), APPEND_CALLS);
}

// Per element: one step and one read (the bound walk also one comparison with the end). The
// table lives only for this benchmark, which runs first: the append benchmark's text churn
// leaves the arena too fragmented for a table of this size beside it.
void BM_WalkAHundredThousandElements(benchmark::State& _state) {
  const std::string table = "t = {} for i = 0, " + std::to_string(VECTOR_LENGTH - 1) + " do t[#t + 1] = i end";
  if (!Shared().lua->Run(table)) {
    _state.SkipWithError("the table does not fit in the arena");
    return;
  }
  RunPair(_state, "local sum = 0 for _, x in ipairs(t) do sum = sum + x end",
          "local v = eng.Numbers(); local h, e = v.begin(), v._end(); local sum = 0 "
          "while not (h == e) do sum = sum + h.value; h.inc() end",
          VECTOR_LENGTH);
  Shared().lua->Run("t = nil; collectgarbage()");
}

void BM_Sqrt(benchmark::State& _state) {
  RunPair(_state, Loop(SQRT_CALLS, "local y = math.sqrt(i)"), Loop(SQRT_CALLS, "local y = std.sqrt(i)"), SQRT_CALLS);
}

BENCHMARK(BM_WalkAHundredThousandElements)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_Sqrt)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FindInTenThousandCharacters)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_AppendACharacter)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
