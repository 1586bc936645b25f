// Data members, properties, constants, operators, base classes and casts.
#include "LuaTestFixture.h"
#include "TestClasses.h"

namespace k47test {
namespace {

// Tests how C++ data members, free-function properties, constants, operators, base classes and
// casts behave once bound into Lua through vexbind. The fixture's SetUp binds one namespace g with
// Vec, CHolder, CBase, CDerived and CMoved plus free functions and constants. Some tests bind an
// extra namespace of their own on top of it. Each test drives the host with Run and Eval and
// compares either the tostring text of results or the exact report strings the recording host
// collects, so any change to report wording breaks these tests.
struct CHolder {
  // Starts at (1, 2): the refused-assignment test expects x to read 1 afterwards, and a fresh
  // holder's position compares equal to g.Vec(1, 2).
  Vec position{1, 2};
  // Bound with Member like the others, but assigning it from Lua is refused with "can't assign to
  // a const variable".
  const int fixed = 4;
  int count = 0;
};
// Getter of the "twice" and "readOnly" properties; "readOnly" has no setter, so assigning to it
// reports "no setter available".
int GetTwiceCount(const CHolder& _holder) { return _holder.count * 2; }
// Integer division: h.twice = 10 stores count 5, and reading twice then gives 10 again; an odd
// value such as 7 would store 3.
void SetTwiceCount(CHolder& _holder, int _value) { _holder.count = _value / 2; }
// Bound as OpCall, so g.Vec(1, 2)(4) calls this with factor 4 and yields y = 8.
Vec Scale(const Vec& _v, float _factor) { return _v * _factor; }
float VecX(const Vec& _v) { return _v.x; }
const char* VecText(const Vec&) { return "vec"; }
int BaseOf(const CBase& _base) { return _base.base; }
enum Mode { ModeA = 1, ModeB = 2 };
// A global shared by all tests; GetMoved and MovedAsBase both return its address, the latter typed
// as CBase* so Lua sees g.CBase until it is cast.
CMoved g_Moved;
CMoved* GetMoved() { return &g_Moved; }
CBase* MovedAsBase() { return &g_Moved; }

class MembersOperatorsTest : public LuaTest {
 protected:
  // The base SetUp must run first, since it creates the host that Bind uses.
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      // The two OpMul registrations differ in the third argument; the cases below show that one
      // serves Vec * 3 and the other 3 * Vec. CMoved gets no constructor, so Lua only receives it
      // from GetMoved.
      _host.Bind(
          vexbind::Namespace("g")
              .AddClass(vexbind::Class<Vec>("Vec")
                            .Constructor<>()
                            .Constructor<float, float>()
                            .Constructor<const Vec&>()
                            .Member("x", &Vec::x)
                            .Member("y", &Vec::y)
                            .NativeOperator<vexbind::OpAdd>()
                            .NativeOperator<vexbind::OpMul, float>()
                            .NativeOperator<vexbind::OpMul, float, false>()
                            .NativeOperator<vexbind::OpUnm>()
                            .NativeOperator<vexbind::OpEq>()
                            .NativeOperator<vexbind::OpLt>()
                            .Operator(vexbind::OpToString, &VecText)
                            .Operator(vexbind::OpCall, &Scale)
                            .Method("X", &VecX)
                            .Constant("Dimensions", 2))
              .AddClass(vexbind::Class<CHolder>("CHolder")
                            .Constructor<>()
                            .Member("position", &CHolder::position)
                            .Member("fixed", &CHolder::fixed)
                            .Member("count", &CHolder::count)
                            .Property("twice", &GetTwiceCount, &SetTwiceCount)
                            .Property("readOnly", &GetTwiceCount))
              .AddClass(vexbind::Class<CBase>("CBase")
                            .Constructor<>()
                            .Method("BaseValue", &CBase::BaseValue)
                            .Method("SetBase", &CBase::SetBase)
                            .Member("base", &CBase::base)
                            .Constant("Kind", 1))
              .AddClass(vexbind::Class<CDerived>("CDerived")
                            .Constructor<>()
                            .Base<CBase>()
                            .Method("DerivedValue", &CDerived::DerivedValue))
              .AddClass(vexbind::Class<CMoved>("CMoved").Base<CBase>())
              .AddFunction(vexbind::Function("BaseOf", &BaseOf))
              .AddFunction(vexbind::Function("GetMoved", &GetMoved))
              .AddFunction(vexbind::Function("MovedAsBase", &MovedAsBase))
              .AddConstant(vexbind::Constant<int>("Limit", 10))
              .AddConstant(vexbind::Constant<Mode>("ModeB", ModeB)));
    });
  }
};

