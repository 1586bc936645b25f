// Overload resolution: scores, the chosen overload, and the exact "Can't match" reports.
#include "LuaTestFixture.h"
#include "TestClasses.h"

namespace k47test {
namespace {

// TakeInt and TakeFloat are both bound as d.Ambiguous. A Lua number converts equally to either, so
// d.Ambiguous(1) is reported as an ambiguity. Their distinct results would show which one ran.
int TakeInt(int) { return 1; }
int TakeFloat(float) { return 2; }
// Bound together as d.Pick: one overload takes two base references, the other a box built
// implicitly from an int. The result 4, or 300 plus the box's value, shows which overload was
// chosen.
int TwoDerived(const CBase&, const CBase&) { return 4; }
int OneImplicit(const CNumberBox& _box) { return 300 + _box.value; }
// Bound as d.NeedsTwo and called only with wrong arguments, so its result is never read.
int Bad(int, int) { return 0; }
double Twice(double _x) { return _x * 2; }

class DispatchTest : public LuaTest {
 protected:
  // The base set-up runs first, so the fixture's host exists before namespace d is bound into it.
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("d")
                     .AddClass(vexbind::Class<CBase>("CBase").Constructor<>().Method("BaseValue", &CBase::BaseValue))
                     .AddClass(vexbind::Class<CDerived>("CDerived").Constructor<>().Base<CBase>())
                     .AddClass(vexbind::Class<CNumberBox>("CNumberBox").Constructor<int>())
                     .AddClass(vexbind::Class<CThing>("CThing")
                                   .Constructor<int, int>()
                                   .Method("Overloaded", static_cast<int (CThing::*)(int)>(&CThing::Overloaded))
                                   .Method("Overloaded", static_cast<int (CThing::*)(const char*)>(&CThing::Overloaded))
                                   .Method("Overloaded", static_cast<int (CThing::*)(int, int)>(&CThing::Overloaded))
                                   .Method("ConstOrNot", static_cast<int (CThing::*)()>(&CThing::ConstOrNot))
                                   .Method("ConstOrNot", static_cast<int (CThing::*)() const>(&CThing::ConstOrNot))
                                   .Method("Add", &CThing::Add))
                     .AddFunction(vexbind::Function("Ambiguous", &TakeInt))
                     .AddFunction(vexbind::Function("Ambiguous", &TakeFloat))
                     .AddFunction(vexbind::Function("Pick", &TwoDerived))
                     .AddFunction(vexbind::Function("Pick", &OneImplicit))
                     .AddFunction(vexbind::Function("NeedsTwo", &Bad))
                     .AddFunction(vexbind::Function("Twice", &Twice)));
    });
  }
};

// The cases follow the scores named in their comments. d.Pick with two CDerived costs 2 x 2 = 4,
// while d.Pick(7) needs one implicit construction of CNumberBox, costing 3. So OneImplicit wins
// and returns 300 + 7 = 307. A boolean passed to Twice arrives as 1 and gives "2".
TEST_F(DispatchTest, ChoosesTheLowestScore) {
  struct Case {
    const char* call;
    const char* result;
  };
  const Case cases[] = {
      {"d.CThing(1, 2).Overloaded(5)", "1"},
      {"d.CThing(1, 2).Overloaded('x')", "2"},
      {"d.CThing(1, 2).Overloaded(5, 6)", "3"},
      {"d.CThing(1, 2).ConstOrNot()", "1"},              // a const overload costs double
      {"__const(d.CThing(1, 2)).ConstOrNot()", "2"},     // a const object reaches only const overloads
      {"d.Pick(d.CDerived(), d.CDerived())", "4"},       // 2 x 2 = 4 ...
      {"d.Pick(7)", "307"},                              // ... loses against one implicit construction (3)
      {"d.Twice(1.25)", "2.5"},
      {"d.Twice(true)", "2"},
  };
  // Each call text is streamed into its expectation, so a failure names the case.
  for (const Case& c : cases) EXPECT_EQ(Eval(c.call), c.result) << c.call;
  EXPECT_TRUE(Errors().empty()) << LastError();
  // This checks the box built for d.Pick(7) after all the cases have run.
  EXPECT_EQ(CNumberBox::Alive(), 0) << "the implicit temporary was deleted after the call";
}

