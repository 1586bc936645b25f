// A fresh Lua host per test, whose reports are collected instead of shown, and a check that
// every test leaves the Lua stack as high as it found it.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vq/diag/Message.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/lua/vexbind/impl/ErrorText.h"

namespace k47test {

// The engine's host with its reports recorded.
class CRecordingLua : public vq::lua::CLua {
 public:
  explicit CRecordingLua(const std::string& _name = "", bool _watch = false) : CLua(_name, _watch) {}
  void Error(const char* _format, ...) override __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, _format);
    m_Errors.push_back(vexbind::i::FormatErrorText(_format, args, ERROR_TEXT_LIMIT));
    va_end(args);
    // The moment the engine's "Lua Error" box would be up.
    if (std::function<void()> action = std::move(m_AtNextError)) action();
  }
  std::vector<std::string> m_Errors;
  std::function<void()> m_AtNextError;
};

class LuaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vq::diag::message::Supress(true);
    m_Host = std::make_unique<CRecordingLua>();
    m_Top = lua_gettop(L());
  }
  void TearDown() override {
    if (m_Host) {
      EXPECT_EQ(lua_gettop(L()), m_Top) << "the Lua stack height changed";
    }
    m_Host.reset();
  }

  lua_State* L() const { return m_Host->GetState(); }
  CRecordingLua& Host() { return *m_Host; }
  std::vector<std::string>& Errors() { return m_Host->m_Errors; }

  // Runs a binder between BeginBinding and EndBinding.
  template <class F>
  void Bind(F&& _binder) {
    m_Host->BeginBinding();
    _binder(*m_Host);
    m_Host->EndBinding();
  }

  // Runs a chunk and expects it to succeed.
  void Run(const std::string& _chunk) { EXPECT_TRUE(m_Host->Run(_chunk)) << _chunk; }

  // The value of a Lua expression, as Lua's tostring gives it ("nil" for no value).
  std::string Eval(const std::string& _expression) {
    m_Host->Run("__eval_result = tostring((" + _expression + "))");
    lua_getglobal(L(), "__eval_result");
    std::string text = lua_isstring(L(), -1) ? lua_tostring(L(), -1) : "<error>";
    lua_pop(L(), 1);
    m_Host->Run("__eval_result = nil");
    return text;
  }
  double Number(const std::string& _expression) { return std::stod(Eval(_expression)); }

  // Each expression against the text its value should give.
  void ExpectResults(std::initializer_list<std::pair<const char*, const char*>> _cases) {
    for (const auto& c : _cases) EXPECT_EQ(Eval(c.first), c.second) << c.first;
  }
  // Each chunk against the one report it should make.
  void ExpectReports(std::initializer_list<std::pair<const char*, const char*>> _cases) {
    for (const auto& c : _cases) {
      m_Host->m_Errors.clear();
      m_Host->Run(c.first);
      ASSERT_EQ(m_Host->m_Errors.size(), 1u) << c.first;
      EXPECT_EQ(m_Host->m_Errors[0], c.second) << c.first;
    }
  }

  std::string LastError() const { return m_Host->m_Errors.empty() ? std::string() : m_Host->m_Errors.back(); }

  void Collect() { lua_gc(L(), LUA_GCCOLLECT, 0); }

  // Runs _chunk with the Lua arena filled to its last bytes, and gives them back afterwards:
  // what fills it is the chunk's own garbage, and the host's collector is stopped meanwhile, so
  // that the calls of _chunk need no room of their own (values it uses exist before). Returns
  // the reports _chunk made.
  std::vector<std::string> ReportsWithTheArenaFull(const std::string& _chunk) {
    Collect();
    m_Host->m_Errors.clear();
    m_Host->Run(std::string(STOP_AND_FILL_THE_ARENA) + " " + _chunk);
    CollectTheFilling(L());
    std::vector<std::string> reports;
    reports.swap(m_Host->m_Errors);
    return reports;
  }
  // The beginning of a chunk that fills the arena with its own garbage, its state's collector
  // stopped (at rest after a full collection, so that no step needs room of its own).
  static constexpr const char* STOP_AND_FILL_THE_ARENA =
      "collectgarbage() collectgarbage('stop') local fill "
      "pcall(function() for i = 1, 1e9 do fill = {fill, string.rep('f', 1000) .. i} end end) "
      "pcall(function() while true do fill = {fill} end end)";
  // Frees the filling of a state that ran STOP_AND_FILL_THE_ARENA. A full collection would
  // first finish a sweep, which gives buffers back by allocating smaller ones and fails while
  // the arena is full: one ordinary cycle frees the filling first.
  static void CollectTheFilling(lua_State* _state) {
    lua_gc(_state, LUA_GCRESTART, 0);
    lua_gc(_state, LUA_GCSTEP, 1 << 20);
    lua_gc(_state, LUA_GCCOLLECT, 0);
  }

  std::unique_ptr<CRecordingLua> m_Host;
  int m_Top = 0;
};

}  // namespace k47test
