// Script objects: constructing, pushing by pointer and by value, ownership and adoption,
// const objects, method closures and the type functions.
#include "LuaTestFixture.h"
#include "TestClasses.h"
#include "vq/misc/RefCountedObj.h"

#include <memory>
#include <utility>

#include <boost/intrusive_ptr.hpp>

namespace k47test {
namespace {

// Stands for an object the engine owns, never deleted by a script. Its value starts at 5, which
// later tests expect, so a test that changes it sets it back. It is built before any count is
// reset to zero, so if a script deleted it, the live count would drop to -1 instead of reading 0.
CThing g_Engine(5);
CThing* EngineThing() { return &g_Engine; }
CThing* g_LastMade = nullptr;
// Records each object it makes in g_LastMade. This lets the "result not adopted" case delete what
// the script left alive. It is bound twice: as MakeThing with Adopt(-1), so the script owns the
// result, and as MakeThingUnowned without it.
CThing* MakeThing() { return g_LastMade = new CThing(9); }
CThing* g_Kept = nullptr;
// A free function bound as the method Keep: its first parameter receives the object the method is
// called on. With Adopt(0) that object passes to the native side, which keeps it in g_Kept so the
// ownership test can delete it.
int KeepSelf(CThing& _thing) {
  g_Kept = &_thing;
  return _thing.value;
}
CShared* g_SharedHeld = nullptr;
void HoldShared(CShared* _shared) {
  // Adds the engine's own reference before storing the pointer. The shared test later drops it
  // with intrusive_ptr_release, which takes CShared::Alive() from 1 to 0.
  intrusive_ptr_add_ref(_shared);
  g_SharedHeld = _shared;
}

// A reference-counted class that counts its live instances in a function-local static. Tests set
// the count to 0 before they run, then read it after collection.
class CWidgetLike : public vq::misc::CRefCountedObj {
 public:
  explicit CWidgetLike(int _id = 0) : m_Id(_id) { ++Alive(); }
  int Id() const { return m_Id; }
  ~CWidgetLike() override { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }

 private:
  int m_Id;
};
// Assigning a raw pointer to this intrusive_ptr adds a reference. Tests call reset() to drop the
// engine's reference, which deletes the object once no script still holds it.
boost::intrusive_ptr<CWidgetLike> g_EngineHeld;
void HoldWidget(CWidgetLike* _widget) { g_EngineHeld = _widget; }
using CWidgetLikePtr = boost::intrusive_ptr<CWidgetLike>;
// The up-cast of the holder class. It lets a CWidgetLikePtrT stand where a CWidgetLike is wanted,
// as in t.HoldWidget(h), and yields null for an empty holder.
CWidgetLike* HeldWidget(CWidgetLikePtr* _holder) { return _holder->get(); }
using CWidgetPair = std::pair<CWidgetLikePtr, int>;
// A holder that deletes its object when the last copy goes.
using CThingShared = std::shared_ptr<CThing>;
CThing* SharedThing(CThingShared* _holder) { return _holder->get(); }
// Takes the holder by const reference, so a plain t.CThing passed from a script is wrapped in a
// temporary holder that adopts it. For example, UseShared(1, o) with o.value 3 returns 4, and the
// temporary deletes o when the call ends.
int UseShared(int _tag, const CThingShared& _shared) { return _tag + _shared->value; }

class ObjectsTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    // AdoptArgument<T>(1) on a constructor makes the new holder take over the object passed to it.
    // HolderSwap adds the swap method that the closure test calls as h.swap.
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("t")
                     .AddClass(vexbind::Class<CThing>("CThing")
                                   .Constructor<>()
                                   .Constructor<int>()
                                   .Constructor<int, int>()
                                   .Method("Get", &CThing::Get)
                                   .Method("Set", &CThing::Set)
                                   .Method("Self", &CThing::Self)
                                   .Method("ConstSelf", &CThing::ConstSelf)
                                   .Method("Copy", &CThing::Copy)
                                   .Method("Null", &CThing::Null)
                                   .Method("Take", &CThing::Take, vexbind::AdoptArgument<CThing>(1))
                                   .Method("Keep", &KeepSelf, vexbind::Adopt(0))
                                   .Member("value", &CThing::value))
                     .AddClass(vexbind::Class<CShared>("CShared").Constructor<>().Method("Value", &CShared::Value))
                     .AddFunction(vexbind::Function("EngineThing", &EngineThing))
                     .AddFunction(vexbind::Function("MakeThing", &MakeThing, vexbind::Adopt(-1)))
                     .AddFunction(vexbind::Function("MakeThingUnowned", &MakeThing))
                     .AddFunction(vexbind::Function("HoldShared", &HoldShared))
                     .AddClass(vexbind::Class<CWidgetLike>("CWidgetLike")
                                   .Constructor<>()
                                   .Constructor<int>()
                                   .Method("Id", &CWidgetLike::Id))
                     .AddClass(vexbind::Class<CWidgetLikePtr>("CWidgetLikePtrT")
                                   .UpCast(&HeldWidget)
                                   .Constructor<CWidgetLike*>(vexbind::AdoptArgument<CWidgetLike>(1))
                                   .Method("get", &CWidgetLikePtr::get)
                                   .HolderSwap())
                     .AddClass(vexbind::Class<CWidgetPair>("CWidgetPair")
                                   .Constructor<>()
                                   .Member("first", &CWidgetPair::first)
                                   .Member("second", &CWidgetPair::second))
                     .AddClass(vexbind::Class<CThingShared>("CThingShared")
                                   .UpCast(&SharedThing)
                                   .Constructor<CThing*>(vexbind::AdoptArgument<CThing>(1)))
                     .AddFunction(vexbind::Function("UseShared", &UseShared))
                     .AddFunction(vexbind::Function("HoldWidget", &HoldWidget)));
    });
    // Runs after binding, so each test counts live CThing objects from zero.
    CLiveCount::Alive() = 0;
  }
};

