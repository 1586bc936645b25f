// The binding host: publishing under dotted names, namespaces, lookups by path, temporaries
// and the small string.
#include "LuaTestFixture.h"
#include "TestClasses.h"
#include "support/TestSupport.h"
#include "vq/lua/LuaArena.h"

namespace k47test {
namespace {

// One and Two return different constants, so a script's result shows which function ran; Two
// ignores its argument and differs from One only in taking one.
int One() { return 1; }
int Two(int) { return 2; }

// Binding under a path that already exists merges into the tables there: the second Bind puts Make
// into the same vq.gui.CWidget table that the class constructor uses.
TEST_F(LuaTest, PublishesUnderDottedNamesCreatingTables) {
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("vq").AddNamespace(
        vexbind::Namespace("gui").AddClass(vexbind::Class<CThing>("CWidget").Constructor<int>())));
    _host.Bind(vexbind::Namespace("vq").AddNamespace(
        vexbind::Namespace("gui").AddNamespace(vexbind::Namespace("CWidget").AddFunction(vexbind::Function("Make", &One)))));
    _host.Bind(vexbind::Namespace("").AddFunction(vexbind::Function("Plain", &One)));
    _host.Bind(vexbind::Namespace("f").AddFunction(vexbind::Function("Over", &One)));
    // Both functions bound as f.Over stay callable and are told apart by argument count: f.Over()
    // gives 1 and f.Over(5) gives 2, so the checked sum is 3.
    _host.Bind(vexbind::Namespace("f").AddFunction(vexbind::Function("Over", &Two)));
  });
  EXPECT_EQ(Eval("vq.gui.CWidget.__VEXBIND_LUANAMESPACEDESCRIPTIONTAG"), "vq.gui.CWidget");
  EXPECT_EQ(Eval("vq.gui.CWidget(4).Get"), "nil");  // no such method: reported
  EXPECT_EQ(Eval("vq.gui.CWidget.Make()"), "1");
  EXPECT_EQ(Eval("Plain()"), "1");
  EXPECT_EQ(Eval("f.Over() + f.Over(5)"), "3");
  EXPECT_EQ(Eval("type(__VEXBIND_LUAOPERATORCLOSURESSTORAGE['vq.gui.CWidget'])"), "table");
  // The failed lookup of Get leaves this report, which names the missing symbol and ends in a
  // newline.
  EXPECT_EQ(LastError(), "MetaOperatorIndex: error - unknown symbol Get.\n");
}

// A global object, so Unnamed can hand out a pointer that stays valid across calls; its value 3 is
// what Get returns below.
CThing g_Unnamed(3);
CThing* Unnamed() { return &g_Unnamed; }

// A class bound with an empty name still has its methods and reports its native type name, but
// gets no table in the namespace, so u.CThing is nil.
TEST_F(LuaTest, ClassWithoutNameIsKnownButHasNoTable) {
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("u")
                   .AddClass(vexbind::Class<CThing>("").Method("Get", &CThing::Get))
                   .AddFunction(vexbind::Function("Unnamed", &Unnamed)));
  });
  EXPECT_EQ(Eval("u.Unnamed().Get()"), "3");
  EXPECT_EQ(Eval("__get_type(u.Unnamed())"), "k47test::CThing");
  EXPECT_EQ(Eval("u.CThing"), "nil");
}

TEST(LuaMemoryTest, ClosingAStateGivesBackEveryBlock) {
  // The warm-up state stays open for the whole test, so anything opening a state allocates once is
  // already in before; the inner state must give back exactly what it took.
  vq::lua::CLua warmUp("", false);
  const vq::u32 before = vexbind::GetLuaMemoryInUse();
  {
    vq::lua::CLua lua("", false);
    lua.Run("t = {} for i = 1, 1000 do t[i] = 'text' .. i end");
    EXPECT_GT(vexbind::GetLuaMemoryInUse(), before);
  }
  EXPECT_EQ(vexbind::GetLuaMemoryInUse(), before);
}