TEST_F(MembersOperatorsTest, MembersReadAndWriteInPlace) {
  // p is a view into h, not a copy, so writing p.x changes h.position.x.
  Run("h = g.CHolder(); p = h.position; p.x = 9; h.count = 3");
  EXPECT_EQ(Eval("h.position.x"), "9");
  EXPECT_EQ(Eval("h.count"), "3");
  EXPECT_EQ(Eval("h.twice"), "6");
  Run("h.twice = 10");
  EXPECT_EQ(Eval("h.count"), "5");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(MembersOperatorsTest, RefusedAssignmentsReportAndKeepTheValue) {
  struct Case {
    const char* chunk;
    const char* text;
  };
  // Each chunk must be refused with exactly this one report and leave the holder's values as they
  // were.
  const Case cases[] = {
      {"h.count = 'x'", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign.\n"},
      {"h.fixed = 1", "MemberClass::PerformNewIndexOperator: can't assign to a const variable.\n"},
      {"h.readOnly = 1", "FreePropertyClass::PerformNewIndexOperator: can't assign - no setter available.\n"},
      {"h.twice = 'x'", "FreePropertyClass::PerformNewIndexOperator: can't convert params to call setter.\nParameters "
                        "are:\n* string\n"},
      {"h.unknown = 1", "MetaOperatorIndex: error - unknown symbol unknown.\n"},
      {"h[1] = 1", "MetaOperatorNewIndex: panic - currently supports only string indexes.\n"},
      {"local v = h[1]", "MetaOperatorIndex: panic - currently supports only string indexes.\n"},
      {"local v = h.unknown", "MetaOperatorIndex: error - unknown symbol unknown.\n"},
      {"__const(h).position.x = 1", "MetaOperatorNewIndex: can't assign a value to a member 'x' of a const object.\n"},
  };
  // count starts at 2 so that the final check shows no refused assignment changed it.
  Run("h = g.CHolder(); h.count = 2");
  for (const Case& c : cases) {
    Errors().clear();
    Host().Run(c.chunk);
    ASSERT_EQ(Errors().size(), 1u) << c.chunk;
    EXPECT_EQ(Errors()[0], c.text) << c.chunk;
    // Clears any const mark left by a __const(h) case, so the next case and the final reads see a
    // writable h.
    Run("__const(h, false)");
  }
  EXPECT_EQ(Eval("h.count"), "2");
  EXPECT_EQ(Eval("h.position.x"), "1");
}

TEST_F(MembersOperatorsTest, MethodWinsOverAMemberOfTheSameName) {
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("s").AddClass(
        vexbind::Class<CThing>("CThing").Constructor<int>().Member("Get", &CThing::value).Method("Get", &CThing::Get)));
  });
  // Both the member and the method are named Get; type() giving "function" shows the method lookup
  // wins.
  EXPECT_EQ(Eval("type(s.CThing(3).Get)"), "function");
}

TEST_F(MembersOperatorsTest, PropertiesTakeMemberFunctions) {
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("p").AddClass(
        vexbind::Class<CThing>("CThing").Constructor<int>().Property("Value", &CThing::Get, &CThing::Set)));
  });
  // The getter and setter are member functions: 3 + 4 is written back through CThing::Set.
  Run("o = p.CThing(3); o.Value = o.Value + 4");
  EXPECT_EQ(Eval("o.Value"), "7");
  // The object's own const check comes first.
  Host().Run("__const(o).Value = 1");
  EXPECT_EQ(LastError(), "MetaOperatorNewIndex: can't assign a value to a member 'Value' of a const object.\n");
  Run("__const(o, false)");
  EXPECT_EQ(Eval("o.Value"), "7");
}

TEST_F(MembersOperatorsTest, ExplicitConstructorGivesNoImplicitConversion) {
  struct CExplicit {
    explicit CExplicit(int _value) : value(_value) {}
    int value;
  };
  // A static function pointer lets the captureless binder lambda refer to it without capturing.
  static int (*read)(const CExplicit&) = [](const CExplicit& _e) { return _e.value; };
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("x")
                   .AddClass(vexbind::Class<CExplicit>("CExplicit").ExplicitConstructor<int>())
                   .AddFunction(vexbind::Function("Read", read)));
  });
  EXPECT_EQ(Eval("x.Read(x.CExplicit(4))"), "4");
  // The explicit constructor is not used to convert 4, so no overload matches and the host reports
  // the candidates.
  Host().Run("x.Read(4)");
  EXPECT_EQ(LastError(),
            "Can't match function to call x.Read, candidates are:\nx.Read(const x.CExplicit&)\nParameters are:\n* "
            "number\nCaused by: no one can be used.\n");
}

