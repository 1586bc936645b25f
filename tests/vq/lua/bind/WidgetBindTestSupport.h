// What the widget binding tests on shown widgets share: a widget fixture (trees, timelines)
// with a Lua host of its own, bound by BindVQ, whose stack height is checked at the end, and
// the chunk, expression and mismatch checks of the binding tests.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/Push.h"

namespace k47test {

template <class Fixture>
class ScriptedWidgetTest : public Fixture {
 protected:
  // The host's name, for scripts that hand their own state to the engine.
  static constexpr const char* HOST_NAME = "widget_bind";

  void SetUp() override {
    Fixture::SetUp();
    vq::diag::message::Supress(true);
    vq::lua::BindVQ(*m_Lua);
    m_Top = lua_gettop(m_Lua->GetState());
  }
  void TearDown() override {
    lua_gc(m_Lua->GetState(), LUA_GCCOLLECT, 0);
    EXPECT_EQ(lua_gettop(m_Lua->GetState()), m_Top) << "the Lua stack height changed";
    // The state closes first, so that no script value outlives the widgets it refers to.
    m_Lua.reset();
    Fixture::TearDown();
  }

  void Run(const std::string& _chunk) { EXPECT_TRUE(m_Lua->Run(_chunk)) << _chunk << ": " << LastError(); }
  // The value of an expression as Lua's tostring gives it.
  std::string Eval(const std::string& _expression) {
    m_Lua->Run("__eval = tostring((" + _expression + "))");
    lua_State* state = m_Lua->GetState();
    lua_getglobal(state, "__eval");
    std::string text = lua_isstring(state, -1) ? lua_tostring(state, -1) : "<error>";
    lua_pop(state, 1);
    m_Lua->Run("__eval = nil");
    return text;
  }
  void ExpectResults(std::initializer_list<std::pair<const char*, const char*>> _cases) {
    for (const auto& c : _cases) EXPECT_EQ(Eval(c.first), c.second) << c.first;
  }
  // Each chunk fails with one report that begins with _start.
  void ExpectRefusals(const char* _start, std::initializer_list<const char*> _chunks) {
    for (const char* chunk : _chunks) {
      m_Lua->m_Errors.clear();
      m_Lua->Run(chunk);
      ASSERT_EQ(m_Lua->m_Errors.size(), 1u) << chunk;
      EXPECT_EQ(m_Lua->m_Errors[0].rfind(_start, 0), 0u) << chunk << ": " << m_Lua->m_Errors[0];
    }
  }
  void ExpectMismatches(std::initializer_list<const char*> _chunks) {
    ExpectRefusals("Can't match method to call", _chunks);
  }
  std::string LastError() const { return m_Lua->m_Errors.empty() ? std::string() : m_Lua->m_Errors.back(); }
  std::vector<std::string>& Errors() { return m_Lua->m_Errors; }

  // Sets the global _name to the engine object, which Lua does not own (const: read-only).
  template <class T>
  void Global(const char* _name, T* _object) {
    vexbind::i::PushByPtr<T>(m_Lua->GetState(), m_Lua.get(), _object);
    lua_setglobal(m_Lua->GetState(), _name);
  }

  std::unique_ptr<CRecordingLua> m_Lua = std::make_unique<CRecordingLua>(HOST_NAME);
  int m_Top = 0;
};

}  // namespace k47test