// Each report lists the candidates in binding order, then one line per argument, then the cause.
// The constructor's report is the only expected text without a trailing newline.
TEST_F(DispatchTest, ReportsExactTexts) {
  struct Case {
    const char* call;
    const char* text;
  };
  const Case cases[] = {
      {"d.Ambiguous(1)",
       "Can't match function to call d.Ambiguous, candidates are:\nd.Ambiguous(int)\nd.Ambiguous(float)\n"
       "Parameters are:\n* number\nCaused by: ambiguity.\n"},
      {"d.NeedsTwo()",
       "Can't match function to call d.NeedsTwo, candidates are:\nd.NeedsTwo(int, int)\nParameters are:\nNone\n"
       "Caused by: no one can be used.\n"},
      {"d.NeedsTwo('a', nil)",
       "Can't match function to call d.NeedsTwo, candidates are:\nd.NeedsTwo(int, int)\nParameters are:\n* string\n"
       "* lua type: nil\nCaused by: no one can be used.\n"},
      {"d.CThing(1, 2).Add(1, 2, 3)",
       "Can't match method to call 'd.CThing.Add', candidates are:\nAdd(int, int)\nParameters are:\n* number\n* "
       "number\n* number\nCaused by: no one can be used.\n"},
      {"d.CThing(1)",
       "Can't match constructor to create d.CThing, candidates are:\nCThing(int, int)\nParameters are:\n* number\n"
       "Caused by: no one can be used."},
      {"d.Pick({})",
       "Can't match function to call d.Pick, candidates are:\nd.Pick(const d.CBase&, const d.CBase&)\n"
       "d.Pick(const d.CNumberBox&)\nParameters are:\n* table\nCaused by: no one can be used.\n"},
  };
  for (const Case& c : cases) {
    // Cleared per case, so the size check counts only this call's report.
    Errors().clear();
    EXPECT_FALSE(Eval(c.call).empty());
    ASSERT_EQ(Errors().size(), 1u) << c.call;
    EXPECT_EQ(Errors()[0], c.text) << c.call;
  }
}

// The failed call leaves x nil, and the rest of the same chunk still runs and sets y.
TEST_F(DispatchTest, FailedCallReturnsNothingAndTheScriptGoesOn) {
  Run("x = d.NeedsTwo(1); y = 5");
  EXPECT_EQ(Eval("x"), "nil");
  EXPECT_EQ(Eval("y"), "5");
}

// 25 overloads of distinct signatures: two parameters, each of five types.
template <class A, class B>
int TakesTwo(A, B) {
  return 0;
}
// The fold expression binds TakesTwo<A, B> under the name F once for each B. Five calls with five
// types each make 5 x 5 = 25 overloads.
template <class A, class... B>
void AddTakesTwo(vexbind::Namespace& _namespace) {
  (_namespace.AddFunction(vexbind::Function("F", &TakesTwo<A, B>)), ...);
}

// m.F() with no arguments matches none of the 25 overloads. The test counts how many of them the
// report lists.
TEST_F(DispatchTest, ListsAtMostNineteenFunctionCandidates) {
  Bind([](vexbind::CHost& _host) {
    vexbind::Namespace many("m");
    AddTakesTwo<int, int, float, double, bool, const char*>(many);
    AddTakesTwo<float, int, float, double, bool, const char*>(many);
    AddTakesTwo<double, int, float, double, bool, const char*>(many);
    AddTakesTwo<bool, int, float, double, bool, const char*>(many);
    AddTakesTwo<const char*, int, float, double, bool, const char*>(many);
    _host.Bind(many);
  });
  Host().Run("m.F()");
  const std::string text = LastError();
  std::size_t lines = 0;
  // Only candidate lines begin with a newline followed by "m.F(". The header's "to call m.F," has
  // no parenthesis and is not counted.
  for (std::size_t at = text.find("\nm.F("); at != std::string::npos; at = text.find("\nm.F(", at + 1)) ++lines;
  EXPECT_EQ(lines, 19u) << text;
}

// NaN, infinities, a string, an object and a text with a zero byte all go through dispatch. Their
// results are ignored, and only the zero-byte text must produce the report checked below.
TEST_F(DispatchTest, BadNumbersAndTextsNeverCrash) {
  const char* calls[] = {"d.Twice(0/0)", "d.Twice(1/0)", "d.Twice(-1e308 * 10)", "d.CThing(1, 2).Add(0/0, 0)",
                         "d.CThing(1, 2).Overloaded('a\\0b')", "d.Twice('1')", "d.Twice(d.CThing(1, 2))"};
  for (const char* call : calls) Eval(call);
  // A normal call after the bad ones still reaches the const char* overload.
  EXPECT_EQ(Eval("d.CThing(1, 2).Overloaded('a')"), "2");
  ExpectReports({{"d.CThing(1, 2).Overloaded('a\\0b')", "d.CThing.Overloaded: a text holding a zero byte (byte 2 of 3) is refused: the engine would read it cut there\n"}});
}

}  // namespace
}  // namespace k47test
