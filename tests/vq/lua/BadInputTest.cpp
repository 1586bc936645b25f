// Every bound form fed every kind of unfitting value: no crash, a report at most, the Lua
// stack as it was, no temporaries left and no object leaked or deleted twice.
#include "LuaTestFixture.h"
#include "TestClasses.h"

namespace k47test {
namespace {

// The results only show that the values arrived; they wrap rather than overflow.
int Numbers(int _a, unsigned _b, float, bool _d) { return int(unsigned(_a) + _b + (_d ? 1u : 0u)); }
int Texts(const char* _a, const char16_t* _b, char _c, char16_t _d) { return (_a ? 1 : 0) + (_b ? 1 : 0) + _c + _d; }
int Objects(const CThing& _a, CThing* _b, const CNumberBox& _c) {
  return int(unsigned(_a.value) + (_b ? 1u : 0u) + unsigned(_c.value));
}

class BadInputTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("bad")
                     .AddClass(vexbind::Class<CThing>("CThing")
                                   .Constructor<int>()
                                   .Method("Add", &CThing::Add)
                                   .Method("Take", &CThing::Take)
                                   .Member("value", &CThing::value)
                                   .Member("ratio", &CThing::ratio))
                     .AddClass(vexbind::Class<CNumberBox>("CNumberBox").Constructor<int>())
                     .AddFunction(vexbind::Function("Numbers", &Numbers))
                     .AddFunction(vexbind::Function("Texts", &Texts))
                     .AddFunction(vexbind::Function("Objects", &Objects)));
    });
    CLiveCount::Alive() = 0;
  }
};

TEST_F(BadInputTest, UnfittingValuesNeverCrash) {
  const char* const values[] = {"nil",          "0/0",          "1/0",           "-1/0",         "1e300",
                                "-1e300",       "''",           "string.rep('w', 600)", "'a\\0b'", "{}",
                                "io.stdout",    "lfs.dir('.')", "newproxy()",    "print",        "coroutine.create(print)",
                                "true",         "bad.CThing(1)", "__const(bad.CThing(2))", "bad.CThing",
                                // Found by the script fuzzer: a class name longer than any name
                                // reached the name string's development assertion in __cast.
                                "string.rep('n', 70000)"};
  const char* const calls[] = {"bad.Numbers(%s)",         "bad.Numbers(%s, %s, %s, %s)", "bad.Texts(%s, %s, %s, %s)",
                               "bad.Objects(%s, %s, %s)", "bad.CThing(%s)",              "o.Add(%s, %s)",
                               "o.Take(%s)",              "o.value = %s",                "o.ratio = %s",
                               "local v = o[%s]",         "o[%s] = 1",                   "__cast(%s, %s)",
                               "__cast(o, %s)", "__cast_unsafe(o, %s)", "__cast_unsafe(%s, 'bad.CThing')", "__get_typeex(%s)",    "__const(%s, %s)"};
  Run("o = bad.CThing(5)");
  for (const char* call : calls) {
    for (const char* value : values) {
      std::string chunk = call;
      for (std::size_t at = chunk.find("%s"); at != std::string::npos; at = chunk.find("%s")) chunk.replace(at, 2, value);
      Host().Run(chunk);
      ASSERT_EQ(lua_gettop(L()), m_Top) << chunk;
      ASSERT_EQ(Host().GetTemporaryCount(), 0u) << chunk;
    }
  }
  Run("o = nil");
  Collect();
  EXPECT_EQ(CLiveCount::Alive(), 0);
  EXPECT_EQ(CNumberBox::Alive(), 0);
  EXPECT_TRUE(Host().Run("x = 1"));
}

}  // namespace
}  // namespace k47test