TEST_F(LuaTest, NamespaceOverAValueThatIsNotATableReplacesIt) {
  // vq and gui start as a number and a string; binding a namespace and a class under those names
  // replaces them.
  Run("vq = 5; gui = 'text'");
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("vq").AddFunction(vexbind::Function("One", &One)));
    _host.Bind(vexbind::Namespace("").AddClass(vexbind::Class<CThing>("gui").Constructor<int>()));
  });
  EXPECT_EQ(Eval("vq.One()"), "1");
  // This class has a bound name, so __get_type gives "gui" and not the native type name.
  EXPECT_EQ(Eval("__get_type(gui(1))"), "gui");
}

TEST_F(LuaTest, ClassWithoutConstructorsIsNotCallable) {
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("n").AddClass(vexbind::Class<CThing>("CThing").Method("Get", &CThing::Get)));
  });
  EXPECT_FALSE(Host().Run("n.CThing()"));
  EXPECT_NE(LastError().find("attempt to call field 'CThing'"), std::string::npos) << LastError();
}

TEST_F(LuaTest, LooksUpPathsThroughTablesAndObjectsOnly) {
  Run("quest = {OnClose = function() end}; num = 5; str = 'x'; holder = {inner = 3}");
  struct Case {
    const char* path;
    bool exists;
  };
  // A path is found only when every step before the last is a table or an object: a number or a
  // string on the way, a missing step or the empty path gives not found.
  const Case cases[] = {{"quest.OnClose", true}, {"quest.Missing", false}, {"missing.OnClose", false},
                        {"num.field", false},    {"str.len", false},       {"holder.inner", true},
                        {"num", true},           {"", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(Host().IsLuaObjectExists(c.path), c.exists) << c.path;
    const int top = lua_gettop(L());
    // The stack must grow by one value exactly when the push reports success and stay as it was
    // otherwise; settop restores it for the next case.
    const bool pushed = vexbind::PushGlobalByPath(L(), c.path);
    EXPECT_EQ(lua_gettop(L()), top + (pushed ? 1 : 0)) << c.path;
    lua_settop(L(), top);
  }
  // A first name of 300 characters is reported as not existing.
  const std::string longPath = std::string(300, 'a') + ".b";
  EXPECT_FALSE(Host().IsLuaObjectExists(longPath));
}

// Temporaries are deleted last-added first, and a scope deletes only those added inside it: 3,
// then 2, leaving 1 until FreeTemporaries(0) deletes it.
TEST_F(LuaTest, TemporaryScopeDeletesOnlyItsOwnTemporariesLastFirst) {
  std::vector<int> order;
  // The deleter lambda captures nothing, so it reaches this test's vector through this static
  // pointer.
  static std::vector<int>* s_order = nullptr;
  s_order = &order;
  // Each fake object is a small integer cast to a pointer; the deleter records it, so the vector
  // shows the order of deletion.
  auto record = [](void* _object) { s_order->push_back(int(reinterpret_cast<std::intptr_t>(_object))); };
  Host().AddTemporaryObject(reinterpret_cast<void*>(1), record);
  {
    vexbind::CHost::TemporaryScope scope(&Host());
    Host().AddTemporaryObject(reinterpret_cast<void*>(2), record);
    Host().AddTemporaryObject(reinterpret_cast<void*>(3), record);
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2}));
  EXPECT_EQ(Host().GetTemporaryCount(), 1u);
  Host().FreeTemporaries(0);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

// Thirteen characters fit inline and fourteen do not; a copy of a long string has its own buffer,
// and ordering compares length first, so "zz" sorts before "aaa".
TEST(SmallStringTest, KeepsThirteenCharactersInline) {
  const vexbind::i::String shortName("abcdefghijklm");
  const vexbind::i::String longName("abcdefghijklmn");
  EXPECT_TRUE(shortName.IsInline());
  EXPECT_FALSE(longName.IsInline());
  vexbind::i::String copy = longName;
  EXPECT_EQ(copy, longName);
  EXPECT_NE(copy.c_str(), longName.c_str());
  copy = shortName;
  EXPECT_EQ(copy, shortName);
  EXPECT_TRUE(vexbind::i::String("zz") < vexbind::i::String("aaa")) << "ordered by length first";
  EXPECT_STREQ((shortName + "!").c_str(), "abcdefghijklm!");
}

}  // namespace
}  // namespace k47test
