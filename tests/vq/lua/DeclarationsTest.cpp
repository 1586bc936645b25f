// What declarations can say besides plain methods: several policies at once, parameters
// the native side fills in, one overload picked by its signature, and type texts.
#include "LuaTestFixture.h"
#include "TestClasses.h"

namespace k47test {
namespace {
// EnumValues below gives the range Left to Right, so the script's 2 is refused.
enum class Align { Left = 0, Right = 1 };
}  // namespace
}  // namespace k47test

// The specialisation belongs to namespace vexbind, which is why the test's namespaces close around
// it and then reopen.
template <>
struct vexbind::EnumValues<k47test::Align> : vexbind::EnumRange<k47test::Align::Left, k47test::Align::Right> {};

namespace k47test {
namespace {

// Only the default constructor and the members y and w are bound; x and h stay out of scripts'
// reach.
struct Box {
  float x = 0, y = 0, w = 0, h = 0;
};

// A two-row tree: rows are 10 high, the row at y finds its node and the row's box.
class CTree {
 public:
  CThing* Node(int _row) { return &m_Nodes[_row]; }
  // The row is int(y / 10): y 15 gives row 1 and the box {0, 10, 100, 10}; y 50 gives row 5, out
  // of range, so the node is null and the box zeroed; y -5 truncates to row 0.
  void FindNodeByPos(const Vec& _position, CThing*& _node, Box& _row) {
    _node = nullptr;
    _row = Box();
    const int row = int(_position.y / 10);
    if (row < 0 || row > 1) return;
    _node = &m_Nodes[row];
    _row = Box{0, float(row * 10), 100, 10};
  }

 private:
  CThing m_Nodes[2] = {CThing(1), CThing(2)};
};
}  // namespace
}  // namespace k47test

VEXBIND_LIVES_WITH_PROCESS(k47test::CTree);

namespace k47test {
namespace {

CTree g_Tree;
CTree* Tree() { return &g_Tree; }

// On a zero divisor it returns false and leaves both outputs unwritten, and the test expects the
// script to receive 0 for each.
bool Divide(int _a, int _b, int& _quotient, int& _remainder) {
  if (_b == 0) return false;
  _quotient = _a / _b;
  _remainder = _a % _b;
  return true;
}

// Keeps what it is given and hands out a new object in exchange.
CThing* g_Given = nullptr;
// The policies make Lua own the new result and take the argument from Lua: given 4, the new object
// holds 5.
CThing* Exchange(CThing* _given) {
  g_Given = _given;
  return new CThing(_given ? _given->value + 1 : 0);
}

int Aligned(Align _align) { return int(_align); }
float BoxWidth(const Box& _box) { return _box.w; }
// The int overload doubles and the double one multiplies by 2.5, so the result shows which ran: 2
// gives 4 or 5.
int Twice(int _value) { return _value * 2; }
double Twice(double _value) { return _value * 2.5; }

class DeclarationsTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("dc")
                     .AddClass(vexbind::Class<Vec>("Vec").Constructor<float, float>())
                     .AddClass(vexbind::Class<Box>("Box")
                                   .TypeText("FloatRect")
                                   .Constructor<>()
                                   .Member("y", &Box::y)
                                   .Member("w", &Box::w))
                     .AddClass(vexbind::Class<CThing>("CThing")
                                   .Constructor<int>()
                                   .Method("Get", &CThing::Get)
                                   .Method("Plain", vexbind::Overload<int()>(&CThing::ConstOrNot))
                                   .Method("Const", vexbind::Overload<int() const>(&CThing::ConstOrNot))
                                   .Method("One", vexbind::Overload<int(int)>(&CThing::Overloaded))
                                   .Method("Two", vexbind::Overload<int (CThing::*)(int, int)>(&CThing::Overloaded)))
                     .AddClass(vexbind::Class<CTree>("CTree").Method("FindNodeByPos",
                                                                     vexbind::Out<3>(&CTree::FindNodeByPos)))
                     .AddFunction(vexbind::Function("Tree", &Tree))
                     .AddFunction(vexbind::Function("Divide", vexbind::Out<3, 4>(&Divide)))
                     .AddFunction(vexbind::Function("Exchange", &Exchange,
                                                    vexbind::Policies(vexbind::Adopt(-1), vexbind::AdoptArgument<CThing>(1))))
                     .AddFunction(vexbind::Function("Aligned", &Aligned))
                     .AddFunction(vexbind::Function("BoxWidth", &BoxWidth))
                     .AddFunction(vexbind::Function("Twice", vexbind::Overload<double(double)>(&Twice)))
                     .AddFunction(vexbind::Function("TwiceInt", vexbind::Overload<int(int)>(&Twice))));
    });
    // Reset after binding, so the live count reflects only the objects this test makes.
    CLiveCount::Alive() = 0;
  }
};

