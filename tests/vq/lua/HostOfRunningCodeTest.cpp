// Script code that the engine makes run in one state while another state's script is the
// running call (the state's finalisers as it closes or compiles, a metamethod on a path the
// engine looks up, a debug hook as the engine enters it) finds the host of its own state, at
// any depth of the host stack: its values get that host's metatables, its reports go there,
// and the running state's class records stay its own. Where the stack has room, that host is
// also the stack's top.
#include <memory>
#include <string>
#include <vector>

#include "LuaTestFixture.h"
#include "TestClasses.h"
#include "support/TestSupport.h"
#include "vq/diag/Message.h"
#include "vq/lua/ProtectedBinding.h"

namespace k47test {
namespace {

// What the probe noted, with the host on top of the stack at that moment.
struct Noted {
  std::string text;
  vexbind::CHost* top;
};
std::vector<Noted>& Notes() {
  static auto* notes = new std::vector<Noted>();
  return *notes;
}
void Note(const char* _text) { Notes().push_back({_text ? _text : "", vexbind::CHost::GetCurrent()}); }

void BindVec(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.Bind(vexbind::Namespace("k")
                 .AddClass(vexbind::Class<Vec>("Vec")
                               .Constructor<float, float>()
                               .Member("x", &Vec::x)
                               .NativeOperator<vexbind::OpAdd>())
                 .AddFunction(vexbind::Function("Note", &Note)));
  _host.EndBinding();
}
void BindVecInto(vq::lua::CLua& _lua) { BindVec(_lua); }

// What the other state's code does wherever it runs: makes a vector through a result, which
// finds its class through the active host, and notes whether it works; then makes a call that
// no constructor takes, which the active host reports.
const char* const PROBE =
    "function Probe(where) "
    "  local v = k.Vec(1, 2) + k.Vec(0, 0) "
    "  k.Note(where .. ((getmetatable(v) and v.x == 1) and ' made a vector' or ' made a broken vector')) "
    "  k.Vec(where) "
    "end "
    "function Finalised(where) "
    "  local p = newproxy(true) getmetatable(p).__gc = function() Probe(where) end return p "
    "end "
    // Garbage that waits for the collector: once it runs again, a step is a whole cycle.
    "function Prime(where) "
    "  collectgarbage() collectgarbage('stop') collectgarbage('setstepmul', 1000000) "
    "  Finalised(where) "
    "end";

void Close(std::unique_ptr<CRecordingLua>& _other) { _other.reset(); }
void LookUp(std::unique_ptr<CRecordingLua>& _other) { _other->IsLuaObjectExists("probe.value"); }
// The collector runs again: the chunk's compilation is the first to allocate.
void RunChunk(std::unique_ptr<CRecordingLua>& _other) {
  lua_gc(_other->GetState(), LUA_GCRESTART, 0);
  _other->Run("ran = true");
}
void BindInto(std::unique_ptr<CRecordingLua>& _other) { vq::lua::BindProtected(*_other, "k", &BindVecInto); }

const char* const METAMETHOD = "probe = setmetatable({}, {__index = function() Probe('looked up') return {} end})";
const char* const COROUTINE_METAMETHOD =
    "probe = setmetatable({}, {__index = function() "
    "  coroutine.wrap(function() Probe('looked up in a coroutine') end)() return {} "
    "end})";
const char* const HOOK = "debug.sethook(function() debug.sethook() Probe('hooked') end, 'c')";

struct EntryRow {
  const char* name;
  // Entries of the running state's host on the stack around the engine's entry.
  int depth;
  // Run in the other state first.
  const char* prepare;
  void (*enter)(std::unique_ptr<CRecordingLua>& _other);
  const char* note;
  // Whether the other state's host was the stack's top when the probe ran; false where the
  // stack was full and the code ran without an entry of its own.
  bool onTop;
};

const EntryRow kEntryRows[] = {
    {"closing", 1, "keep = Finalised('closed')", &Close, "closed made a vector", true},
    // A host destroyed with the stack full closes there: its finalisers run without an entry.
    {"closing at the limit", 32, "keep = Finalised('closed')", &Close, "closed made a vector", false},
    {"a metamethod on a looked-up path", 1, METAMETHOD, &LookUp, "looked up made a vector", true},
    {"a metamethod on a looked-up path at the limit", 32, METAMETHOD, &LookUp, "looked up made a vector", false},
    {"a coroutine on a looked-up path", 1, COROUTINE_METAMETHOD, &LookUp, "looked up in a coroutine made a vector",
     true},
    {"a coroutine on a looked-up path at the limit", 32, COROUTINE_METAMETHOD, &LookUp,
     "looked up in a coroutine made a vector", false},
    {"a hook as a path is looked up", 1, HOOK, &LookUp, "hooked made a vector", true},
    {"a hook as a path is looked up at the limit", 32, HOOK, &LookUp, "hooked made a vector", false},
    {"compiling a chunk", 1, "Prime('compiled')", &RunChunk, "compiled made a vector", true},
    // Refused before it compiles: the finaliser runs when the state closes, outside any call.
    {"compiling a chunk at the limit", 32, "Prime('compiled')", &RunChunk, "compiled made a vector", true},
    {"a hook as the engine is bound into it", 1, HOOK, &BindInto, "hooked made a vector", true},
    {"a hook as the engine is bound into it with room for one", 31, HOOK, &BindInto, "hooked made a vector", true},
};

TEST(HostOfRunningCode, IsTheHostOfItsOwnStateAtAnyDepth) {
  vq::diag::message::Supress(true);
  for (const EntryRow& row : kEntryRows) {
    SCOPED_TRACE(row.name);
    Notes().clear();
    // Fresh hosts: the running one has made no metatable of its vector class yet.
    auto running = std::make_unique<CRecordingLua>();
    BindVec(*running);
    auto other = std::make_unique<CRecordingLua>();
    BindVec(*other);
    const vexbind::CHost* const otherHost = other.get();
    ASSERT_TRUE(other->Run(PROBE));
    ASSERT_TRUE(other->Run(row.prepare));
    ASSERT_EQ(vexbind::CHost::GetStackDepth(), 0);
    // A state closing reports through the engine's log (its recording part is gone by then).
    LogCapture log;
    for (int at = 0; at < row.depth; ++at) ASSERT_TRUE(vexbind::CHost::PushCurrent(running.get()));
    row.enter(other);
    for (int at = 0; at < row.depth; ++at) vexbind::CHost::PopCurrent();
    EXPECT_EQ(vexbind::CHost::GetStackDepth(), 0);
    // What the entry left pending runs as the other state closes, outside any call.
    std::vector<std::string> reportsOfOther = other ? other->m_Errors : std::vector<std::string>();
    other.reset();

    ASSERT_EQ(Notes().size(), 1u);
    EXPECT_EQ(Notes()[0].text, row.note);
    EXPECT_EQ(Notes()[0].top == otherHost, row.onTop);
    EXPECT_EQ(Notes()[0].top == running.get(), !row.onTop);
    const std::string report = "Can't match constructor to create k.Vec";
    const bool reportedByOther = log.Contains(report) || (!reportsOfOther.empty() &&
                                                          reportsOfOther.back().find(report) != std::string::npos);
    EXPECT_TRUE(reportedByOther) << log.Text();
    EXPECT_TRUE(running->m_Errors.empty()) << running->m_Errors.front();
    EXPECT_TRUE(running->Run("local v = k.Vec(7, 7) + k.Vec(0, 0) assert(getmetatable(v) and v.x == 7)"))
        << (running->m_Errors.empty() ? std::string() : running->m_Errors.back());
  }
}

}  // namespace
}  // namespace k47test
