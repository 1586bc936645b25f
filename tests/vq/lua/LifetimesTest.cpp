// What a script holds once the engine let go of it: a value of a watched class
// raises
// "<class>: the object is gone" at every use, a value of a counted class keeps
// its object, a view into an object lives no longer than the object's own value
// (also when a script calls its finaliser itself) and keeps it alive however it
// was read (through the closure cache, through a holder), a result declared as
// a copy outlives the storage it came from, and the metamethods only the layer
// calls refuse what a script passes.
#include <boost/intrusive_ptr.hpp>
#include <map>
#include <memory>
#include <vector>

#include "LuaTestFixture.h"
#include "TestClasses.h"
#include "vq/misc/RefCountedObj.h"
#include "vq/misc/WeakLink.h"

namespace k47test {
namespace {

class CWatched {
 public:
  explicit CWatched(int _value) : value(_value) {}
  int Get() const { return value; }
  const vq::misc::CLifeToken& GetLifeToken() const { return m_Life; }
  int value;

 private:
  vq::misc::CLifeToken m_Life;
};

// The engine's watched objects, by number: scripts get them by pointer, the
// engine frees them.
std::map<int, std::unique_ptr<CWatched>> g_Watched;
CWatched* Watched(int _value) {
  auto& slot = g_Watched[_value];
  slot = std::make_unique<CWatched>(_value);
  return slot.get();
}
void FreeWatched(int _value) { g_Watched.erase(_value); }
int UseWatched(const CWatched& _watched) { return _watched.value; }

class CCounted : public vq::misc::CRefCountedObj {
 public:
  explicit CCounted(int _id) : m_Id(_id) { ++Alive(); }
  ~CCounted() override { --Alive(); }
  int Id() const { return m_Id; }
  const Vec& Spot() const { return spot; }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
  Vec spot{3, 4};

 private:
  int m_Id;
};
boost::intrusive_ptr<CCounted> g_Held;
CCounted* Counted() { return g_Held.get(); }
void DropCounted() { g_Held.reset(); }
const Vec& CountedSpot(const CCounted& _counted) { return _counted.spot; }
// Scripts reach the counted object through its holder's up-cast; swap lets the
// holder go of it while the holder's own value lives on.
using CountedHolder = boost::intrusive_ptr<CCounted>;
CCounted* HeldCounted(CountedHolder* _holder) { return _holder->get(); }

// A record scripts make and own, with a member of a bound class that reads as a
// view; its objects are counted.
struct CRecord {
  CRecord() { ++Alive(); }
  CRecord(const CRecord& _other) : spot(_other.spot) { ++Alive(); }
  CRecord& operator=(const CRecord&) = default;
  ~CRecord() { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
  int Sum() const { return int(spot.x + spot.y); }
  Vec spot{1, 2};
};
Vec& RecordSpot(CRecord& _record) { return _record.spot; }

// Storage that the object replaces while it lives (a vector that grows): what
// its accessors name goes to scripts as copies.
struct CPool {
  std::vector<Vec> items{Vec(1, 2), Vec(3, 4)};
  const Vec& First() const { return items.front(); }
  Vec* Find(int _index) {
    return _index >= 0 && std::size_t(_index) < items.size() ? &items[std::size_t(_index)] : nullptr;
  }
  void Grow() {
    for (int i = 0; i < 64; ++i) items.emplace_back(float(i), 0.f);
    items.front().x = -1;
  }
};
const Vec& PoolBack(const CPool& _pool) { return _pool.items.back(); }

class LifetimesTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(
          vexbind::Namespace("t")
              .AddClass(vexbind::Class<Vec>("Vec").Member("x", &Vec::x).Member("y", &Vec::y))
              .AddClass(
                  vexbind::Class<CWatched>("CWatched").Method("Get", &CWatched::Get).Member("value", &CWatched::value))
              .AddClass(vexbind::Class<CCounted>("CCounted")
                            .Constructor<int>()
                            .Method("Id", &CCounted::Id)
                            .Method("Spot", &CCounted::Spot)
                            .Member("spot", &CCounted::spot)
                            .Property("Place", &CountedSpot))
              .AddClass(vexbind::Class<CountedHolder>("CCountedPtr")
                            .UpCast(&HeldCounted)
                            .Constructor<CCounted*>()
                            .HolderSwap())
              .AddClass(vexbind::Class<CRecord>("CRecord")
                            .Constructor<>()
                            .Method("Sum", &CRecord::Sum)
                            .Member("spot", &CRecord::spot)
                            .Property("Place", &RecordSpot))
              .AddClass(vexbind::Class<CPool>("CPool")
                            .Constructor<>()
                            .Method("Grow", &CPool::Grow)
                            .Method("First", vexbind::CopyResult(&CPool::First))
                            .Method("Find", vexbind::CopyResult(&CPool::Find))
                            .Property("Back", vexbind::CopyResult(&PoolBack)))
              .AddFunction(vexbind::Function("Watched", &Watched))
              .AddFunction(vexbind::Function("FreeWatched", &FreeWatched))
              .AddFunction(vexbind::Function("UseWatched", &UseWatched))
              .AddFunction(vexbind::Function("Counted", &Counted))
              .AddFunction(vexbind::Function("DropCounted", &DropCounted)));
    });
  }
  void TearDown() override {
    Run("w = nil c = nil r = nil v = nil o = nil h = nil p = nil first = nil found = nil missing = nil back = nil");
    Collect();
    g_Watched.clear();
    g_Held.reset();
    LuaTest::TearDown();
  }
};