// Each case runs make, drops o, collects, then compares the live count. An object the native side
// took over is deleted through nativeHolder afterwards.
struct OwnershipCase {
  const char* name;
  const char* make;        // a chunk that sets the global o
  int aliveAfterCollect;   // live CThing objects after o is dropped and collected
  CThing** nativeHolder;   // where the native side keeps an object it took over
};

TEST_F(ObjectsTest, OwnershipFollowsHowTheObjectReachedTheScript) {
  const OwnershipCase cases[] = {
      {"constructed by the script", "o = t.CThing(3)", 0, nullptr},
      {"returned by pointer", "o = t.EngineThing()", 0, nullptr},
      {"returned by value", "o = t.EngineThing().Copy()", 0, nullptr},
      {"result adopted by Lua", "o = t.MakeThing()", 0, nullptr},
      {"result not adopted", "o = t.MakeThingUnowned()", 1, &g_LastMade},
      {"argument adopted by the native side", "o = t.CThing(1); t.EngineThing().Take(o)", 1, &g_Engine.m_Taken},
      {"object adopted by its own method", "o = t.CThing(1); o.Keep()", 1, &g_Kept},
  };
  for (const OwnershipCase& c : cases) {
    // Reset for each case, so one case's leftovers never count against the next.
    CLiveCount::Alive() = 0;
    Run(c.make);
    Run("o = nil");
    Collect();
    EXPECT_EQ(CLiveCount::Alive(), c.aliveAfterCollect) << c.name;
    // Deletes what the native side kept and clears the holder. A later test reads g_Engine.m_Taken
    // as null.
    if (c.nativeHolder) {
      delete *c.nativeHolder;
      *c.nativeHolder = nullptr;
    }
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ObjectsTest, TypeTextsTellConstAndOwned) {
  Run("o = t.CThing(3)");
  // __get_typeex appends "const" and "owned". The result of ConstSelf is const but not owned. With
  // no argument __get_type gives nil, with two it reports the second, and __const returns a number
  // unchanged.
  EXPECT_EQ(Eval("__get_typeex(o)"), "t.CThing owned");
  EXPECT_EQ(Eval("__get_typeex(__const(o))"), "t.CThing const owned");
  EXPECT_EQ(Eval("__get_typeex(t.EngineThing().ConstSelf())"), "t.CThing const");
  EXPECT_EQ(Eval("__get_type()"), "nil");
  EXPECT_EQ(Eval("__get_type(5, o)"), "t.CThing");
  EXPECT_EQ(Eval("__get_type(5)"), "number");
  EXPECT_EQ(Eval("__get_rtti_type(o)"), "k47test::CThing");
  EXPECT_EQ(Eval("__const(5)"), "5");
}

TEST_F(ObjectsTest, ConstObjectsReachOnlyConstMethodsAndRefuseAssignments) {
  Run("o = __const(t.CThing(3))");
  EXPECT_EQ(Eval("o.Get()"), "3");
  // Chunks expected to fail run through Host(), and LastError() is read right after.
  Host().Run("o.Set(4)");
  EXPECT_EQ(LastError(),
            "Can't match method to call 't.CThing.Set const', candidates are:\nSet(int)\nParameters are:\n* number\n"
            "Caused by: no one can be used.\n");
  Host().Run("o.value = 4");
  EXPECT_EQ(LastError(), "MetaOperatorNewIndex: can't assign a value to a member 'value' of a const object.\n");
  // __const(o, false) lifts const from an object the script owns, so Set is matched again.
  Run("__const(o, false); o.Set(4)");
  EXPECT_EQ(Eval("o.Get()"), "4");
  // What the engine hands out const may be its read-only data: that stays const.
  Run("c = t.EngineThing().ConstSelf()");
  // An object handed out const keeps its const even when the script asks to lift it.
  // g_Engine.value still reading 5 shows that the refused assignment never reached the engine.
  ExpectReports({{"__const(c, false)", "__const: the object was handed out read-only and stays const.\n"},
                 {"c.value = 9", "MetaOperatorNewIndex: can't assign a value to a member 'value' of a const object.\n"}});
  EXPECT_EQ(g_Engine.value, 5);
}

TEST_F(ObjectsTest, PushesMakeNewObjectsAndNullIsNil) {
  // Every push makes a new script object, so two pushes of one pointer do not compare equal.
  EXPECT_EQ(Eval("t.EngineThing() == t.EngineThing()"), "false");
  EXPECT_EQ(Eval("t.EngineThing().Null()"), "nil");
  Run("t.EngineThing().Self().Set(6)");
  EXPECT_EQ(g_Engine.value, 6);
  Run("c = t.EngineThing().Copy(); c.Set(99)");
  EXPECT_EQ(g_Engine.value, 6);
  // Sets the shared engine object back for later tests.
  g_Engine.value = 5;
  Run("c = nil");
}

TEST_F(ObjectsTest, MethodClosureKeepsItsObjectAlive) {
  // The closure f holds its object. After o is dropped and collected, one CThing is still alive
  // until f is cleared.
  Run("local o = t.CThing(8); f = o.Get; o = nil");
  Collect();
  EXPECT_EQ(CLiveCount::Alive(), 1);
  EXPECT_EQ(Eval("f()"), "8");
  Run("f = nil");
  Collect();
  EXPECT_EQ(CLiveCount::Alive(), 0);
}

TEST_F(ObjectsTest, CoroutinesCallBoundMethods) {
  Run("co = coroutine.create(function(o) coroutine.yield(o.Get()) return t.CThing(4).Get() end)");
  // The first resume passes the engine object, whose Get yields 5. The second resume runs to the
  // end and returns 4 from a new object.
  EXPECT_EQ(Eval("select(2, coroutine.resume(co, t.EngineThing()))"), "5");
  EXPECT_EQ(Eval("select(2, coroutine.resume(co))"), "4");
  Run("co = nil");
}

TEST_F(ObjectsTest, ColonCallFailsToMatch) {
  Run("o = t.CThing(3)");
  // A colon call passes o as an extra argument, so Get() with no parameters does not match. The
  // report lists the object as the extra parameter.
  Host().Run("o:Get()");
  EXPECT_EQ(LastError(),
            "Can't match method to call 't.CThing.Get', candidates are:\nGet() const\nParameters are:\n* custom class: "
            "t.CThing\nCaused by: no one can be used.\n");
}

TEST_F(ObjectsTest, SharedObjectLivesWhileEitherSideHoldsIt) {
  CShared::Alive() = 0;
  Run("s = t.CShared(); t.HoldShared(s); s = nil");
  Collect();
  EXPECT_EQ(CShared::Alive(), 1) << "the engine still holds it";
  ASSERT_NE(g_SharedHeld, nullptr);
  intrusive_ptr_release(g_SharedHeld);
  EXPECT_EQ(CShared::Alive(), 0);
  Run("s = t.CShared()");
  Collect();
  EXPECT_EQ(CShared::Alive(), 1) << "Lua still holds it";
  Run("s = nil");
  Collect();
  EXPECT_EQ(CShared::Alive(), 0);
}

TEST_F(ObjectsTest, EngineReferenceCountedObjectMadeByAScriptOutlivesItsScriptObject) {
  CWidgetLike::Alive() = 0;
  // After collection only the engine's reference is left, so the count is 1.
  Run("w = t.CWidgetLike(); t.HoldWidget(w); w = nil");
  Collect();
  EXPECT_EQ(CWidgetLike::Alive(), 1);
  EXPECT_EQ(g_EngineHeld->GetRefCount(), 1u);
  g_EngineHeld.reset();
  EXPECT_EQ(CWidgetLike::Alive(), 0);
}

TEST_F(ObjectsTest, HolderKeepsAScriptMadeObjectAndPassesForIt) {
  CWidgetLike::Alive() = 0;
  Run("w = t.CWidgetLike(); h = t.CWidgetLikePtrT(w); w = nil");
  Collect();
  EXPECT_EQ(CWidgetLike::Alive(), 1) << "the holder keeps its reference";
  EXPECT_EQ(Eval("__cast(h, 't.CWidgetLike') ~= nil"), "true");
  // Casting the up-cast result back to the holder class gives nil.
  EXPECT_EQ(Eval("__cast(__cast(h, 't.CWidgetLike'), t.CWidgetLikePtrT)"), "nil") << "an up-cast has no way back";
  Run("t.HoldWidget(h); h = nil");
  Collect();
  EXPECT_EQ(CWidgetLike::Alive(), 1) << "the engine keeps its reference";
  g_EngineHeld.reset();
  EXPECT_EQ(CWidgetLike::Alive(), 0);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(ObjectsTest, MethodThroughAHolderActsOnWhatTheHolderHoldsWhenCalled) {
  CWidgetLike::Alive() = 0;
  // f is taken from h before the swap. After it, h holds object 2 and the other holder takes
  // object 1, which collection then deletes.
  Run("h = t.CWidgetLikePtrT(t.CWidgetLike(1)); before = h.Id(); f = h.Id; "
      "other = t.CWidgetLikePtrT(t.CWidgetLike(2)); h.swap(other); other = nil");
  Collect();
  EXPECT_EQ(CWidgetLike::Alive(), 1) << "the first object left with the other holder";
  EXPECT_EQ(Eval("before"), "1");
  EXPECT_EQ(Eval("h.Id()"), "2");
  EXPECT_EQ(Eval("f()"), "2") << "a closure taken before the swap";
  EXPECT_TRUE(Errors().empty()) << LastError();
  // Swapping with nil empties h and deletes object 2. Calling through the empty holder, or reading
  // a method from one, is reported.
  Run("h.swap(nil)");
  Collect();
  EXPECT_EQ(CWidgetLike::Alive(), 0);
  EXPECT_EQ(Eval("h.get()"), "nil");
  const char* const EMPTY_CALL =
      "GenericClass::LuaMethodCallProxieFunction: error - can't call Id through the empty t.CWidgetLikePtrT.\n";
  ExpectReports({
      {"f()", EMPTY_CALL},
      {"h.Id()", EMPTY_CALL},
      {"local id = t.CWidgetLikePtrT(nil).Id",
       "MetaOperatorIndex: error - can't reach Id through the empty t.CWidgetLikePtrT.\n"},
  });
  Run("h = nil; f = nil");
}

TEST_F(ObjectsTest, MethodClosureCalledAfterItsObjectWasFinalisedReports) {
  // The object is newer than the proxy, so the collector finalises it first.
  Run("do local p = newproxy(true); local o = t.CThing(8); local f = o.Get; "
      "getmetatable(p).__gc = function() late = f() end end");
  Collect();
  EXPECT_EQ(CLiveCount::Alive(), 0);
  EXPECT_EQ(Eval("late"), "nil");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0],
            "GenericClass::LuaMethodCallProxieFunction: error - can't call Get: its t.CThing object was collected.\n");
}