TEST_F(MembersOperatorsTest, MemberViewKeepsItsHolderAlive) {
  // h is local and set to nil, and the next line runs a full collection; writing p.x afterwards
  // shows the view keeps its holder alive.
  Run("local h = g.CHolder(); p = h.position; h = nil");
  Collect();
  Run("p.x = 5");
  EXPECT_EQ(Eval("p.x"), "5");
}

TEST_F(MembersOperatorsTest, OperatorsChooseTheirOperand) {
  struct Case {
    const char* expression;
    const char* result;
  };
  const Case cases[] = {
      {"(g.Vec(1, 2) + g.Vec(3, 4)).y", "6"},
      {"(g.Vec(1, 2) * 3).y", "6"},
      {"(3 * g.Vec(1, 2)).x", "3"},
      {"(-g.Vec(1, 2)).x", "-1"},
      {"g.Vec(1, 2) == g.Vec(1, 2)", "true"},
      {"g.Vec(1, 2) == g.Vec(1, 3)", "false"},
      {"g.CHolder().position == g.Vec(1, 2)", "true"},  // a view that Lua does not own
      {"g.Vec(1, 2) < g.Vec(2, 0)", "true"},
      {"tostring(g.Vec())", "vec"},
      {"g.Vec(1, 2)(4).y", "8"},
      {"g.Vec.Dimensions", "2"},
      {"g.Vec(1, 2).Dimensions", "2"},
      {"g.Limit", "10"},
      {"g.ModeB", "2"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
  EXPECT_TRUE(Errors().empty()) << LastError();
  // Vec binds no subtraction, so Lua's own arithmetic error is reported.
  Host().Run("local v = g.Vec() - g.Vec()");
  EXPECT_NE(LastError().find("attempt to perform arithmetic"), std::string::npos) << LastError();
}

TEST_F(MembersOperatorsTest, ObjectUsedOftenBehavesAsAFreshOne) {
  // Looked up often, an object keeps its method closures (a metatable of its own); it must
  // still compare, combine and answer like any other object of its class.
  Run("v = g.Vec(1, 2); for i = 1, 6 do sum = (sum or 0) + v.X() end; v.x = 3");
  ExpectResults({
      {"sum", "6"},
      {"v.X()", "3"},
      {"v.y", "2"},
      {"v.Dimensions", "2"},
      {"v == g.Vec(3, 2)", "true"},
      {"g.Vec(3, 2) == v", "true"},
      {"(v + g.Vec(1, 1)).x", "4"},
      {"(-v).y", "-2"},
      {"tostring(v)", "vec"},
      {"__get_typeex(v)", "g.Vec owned"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
  ExpectReports({
      {"local n = v.nothing", "MetaOperatorIndex: error - unknown symbol nothing.\n"},
      {"__const(v).x = 1", "MetaOperatorNewIndex: can't assign a value to a member 'x' of a const object.\n"},
  });
  // Clears v's const mark and drops v so the object does not outlive this test's expectations.
  Run("__const(v, false); v = nil");
}

TEST_F(MembersOperatorsTest, BaseClassesGiveMethodsMembersConstantsAndConversions) {
  struct Case {
    const char* expression;
    const char* result;
  };
  const Case cases[] = {
      {"g.CDerived().BaseValue()", "7"},
      {"g.CDerived().DerivedValue()", "11"},
      {"g.CDerived().base", "7"},
      {"g.CDerived.Kind", "1"},
      {"g.BaseOf(g.CDerived())", "7"},
      {"g.BaseOf(g.GetMoved())", "7"},
      {"g.GetMoved().BaseValue()", "7"},
      {"__get_type(__cast(g.MovedAsBase(), g.CMoved))", "g.CMoved"},
      {"__get_type(__cast(g.MovedAsBase(), 'g.CMoved'))", "g.CMoved"},
      {"__cast(g.CBase(), 'g.CDerived')", "nil"},
      {"__get_typeex(__cast(g.CDerived(), 'g.CBase'))", "g.CBase"},
      {"__cast(g.CBase(), 'no.Such')", "nil"},
      {"__cast_unsafe(g.CBase(), 'no.Such')", "nil"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.expression), c.result) << c.expression;
  // Among the cases only __cast with an unknown type name reports; __cast_unsafe with the same
  // name returns nil silently.
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "LuaCast: can't target generic class for no.Such");
  EXPECT_EQ(Eval("__cast(g.MovedAsBase(), g.CMoved).BaseValue()"), "7");
  // Sets the shared global's base to 7, the value the cases above read through GetMoved.
  g_Moved.base = 7;
}

TEST_F(MembersOperatorsTest, NestedInheritedCallsKeepTheirOwnObjects) {
  // b.BaseValue() runs inside the argument list of a.SetBase, so the nested call must not take the
  // outer call's object; a ends with 20.
  Run("a = g.CDerived(); b = g.CDerived(); b.SetBase(20); a.SetBase(b.BaseValue())");
  EXPECT_EQ(Eval("a.BaseValue()"), "20");
  // Method values taken from objects stay bound to them: getA() returns 1 after a.SetBase(1), so
  // setB gives b 2.
  Run("getA, setB = a.BaseValue, b.SetBase; a.SetBase(1); setB(getA() + 1)");
  EXPECT_EQ(Eval("b.BaseValue()"), "2");
}

TEST_F(MembersOperatorsTest, ConcatenationWorksInBothOrders) {
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("s").AddClass(vexbind::Class<std::string>("string")
                                                    .Constructor<const char*>()
                                                    .NativeOperator<vexbind::OpConcat, const char*>()
                                                    .NativeOperator<vexbind::OpConcat, const char*, false>()
                                                    .Operator(vexbind::OpToString, &std::string::c_str)));
  });
  // The left-operand and right-operand OpConcat registrations each serve one order, and the result
  // is a new owned s.string.
  EXPECT_EQ(Eval("tostring(s.string('b') .. 'c')"), "bc");
  EXPECT_EQ(Eval("tostring('a' .. s.string('b'))"), "ab");
  EXPECT_EQ(Eval("__get_typeex('a' .. s.string('b'))"), "s.string owned");
  Run("function Name() return s.string('made') end function Plain() return 'plain' end");
  // CallLuaFunction<std::string> converts both a bound s.string and a plain Lua string return
  // value.
  EXPECT_EQ(vexbind::CallLuaFunction<std::string>(Host(), "Name"), "made");
  EXPECT_EQ(vexbind::CallLuaFunction<std::string>(Host(), "Plain"), "plain");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(MembersOperatorsTest, DerivedPublishedBeforeItsBaseIsReported) {
  struct CUnbound {
    virtual ~CUnbound() = default;
  };
  // CUnbound is never bound, so publishing COther with it as a base reports a panic, yet the class
  // is still created.
  struct COther : CUnbound {};
  Bind([](vexbind::CHost& _host) {
    vexbind::Namespace first("late");
    first.AddClass(vexbind::Class<COther>("COther").Constructor<>().Base<CUnbound>());
    _host.Bind(first);
  });
  ASSERT_FALSE(Errors().empty());
  // rfind from position 0 checks only the prefix, since the report goes on with a type name.
  EXPECT_EQ(Errors()[0].rfind("ClassUpCastConvertAdapter::GetTargetGenericClass: panic - can't find generic class for ", 0),
            0u);
  EXPECT_EQ(Eval("__get_type(late.COther())"), "late.COther");
}

TEST_F(MembersOperatorsTest, CastFunctionsReportMissingParameters) {
  struct Case {
    const char* chunk;
    const char* text;
  };
  const Case cases[] = {
      {"__cast(1)", "LuaCast: missings parameters"},
      {"__cast(io.stdout, 'g.CBase')", "LuaCast: missings parameters"},
      {"__cast(g.CBase(), {})", "LuaCast: can't retreive target type name"},
      {"__cast_unsafe(5, 'g.CBase')", "LuaCastUnsafe: missings parameters"},
      {"__cast_unsafe(g.CBase(), true)", "LuaCastUnsafe: can't retreive target type name"},
  };
  for (const Case& c : cases) {
    Errors().clear();
    Host().Run(c.chunk);
    ASSERT_EQ(Errors().size(), 1u) << c.chunk;
    EXPECT_EQ(Errors()[0], c.text) << c.chunk;
  }
}

}  // namespace
}  // namespace k47test