TEST_F(DeclarationsTest, SeveralPoliciesActOnTheResultAndAnArgument) {
  Run("given = dc.CThing(4); made = dc.Exchange(given)");
  EXPECT_EQ(Eval("__get_typeex(given)"), "dc.CThing") << "the native side keeps the argument";
  EXPECT_EQ(Eval("__get_typeex(made)"), "dc.CThing owned") << "Lua owns the result";
  EXPECT_EQ(Eval("made.Get()"), "5");
  Run("given = nil; made = nil");
  Collect();
  // Only the given object survives collection, so the test deletes it itself and clears g_Given.
  EXPECT_EQ(CLiveCount::Alive(), 1) << "only the given object, which the native side kept";
  delete g_Given;
  g_Given = nullptr;
}

TEST_F(DeclarationsTest, OutParametersComeBackAfterTheResult) {
  ExpectResults({
      {"(function() local ok, q, r = dc.Divide(7, 2) return tostring(ok) .. q .. r end)()", "true31"},
      {"(function() local ok, q, r = dc.Divide(7, 0) return tostring(ok) .. q .. r end)()", "false00"},
      {"(function() local node, row = dc.Tree().FindNodeByPos(dc.Vec(5, 15)) "
       "return node.Get() .. ' ' .. row.y .. ' ' .. row.w end)()",
       "2 10 100"},
      {"(function() local node, row = dc.Tree().FindNodeByPos(dc.Vec(5, 50)) return tostring(node) .. ' ' .. row.w end)()",
       "nil 0"},
      {"(function() local node, row = dc.Tree().FindNodeByPos(dc.Vec(5, 5)) "
       "return __get_typeex(node) .. ', ' .. __get_typeex(row) end)()",
       "dc.CThing, dc.Box owned"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
  // Outputs can't be passed in: the only candidate takes two ints, so four numbers match nothing.
  ExpectReports({{"dc.Divide(7, 2, 0, 0)",
                  "Can't match function to call dc.Divide, candidates are:\ndc.Divide(int, int)\nParameters are:\n* "
                  "number\n* number\n* number\n* number\nCaused by: no one can be used.\n"}});
}

TEST_F(DeclarationsTest, OverloadPicksOneFunctionBySignature) {
  ExpectResults({
      {"dc.CThing(1).Plain()", "1"}, {"dc.CThing(1).Const()", "2"}, {"__const(dc.CThing(1)).Const()", "2"},
      {"dc.CThing(1).One(5)", "1"},  {"dc.CThing(1).Two(5, 6)", "3"}, {"dc.Twice(2)", "5"}, {"dc.TwiceInt(2)", "4"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(DeclarationsTest, EnumsAndNamedClassesShowTheirTypeTexts) {
  EXPECT_EQ(Eval("dc.Aligned(1)"), "1");
  EXPECT_EQ(Eval("dc.BoxWidth(dc.Box())"), "0");
  // A text is not taken for an enum and 2 lies outside its range; the reports name the enum by its
  // native type and Box by its type text as a const reference.
  ExpectReports({
      {"dc.Aligned('left')",
       "Can't match function to call dc.Aligned, candidates are:\ndc.Aligned(enum k47test::(anonymous "
       "namespace)::Align)\nParameters are:\n* string\nCaused by: no one can be used.\n"},
      {"dc.Aligned(2)",
       "Can't match function to call dc.Aligned, candidates are:\ndc.Aligned(enum k47test::(anonymous "
       "namespace)::Align)\nParameters are:\n* number\nCaused by: no one can be used.\n"},
      {"dc.BoxWidth(1)",
       "Can't match function to call dc.BoxWidth, candidates are:\ndc.BoxWidth(const FloatRect&)\nParameters are:\n* "
       "number\nCaused by: no one can be used.\n"},
  });
  EXPECT_EQ(Eval("__get_type(dc.Box())"), "dc.Box") << "the text is for reports only";
}

}  // namespace
}  // namespace k47test