TEST_F(LifetimesTest, EveryUseOfAWatchedObjectThatIsGoneIsAScriptError) {
  Run("w = t.Watched(5)");
  ExpectResults({{"w.Get() + w.value + t.UseWatched(w)", "15"}});
  FreeWatched(5);
  ExpectReports({
      {"w.Get()", "t.CWatched: the object is gone"},
      {"local x = w.value", "t.CWatched: the object is gone"},
      {"w.value = 3", "t.CWatched: the object is gone"},
      {"t.UseWatched(w)", "t.CWatched: the object is gone"},
      {"__cast(w, 't.CWatched')", "t.CWatched: the object is gone"},
  });
  // A new object at the freed one's address is not the one the script kept.
  Watched(5);
  ExpectReports({{"w.Get()", "t.CWatched: the object is gone"}});
}

TEST_F(LifetimesTest, AValueOfACountedObjectKeepsItAfterTheEngineLetGo) {
  g_Held = new CCounted(7);
  Run("c = t.Counted()");
  DropCounted();
  Collect();
  EXPECT_EQ(CCounted::Alive(), 1);
  ExpectResults({{"c.Id()", "7"}});
  Run("c = nil");
  Collect();
  EXPECT_EQ(CCounted::Alive(), 0);
}

TEST_F(LifetimesTest, AViewOfAnObjectWhoseFinaliserAScriptCalledReadsAsGone) {
  Run("r = t.CRecord() v = r.spot");
  ExpectResults({{"v.x + r.Sum()", "4"}});
  ExpectReports({
      {"getmetatable(r).__gc(r) local x = v.x", "t.Vec: the object is gone"},
      {"v.y = 5", "t.Vec: the object is gone"},
  });
  // Called again, or with another class's value, it frees nothing twice.
  m_Host->m_Errors.clear();
  Run("o = t.CRecord() getmetatable(r).__gc(r) getmetatable(r).__gc(o) "
      "getmetatable(o).__gc(o)");
  EXPECT_TRUE(m_Host->m_Errors.empty()) << LastError();
}

TEST_F(LifetimesTest, TheClosureCachesIndexRefusesWhatAScriptPasses) {
  // The fifth read of a method gives the object its closure cache.
  Run("r = t.CRecord() for i = 1, 5 do local f = r.Sum end");
  ExpectResults({
      {"getmetatable(getmetatable(r).__index).__index(5, 'Sum')", "nil"},
      {"getmetatable(getmetatable(r).__index).__index({}, 'Sum')", "nil"},
      {"getmetatable(getmetatable(r).__index).__index()", "nil"},
      {"r.Sum()", "3"},
  });
}

TEST_F(LifetimesTest, AMemberReadThroughTheClosureCacheChecksTheObjectAndTheCache) {
  // The fifth read of a method gives the object its closure cache; the member read before
  // the check takes the short way through it.
  Run("w = t.Watched(4) for i = 1, 5 do local f = w.Get end local v = w.value");
  ExpectResults({{"w.value", "4"}});
  FreeWatched(4);
  ExpectReports({{"local x = w.value", "t.CWatched: the object is gone"}});
  // A cache whose object a script replaced reads nothing through it.
  Run("r = t.CRecord() for i = 1, 5 do local f = r.Sum end local s = r.spot "
      "cache = getmetatable(r).__index");
  ExpectResults({{"r.spot.y", "2"}});
  for (const char* replacement : {"5", "{}", "t.Watched(6)", "nil"}) {
    Run(std::string("rawset(cache, 1, ") + replacement + ")");
    EXPECT_EQ(Eval("r.spot"), "nil") << replacement;
  }
}

TEST_F(LifetimesTest, AViewReadThroughTheClosureCacheKeepsItsOwnerAlive) {
  // The fifth read of a method gives the record its closure cache; the reads of
  // the member and the property before it let the cache serve them at once.
  for (const char* read : {"r.spot", "r.Place"}) {
    SCOPED_TRACE(read);
    Run(std::string("r = t.CRecord() for i = 1, 5 do local f, g = r.Sum, ") + read + " end v = " + read +
        " r = nil");
    Collect();
    EXPECT_EQ(CRecord::Alive(), 1);
    ExpectResults({{"v.x + v.y", "3"}});
    Run("v.x = 5");
    ExpectResults({{"v.x", "5"}});
    Run("v = nil");
    Collect();
    EXPECT_EQ(CRecord::Alive(), 0);
  }
}

TEST_F(LifetimesTest, AViewReachedThroughAHoldersUpCastKeepsTheObjectTheHolderLetGo) {
  for (const char* reach : {"h.Spot()", "h.spot", "h.Place"}) {
    SCOPED_TRACE(reach);
    Run(std::string("h = t.CCountedPtr(t.CCounted(8)) v = ") + reach + " h.swap(t.CCountedPtr(nil))");
    Collect();
    EXPECT_EQ(CCounted::Alive(), 1);
    ExpectResults({{"v.x + v.y", "7"}});
    Run("v = nil h = nil");
    Collect();
    EXPECT_EQ(CCounted::Alive(), 0);
  }
}

TEST_F(LifetimesTest, AResultDeclaredAsACopyOutlivesTheStorageItCameFrom) {
  Run("p = t.CPool() first = p.First() found = p.Find(1) missing = p.Find(2) back = p.Back found.x = 7 "
      "p.Grow() p = nil");
  Collect();
  ExpectResults({
      {"first.x .. ' ' .. first.y", "1 2"},
      {"found.x .. ' ' .. found.y", "7 4"},
      {"missing", "nil"},
      {"back.x .. ' ' .. back.y", "3 4"},
      {"__get_typeex(first)", "t.Vec const owned"},
      {"__get_typeex(found)", "t.Vec owned"},
  });
  // What the copy was made of is untouched by a write to the copy.
  Run("p = t.CPool() found = p.Find(0) found.x = 9");
  ExpectResults({{"p.First().x", "1"}});
}

}  // namespace
}  // namespace k47test