TEST_F(ObjectsTest, ImplicitConversionAdoptsTheValueItConverts) {
  CWidgetLike::Alive() = 0;
  Run("o = t.CThing(3); r = t.UseShared(1, o); o = nil");
  Collect();
  EXPECT_EQ(Eval("r"), "4");
  EXPECT_EQ(CLiveCount::Alive(), 0) << "deleted once, by the temporary holder that adopted it";
  // Assigning w to pair.first moves it into the pair's holder. Afterwards pair is owned and w no
  // longer reads "owned", yet pair.first still reaches object 4.
  Run("pair = t.CWidgetPair(); w = t.CWidgetLike(4); pair.first = w");
  EXPECT_EQ(Eval("__get_typeex(pair)"), "t.CWidgetPair owned");
  EXPECT_EQ(Eval("__get_typeex(w)"), "t.CWidgetLike");
  EXPECT_EQ(Eval("pair.first.Id()"), "4");
  Run("pair = nil; w = nil");
  Collect();
  EXPECT_EQ(CWidgetLike::Alive(), 0);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// A value converted for the call is deleted when the call ends, so the native side would keep
// a freed object: only an object of the class itself is handed over.
TEST_F(ObjectsTest, AnAdoptedArgumentMustBeAnObjectNotAValueConvertedForTheCall) {
  const char* const refused = "only an object of the class can be handed over, not a value converted to one\n";
  CLiveCount::Alive() = 0;
  CWidgetLike::Alive() = 0;
  // Both conversions are refused before the call. Take leaves m_Taken null, and no converted
  // object is left alive or deleted twice.
  ExpectReports({{"t.EngineThing().Take(5)", (std::string("t.CThing.Take: ") + refused).c_str()},
                 {"h = t.CWidgetLikePtrT(7)", (std::string("t.CWidgetLikePtrT constructor: ") + refused).c_str()}});
  EXPECT_EQ(g_Engine.m_Taken, nullptr);
  Collect();
  EXPECT_EQ(CLiveCount::Alive(), 0);
  EXPECT_EQ(CWidgetLike::Alive(), 0);
  // nil still hands over nothing.
  Run("h = t.CWidgetLikePtrT(nil)");
  EXPECT_EQ(Eval("h.get()"), "nil");
}

TEST_F(ObjectsTest, ForeignUserdataIsNeverReadAsOurs) {
  EXPECT_EQ(Eval("__get_type(io.stdout)"), "userdata");
  // A userdata the bindings did not make is typed only as userdata, and __const returns it
  // unchanged.
  EXPECT_EQ(Eval("__const(io.stdout) == io.stdout"), "true");
  Run("o = t.CThing(1)");
  Host().Run("o.Take(io.stdout)");
  EXPECT_EQ(LastError(),
            "Can't match method to call 't.CThing.Take', candidates are:\nTake(t.CThing*)\nParameters are:\n* "
            "userdata\nCaused by: no one can be used.\n");
  // A directory iterator of lfs is another foreign userdata. Only the report's closing line is
  // checked here.
  Host().Run("o.Take(lfs.dir('.'))");
  EXPECT_NE(LastError().find("Caused by: no one can be used."), std::string::npos);
}

}  // namespace
}  // namespace k47test
