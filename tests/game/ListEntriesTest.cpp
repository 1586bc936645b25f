// Every list of the game's states that hands scripts its own entries, against the same rows
// (vq/lua/bind/EntryRows.h): a write through an entry goes the way of the list's owner or is
// refused, and a kept entry or position names its element, never a new element that took the
// freed one's place. The timeline's lists run the rows in test_vq_lua_bind (TimeLineBindTest).
#include "game/GameLuaBind.h"
#include "game/RecordTable.h"
#include "quest/QuestLuaBind.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/bind/EntryRows.h"

namespace k47test {
namespace {

class ListEntriesTest : public LuaTest {
 protected:
  void SetUp() override {
    vq::diag::message::Supress(true);
    // Named, so that a Lua widget finds its handlers here.
    m_Host = std::make_unique<CRecordingLua>("entries");
    vq::lua::BindVQ(Host());
    k47::BindGame(Host());
    qe::BindQE(Host());
    k47::g_RecordTable::Instance().Clear();
    m_Top = lua_gettop(L());
  }
  void TearDown() override {
    Run("collectgarbage()");
    k47::g_RecordTable::Instance().Clear();
    LuaTest::TearDown();
  }
};

// The functions every prelude shares: Walk over Entries with Name.
constexpr const char* WALK =
    "function Walk() local t = {} local it = Entries() while not it.IsEnd() do t[#t + 1] = Name(it.Get()) it.Next() "
    "end return table.concat(t, ' ') end ";

std::string Prelude(const char* _list) { return std::string(WALK) + _list; }

// A quest object's id as a text (the quest binds std::string results as std.string), and the
// quest's elements numbered n.
constexpr const char* QUEST_NAMES =
    "function Text(s) return type(s) == 'string' and s or s.c_str() end "
    "function Image(n) local o = qe.CImageObject() o.SetId(tostring(n)) return o end "
    "function Area(n) local a = qe.CArea() a.SetId(tostring(n)) return a end "
    "function Scene(n) local s = qe.CScene() s.SetId(tostring(n)) return s end "
    "function Level(n) local l = qe.CLevel() l.SetId(tostring(n)) return l end "
    "function Corner(n) return qe.CAreaPoint(vq.misc.FloatVector(n, n)) end ";

// A list of the quest's, whose owner inserts behind an element (at the front behind nil) and
// removes one by its object.
struct QuestList {
  const char* owner;      // the owner's global
  const char* make;       // how the owner is made
  const char* insert;     // the owner's methods
  const char* remove;
  const char* count;
  const char* entries;
  const char* holder;     // the holder class of an element
  const char* element;    // the function of QUEST_NAMES that makes element n
  const char* name = "Text(e.get().GetId())";
};

std::string Prelude(const QuestList& _list) {
  const std::string owner = _list.owner;
  const std::string first = owner + "." + _list.entries + "().Get().get()";
  const std::string add = owner + "." + _list.insert + "(" + _list.element + "(n), nil)";
  return Prelude((std::string(QUEST_NAMES) + owner + " = " + _list.make + " for n = 3, 1, -1 do " + add + " end " +
                  "function Entries() return " + owner + "." + _list.entries + "() end " +
                  "function Name(e) return " + _list.name + " end " +
                  "function Write(e, n) e.swap(" + _list.holder + "(" + _list.element + "(n))) end " +
                  "function Clear() while " + owner + "." + _list.count + "() > 0 do " + owner + "." + _list.remove +
                  "(" + first + ") end end " +
                  "function Append(n) " + add + " end " +
                  "InsertFront = Append " +
                  "function RemoveFirst() " + owner + "." + _list.remove + "(" + first + ") end ")
                     .c_str());
}

const std::string WIDGETS = Prelude(
    "W = vq.gui.CWidget p = W('p', 0, 0) for i = 3, 1, -1 do p.AddWidget(W(tostring(i), 0, 0)) end "
    "function Entries() return p.GetWidgets() end "
    "function Name(e) return e.get().GetId().c_str() end "
    "function Write(e, n) e.swap(vq.gui.CWidgetPtrT(W(tostring(n), 0, 0))) end "
    "function Clear() p.RemoveAllWidgets() end "
    "function Append(n) p.AddWidget(W(tostring(n), 0, 0)) end "
    "InsertFront = Append "
    "function RemoveFirst() p.RemoveWidget(p.GetWidgets().Get().get()) p.Update() end ");

const std::string GROUP_STATES = Prelude(QuestList{"g", "qe.CSceneGroup()", "InsertChild", "RemoveChild", "EnumChilds",
                                                   "GetChilds", "qe.CBaseSceneObjectPtrT", "Image"});
const std::string SCENE_OBJECTS = Prelude(QuestList{"s", "qe.CScene()", "InsertObject", "RemoveObject", "EnumObjects",
                                                    "GetObjects", "qe.CBaseSceneObjectPtrT", "Image"});
const std::string SCENE_AREAS = Prelude(QuestList{"s", "qe.CScene()", "InsertArea", "RemoveArea", "EnumAreas",
                                                  "GetAreas", "qe.CBaseSceneObjectPtrT", "Area"});
const std::string LEVEL_SCENES = Prelude(QuestList{"lvl", "qe.CLevel()", "InsertScene", "RemoveScene", "EnumScenes",
                                                   "GetScenes", "qe.CScenePtrT", "Scene"});
const std::string QUEST_LEVELS = Prelude(QuestList{"q", "qe.CQuest()", "InsertLevel", "RemoveLevel", "EnumLevels",
                                                   "GetLevels", "qe.CLevelPtrT", "Level"});
const std::string AREA_CORNERS = Prelude(QuestList{"a", "qe.CArea()", "InsertPoint", "RemovePoint", "EnumPoints",
                                                   "GetPoints", "qe.CAreaPointPtrT", "Corner",
                                                   "tostring(e.get().GetPos().X)"});

// The scene's list of every leaf follows its objects: each change makes it anew.
const std::string SCENE_LEAVES = Prelude(
    (std::string(QUEST_NAMES) +
     "s = qe.CScene() for i = 3, 1, -1 do s.InsertObject(Image(i), nil) end s.UpdateTotalChildList() "
     "function Entries() return s.GetChilds() end "
     "function Name(e) return Text(e.get().GetId()) end "
     "function Write(e, n) e.swap(qe.CBaseSceneObjectPtrT(Image(n))) end "
     "function Clear() while s.EnumObjects() > 0 do s.RemoveObject(s.GetObjects().Get().get()) end "
     "s.UpdateTotalChildList() end "
     "function Append(n) s.InsertObject(Image(n), nil) s.UpdateTotalChildList() end "
     "InsertFront = Append "
     "function RemoveFirst() s.RemoveObject(s.GetObjects().Get().get()) s.UpdateTotalChildList() end ")
        .c_str());

const std::string BOX_ITEMS = Prelude(
    (std::string(QUEST_NAMES) +
     "b = qe.CObjectsBox() for i = 3, 1, -1 do b.InsertObject(Image(i), nil) end "
     "function Entries() return b.GetObjects() end "
     "function Name(e) return Text(e.Item.get().GetId()) end "
     "function Write(e, n) e.Item = Image(n) end "
     "function Clear() b.Clear() end "
     "function Append(n) b.InsertObject(Image(n), nil) end "
     "InsertFront = Append "
     "function RemoveFirst() b.RemoveObject(Name(b.GetObjects().Get())) end ")
        .c_str());

// The script's own list of display modes, named by their widths.
const std::string DISPLAY_MODES = Prelude(
    "function Mode(n) local l = vq.graphics.CRenderer.ResolutionsT(1) l.front().Width = n return l.front() end "
    "modes = vq.graphics.CRenderer.ResolutionsT() for i = 1, 3 do modes.push_back(Mode(i)) end "
    "function Entries() local it = modes.begin() return { IsEnd = function() if it == modes._end() then return true end "
    "local read = it.value return false end, Get = function() return it.value end, Next = function() it.inc() end } end "
    "function Name(e) return tostring(e.Width) end "
    "function Write(e, n) e.Width = n end "
    "function Clear() modes.clear() end "
    "function Append(n) modes.push_back(Mode(n)) end "
    "function InsertFront(n) modes.push_front(Mode(n)) end "
    "function RemoveFirst() modes.pop_front() end ");

TEST_F(ListEntriesTest, EveryListsEntriesGoTheirOwnersWayAndNameTheirElements) {
  const std::string cycle = "error: the widget cannot become a child of itself or of a widget within it";
  const std::string groupCycle = "error: a group cannot hold itself or a group that holds it";
  const std::string mismatch = "error: Can't match method to call";
  // LayerTop widgets written into the children's entries take the entries' places.
  const EntryList lists[] = {
      {"widget children", WIDGETS.c_str(), "101 102 103",
       "local g = W('g', 0, 0) g.AddWidget(p) Entries().Get().swap(vq.gui.CWidgetPtrT(g)) return Walk()", cycle.c_str()},
      {"a group's states", GROUP_STATES.c_str(), "101 102 103",
       "local outer = qe.CSceneGroup() outer.InsertChild(g, nil) Entries().Get().swap(qe.CBaseSceneObjectPtrT(outer)) "
       "return Walk()",
       groupCycle.c_str()},
      {"a scene's objects", SCENE_OBJECTS.c_str(), "101 102 103", "Entries().Get().swap(s) return Walk()", mismatch.c_str()},
      {"a scene's areas", SCENE_AREAS.c_str(), "101 102 103", "Entries().Get().swap(s) return Walk()", mismatch.c_str()},
      {"a scene's leaves", SCENE_LEAVES.c_str(), ENTRY_READ_ONLY, "Entries().Get().swap(s) return Walk()",
       mismatch.c_str(), ENTRY_GONE},
      {"a level's scenes", LEVEL_SCENES.c_str(), "101 102 103", "Entries().Get().swap(lvl) return Walk()",
       mismatch.c_str()},
      {"a quest's levels", QUEST_LEVELS.c_str(), "101 102 103", "Entries().Get().swap(q) return Walk()",
       mismatch.c_str()},
      {"an area's corners", AREA_CORNERS.c_str(), "101 102 103", "Entries().Get().swap(a) return Walk()",
       mismatch.c_str()},
      {"the objects box", BOX_ITEMS.c_str(), "101 102 103", "Entries().Get().Item = b return Walk()",
       "error: can't convert a variable to assign"},
      {"a script's display modes", DISPLAY_MODES.c_str(), "101 102 103", "Entries().Get().Width = modes return Walk()",
       "error: can't convert a variable to assign"},
  };
  for (const EntryList& list : lists) ExpectEntryRows(Host(), list);
}

// The records table writes its records in place: Clear writes the placeholders over the nodes
// that stand, a new record goes in by its score and trims the table to ten. Its fields are the
// table's own, written in place.
TEST_F(ListEntriesTest, TheRecordsNameTheirOwnNodes) {
  const char* const records =
      "records = k47.g_RecordTable.Instance() records.Clear() players = 0 "
      "function Player() players = players + 1 local p = k47.CProfile() p.SetName('p' .. players) "
      "p.SetGameGUID('game' .. players) return p end "
      "for i = 3, 1, -1 do records.AddRecord(Player(), i) end "
      "function Entries() return records.GetRecords() end "
      "function Name(e) return tostring(e.Score) end "
      "function Walk() local t = {} local it = Entries() while not it.IsEnd() do t[#t + 1] = Name(it.Get()) it.Next() "
      "end return table.concat(t, ' ') end ";
  ExpectChunkRows(
      Host(),
      {
          {"a write through each entry of a walk",
           "local it = Entries() local n = 100 while not it.IsEnd() do n = n + 1 it.Get().Score = n collectgarbage() "
           "it.Next() end return Walk()",
           "101 102 103 104 105 106 107 108 109 110"},
          {"a kept entry after ten new records trimmed its node away",
           "local it = Entries() it.Next() local e = it.Get() records.Clear() collectgarbage() "
           "for i = 11, 30 do records.AddRecord(Player(), i) end collectgarbage() return Name(e)",
           ENTRY_GONE},
          {"a kept position after ten new records trimmed its node away",
           "local it = Entries() it.Next() records.Clear() collectgarbage() "
           "for i = 11, 30 do records.AddRecord(Player(), i) end collectgarbage() return it.IsEnd()",
           POSITION_STALE},
          {"a record entering before a kept entry",
           "local it = Entries() it.Next() local e = it.Get() records.AddRecord(Player(), 9) collectgarbage() "
           "return Name(e) .. ' ' .. Walk()",
           "2 9 3 2 1 0 0 0 0 0 0"},
      },
      records);
}

// A Lua widget's handler writes a sibling's entry while the parent walks its children (its
// update, a mouse press): the child that left stays alive until the walk ends, and the walk
// goes on over the children it started with. Change() is the handler's write: by default a
// widget of the children's layer into the second entry.
TEST_F(ListEntriesTest, AWriteDuringTheParentsWalkLeavesTheChildToTheWalk) {
  const char* const handler =
      "T = {} function T.__CreateInstance() return '' end done = false "
      "function Change() local it = p.GetWidgets() it.Next() it.Get().swap(vq.gui.CWidgetPtrT(W('n', 1, 0))) end "
      "function Swap() if not done then done = true Change() collectgarbage() end end "
      "function T.DoUpdate(self) Swap() return false end "
      "function T.OnMouseDown(self, x, y, button, modifiers, broadcast) Swap() return false end "
      "do local lw = vq.gui.CLuaWidget('lw', 0, 0) lw.SetLua('entries') lw.SetOverloadTable('T') lw.SetSize(10, 10) "
      "p.AddWidget(lw) end collectgarbage() ";
  ExpectChunkRows(Host(),
                  {
                      {"the parent's update", "p.Update() return Walk()", "lw n 2 3"},
                      {"a press reaching the children", "p.OnMouseDown(vq.misc.IntVector(1, 1), 0, 0, false) return Walk()",
                       "lw n 2 3"},
                      {"a LayerTop widget, which takes the entry's place",
                       "function Change() local it = p.GetWidgets() it.Next() it.Get().swap(vq.gui.CWidgetPtrT(W('n', 0, 0))) end "
                       "p.Update() return Walk()",
                       "lw n 2 3"},
                      {"two entries traded",
                       "function Change() local a, b = p.GetWidgets(), p.GetWidgets() a.Next() b.Next() b.Next() "
                       "a.Get().swap(b.Get()) end p.Update() return Walk()",
                       "lw 2 1 3"},
                  },
                  (WIDGETS + handler).c_str());
}

// The corners were a vector whose entry noticed only a moved buffer or a shrink below it: a
// corner removed before the kept one put the next corner under it, which a swap then replaced.
TEST_F(ListEntriesTest, AnAreasKeptCornerStaysOnItsCorner) {
  ExpectChunkRows(Host(),
                  {
                      {"a corner removed before it",
                       "local it = Entries() it.Next() local e = it.Get() a.RemovePoint(a.GetPoints().Get().get()) "
                       "return Name(e) .. ' ' .. Walk()",
                       "2 2 3"},
                      {"a corner removed before it, then a swap through it",
                       "local it = Entries() it.Next() local e = it.Get() a.RemovePoint(a.GetPoints().Get().get()) "
                       "e.swap(qe.CAreaPointPtrT(Corner(9))) return Walk()",
                       "9 3"},
                      {"a corner inserted before it",
                       "local it = Entries() it.Next() local e = it.Get() a.InsertPoint(Corner(0), nil) "
                       "return Name(e) .. ' ' .. Walk()",
                       "2 0 1 2 3"},
                  },
                  AREA_CORNERS.c_str());
}

// What comes in through an entry links up to the list's owner as its insertion would, whatever
// it named before; what left a widget no longer names it.
TEST_F(ListEntriesTest, WhatComesInLinksUpToTheOwner) {
  ExpectChunkRows(Host(),
                  {{"a widget", "local q = W('q', 0, 0) local n = W('n', 0, 0) q.AddWidget(n) local old = Entries().Get().get() "
                                "Entries().Get().swap(vq.gui.CWidgetPtrT(n)) "
                                "return n.GetParentWidget().GetId().c_str() .. ' ' .. tostring(old.GetParentWidget())",
                    "p nil"}},
                  WIDGETS.c_str());
  ExpectChunkRows(Host(),
                  {{"a group's state", "g.SetId('g') local other = qe.CSceneGroup() other.SetId('other') local n = Image('n') "
                                       "n.SetParentGroup(other) Entries().Get().swap(qe.CBaseSceneObjectPtrT(n)) "
                                       "return Text(n.GetParentGroup().GetId())",
                    "g"}},
                  GROUP_STATES.c_str());
  ExpectChunkRows(Host(),
                  {{"a level's scene", "lvl.SetId('lvl') local other = qe.CLevel() other.SetId('other') local n = Scene('n') "
                                       "other.InsertScene(n, nil) Entries().Get().swap(qe.CScenePtrT(n)) "
                                       "return Text(n.GetParentLevel().GetId())",
                    "lvl"}},
                  LEVEL_SCENES.c_str());
}

// A widget written through an entry stands in layer order, a LayerTop widget on the layer of the
// child it replaces: in the entry's place where its layer fits there (among its equals too, so a
// walk that writes every entry ends), else where RemoveWidget of the child and AddWidget of the
// widget would leave it. Settled() is the list
// after the parent's next update, where a child that RemoveWidget let go leaves it. Behind the
// entry the entry follows its widget; in front of it, the entry stays with the child it held.
TEST_F(ListEntriesTest, AWidgetWrittenThroughAnEntryStandsByItsLayer) {
  const std::string layered =
      WIDGETS + "P = vq.gui.CWidgetPtrT p = W('p', 0, 0) for i = 3, 1, -1 do p.AddWidget(W(tostring(i), 4 - i, 0)) end "
                "function Settled() p.Update() return Walk() end ";
  ExpectChunkRows(Host(),
                  {
                      {"a higher layer into the last entry",
                       "local it = Entries() it.Next() it.Next() it.Get().swap(P(W('x', 5, 0))) return Settled()", "x 1 2"},
                      {"a lower layer into the first entry", "Entries().Get().swap(P(W('x', 1, 0))) return Settled()",
                       "2 x 3"},
                      {"the layer of the child it replaces",
                       "local it = Entries() it.Next() it.Get().swap(P(W('x', 2, 0))) return Settled()", "1 x 3"},
                      {"the layer of the child before it",
                       "local it = Entries() it.Next() it.Get().swap(P(W('x', 3, 0))) return Settled()", "1 x 3"},
                      {"LayerTop into the last entry",
                       "local x = W('x', 0, 0) local it = Entries() it.Next() it.Next() it.Get().swap(P(x)) "
                       "return Settled() .. ' ' .. x.GetLayer()",
                       "1 2 x 1"},
                      {"the entry after its widget moved back",
                       "local e = Entries().Get() e.swap(P(W('x', 1, 0))) local a = Name(e) e.swap(P(W('y', 1, 0))) "
                       "return a .. ' ' .. Settled()",
                       "x 2 y 3"},
                      {"the entry after its widget went in front",
                       "local it = Entries() it.Next() it.Next() local e = it.Get() e.swap(P(W('x', 5, 0))) "
                       "return Name(e) .. ' ' .. tostring(e.get().GetFlags() == vq.gui.CBaseWidget.FlagDead) .. ' ' .. "
                       "Walk() .. ', then ' .. Settled()",
                       "3 true x 1 2 3, then x 1 2"},
                  },
                  layered.c_str());
}

// Families of layered children for the tables below. Family('t:aot a:3 b:2') makes the parent
// with those children, front first (a child of layer "aot" always on top), and their widgets
// by name; Entry(p, n) is the n-th entry of p's children; Listed(p) the children as they stand,
// front first, with their layers; Order(p) the same after p's next update (children that left
// are detached there).
constexpr const char* FAMILIES =
    "W, P, AOT = vq.gui.CWidget, vq.gui.CWidgetPtrT, 4294967295 "
    "function Family(spec) local p, named, list = W('p', 0, 0), {}, {} "
    "for name, layer in spec:gmatch('(%w+):(%w+)') do list[#list + 1] = {name, layer == 'aot' and AOT or tonumber(layer)} end "
    "for i = #list, 1, -1 do local c = W(list[i][1], 0, 0) c.SetLayer(list[i][2]) p.AddWidget(c) named[list[i][1]] = c end "
    "return p, named end "
    "function Entry(p, n) local it = p.GetWidgets() for i = 2, n do it.Next() end return it.Get() end "
    "function Listed(p) local t = {} local it = p.GetWidgets() while not it.IsEnd() do local c = it.Get().get() "
    "t[#t + 1] = c.GetId().c_str() .. ':' .. (c.GetLayer() == AOT and 'aot' or tostring(c.GetLayer())) it.Next() end "
    "return table.concat(t, ' ') end "
    "function Order(p) p.Update() return Listed(p) end ";

// One write through entries of a family's list, beside what the parent's own RemoveWidget and
// AddWidget leave of the same family.
struct OwnersWay {
  const char* what;
  const char* family;
  const char* throughEntries;  // a chunk on p and C, the family's parent and named children
  const char* byOwner;         // the same change by the parent's own operations
  const char* expected;        // what both leave
};

void ExpectTheOwnersWay(CRecordingLua& _lua, std::initializer_list<OwnersWay> _cases) {
  for (const OwnersWay& c : _cases) {
    const std::string family = std::string("local p, C = Family('") + c.family + "') ";
    EXPECT_EQ(ChunkOutcome(_lua, family + c.throughEntries + " return Order(p)"), c.expected) << c.what;
    EXPECT_EQ(ChunkOutcome(_lua, family + c.byOwner + " return Order(p)"), c.expected) << c.what << ", by the owner";
  }
}

// Two entries of one list trade the widgets the way of the parent: both stay its children, so
// the list is what RemoveWidget of both and AddWidget of both leave. Children of two layers
// never stand in each other's places; the last row's new child takes its layer from the
// front-most child, as after any AddWidget.
TEST_F(ListEntriesTest, TwoEntriesOfOneListTradeByTheirLayers) {
  ASSERT_TRUE(Host().Run(FAMILIES));
  // A removed widget keeps its dead flag, which the parent's next update would detach again.
  const char* const byOwner =
      "p.RemoveWidget(C.a) p.RemoveWidget(C.b) p.Update() "
      "for _, c in ipairs({C.b, C.a}) do c.RemFlags(vq.gui.CBaseWidget.FlagDead) p.AddWidget(c) end";
  ExpectTheOwnersWay(Host(),
                     {
                         {"the first and the last", "a:3 m:2 b:1", "Entry(p, 1).swap(Entry(p, 3))", byOwner, "a:3 m:2 b:1"},
                         {"the first and the second", "a:3 b:2 m:1", "Entry(p, 1).swap(Entry(p, 2))", byOwner, "a:3 b:2 m:1"},
                         {"the second and the third", "m:3 a:2 b:1", "Entry(p, 3).swap(Entry(p, 2))", byOwner, "m:3 a:2 b:1"},
                         {"one always on top", "a:aot m:3 b:2", "Entry(p, 3).swap(Entry(p, 1))", byOwner, "a:aot m:3 b:2"},
                         {"then a new child on top", "a:3 m:2 b:1", "Entry(p, 1).swap(Entry(p, 3)) p.AddWidget(W('y', 0, 0))",
                          (std::string(byOwner) + " p.AddWidget(W('y', 0, 0))").c_str(), "y:3 a:3 m:2 b:1"},
                     });
  // Where AddWidget would put a child in front of its equals, a traded child keeps its place
  // among them: moved there, its node would take a walk that trades every entry back to the
  // children it passed, again and again (the walks below).
  ExpectChunkRows(Host(),
                  {
                      {"two of one layer trade places", "local p = Family('a:2 b:2 m:1') Entry(p, 1).swap(Entry(p, 2)) return Order(p)",
                       "b:2 a:2 m:1"},
                      {"an equal in front of one of them",
                       "local p = Family('e:3 a:3 b:1') Entry(p, 2).swap(Entry(p, 3)) return Order(p)", "e:3 a:3 b:1"},
                  });
}

// Entries of two lists trade their children: each goes into the other list, also one that goes
// in front of the other list's children (the child it replaces leaves at once, since it goes
// on into the first list, where a dead child's flag would have it detached).
TEST_F(ListEntriesTest, EntriesOfTwoListsTradeTheirChildren) {
  ASSERT_TRUE(Host().Run(FAMILIES));
  const char* const families = "local p, A = Family('a:1 b:1') local q, B = Family('y:2') ";
  const char* const after = " return Order(p) .. ' / ' .. Order(q)";
  const auto row = [&](const char* _chunk) { return std::string(families) + _chunk + after; };
  const std::string fromFirst = row("Entry(p, 2).swap(Entry(q, 1))");
  const std::string fromSecond = row("Entry(q, 1).swap(Entry(p, 2))");
  const std::string byOwners =
      row("p.RemoveWidget(A.b) q.RemoveWidget(B.y) p.Update() q.Update() A.b.RemFlags(vq.gui.CBaseWidget.FlagDead) "
          "B.y.RemFlags(vq.gui.CBaseWidget.FlagDead) p.AddWidget(B.y) q.AddWidget(A.b)");
  ExpectChunkRows(Host(), {
                              {"the entry of the list it goes in front in", fromFirst.c_str(), "y:2 a:1 / b:1"},
                              {"the other list's entry", fromSecond.c_str(), "y:2 a:1 / b:1"},
                              {"by the owners", byOwners.c_str(), "y:2 a:1 / b:1"},
                          });
}

// A LayerTop widget written through an entry takes the layer of the child it replaces and its
// node, whatever stands around it (AddWidget would give it the front-most child's layer and put
// it in front of its equals): no node moves and no dead child is left listed. Each row gives
// the list right after the write, the entry's widget and the list after the parent's update.
TEST_F(ListEntriesTest, ATopWidgetWrittenThroughAnEntryTakesItsPlaceAndLayer) {
  ASSERT_TRUE(Host().Run(FAMILIES));
  const auto into = [](const char* _family, int _entry) {
    return std::string("local p = Family('") + _family + "') local e = Entry(p, " + std::to_string(_entry) +
           ") e.swap(P(W('x', 0, 0))) return Listed(p) .. ' / ' .. e.get().GetId().c_str() .. ' / ' .. Order(p)";
  };
  const std::string rows[][2] = {
      {into("b:3 a:3", 2), "b:3 x:3 / x / b:3 x:3"},
      {into("a:3 b:3 c:3", 2), "a:3 x:3 c:3 / x / a:3 x:3 c:3"},
      {into("b:3 a:3", 1), "x:3 a:3 / x / x:3 a:3"},
      {into("t:aot a:3 b:2", 3), "t:aot a:3 x:2 / x / t:aot a:3 x:2"},
      {into("a:3 b:2 c:1", 2), "a:3 x:2 c:1 / x / a:3 x:2 c:1"},
      {into("t:aot a:3", 1), "x:aot a:3 / x / x:aot a:3"},
      {into("t:aot u:aot", 2), "t:aot x:aot / x / t:aot x:aot"},
      // The child's layer changed after the last update, which sorts the list again.
      {"local p, C = Family('a:1 b:1') C.b.SetLayer(5) local e = Entry(p, 2) e.swap(P(W('x', 0, 0))) "
       "return Listed(p) .. ' / ' .. e.get().GetId().c_str() .. ' / ' .. Order(p)",
       "a:1 x:5 / x / x:5 a:1"},
  };
  for (const auto& row : rows) EXPECT_EQ(ChunkOutcome(Host(), row[0]), row[1]) << row[0];
}

// A write through an entry replaces one child by one: passes over the list that write every
// entry, and Lua children that write every entry of their parent from their update while the
// parent walks them, leave as many children as there were (a LayerTop widget written where an
// equal stood in front once left the child it replaced listed, dead, and took a node of its
// own, so each pass that met the dead child's entry again added one more). The entry of a
// child that left (removed, or gone for a widget written in front of it) takes no write.
TEST_F(ListEntriesTest, WritesThroughEntriesReplaceOneChildByOne) {
  ASSERT_TRUE(Host().Run(FAMILIES));
  const auto passes = [](int _count) {
    return "local p = Family('a:1 b:1 c:1') for pass = 1, " + std::to_string(_count) +
           " do local it, i = p.GetWidgets(), 0 while not it.IsEnd() do i = i + 1 "
           "it.Get().swap(P(W('s' .. pass .. i, 0, 0))) it.Next() end end return Order(p)";
  };
  const std::string twoPasses = passes(2);
  const std::string sixPasses = passes(6);
  const char* const updates =
      "local p = W('p', 0, 0) T = {} function T.__CreateInstance() return '' end writes = 0 "
      "function T.DoUpdate(self) writes = writes + 1 local it = p.GetWidgets() while not it.IsEnd() do "
      "it.Get().swap(P(W('w' .. writes, 0, 0))) it.Next() end return false end "
      "for i = 1, 4 do local lw = vq.gui.CLuaWidget('lw' .. i, 0, 0) lw.SetLua('entries') lw.SetOverloadTable('T') "
      "p.AddWidget(lw) p.AddWidget(W('c' .. i, 0, 0)) end "
      "p.Update() return writes .. ' / ' .. Listed(p) .. ' / ' .. Order(p)";
  // A refused write is reported and the chunk goes on: the lists show that nothing changed.
  const char* const removed =
      "local p, C = Family('a:1 b:1 c:1') p.RemoveWidget(C.b) local e = Entry(p, 2) e.swap(P(W('x', 0, 0))) "
      "Entry(p, 1).swap(e) e.swap(Entry(p, 3)) return Listed(p) .. ' / ' .. Order(p)";
  const char* const wentInFront =
      "local p = Family('a:2 b:1 c:1') local e = Entry(p, 2) e.swap(P(W('x', 5, 0))) e.swap(P(W('y', 1, 0))) "
      "return Listed(p) .. ' / ' .. Order(p)";
  ExpectChunkRows(Host(), {
                              {"two passes of LayerTop widgets", twoPasses.c_str(), "s21:1 s22:1 s23:1"},
                              {"six passes", sixPasses.c_str(), "s61:1 s62:1 s63:1"},
                              {"four Lua children writing every entry from their update", updates,
                               "4 / w4:1 w4:1 w4:1 w4:1 w4:1 w4:1 w4:1 w4:1 / w4:1 w4:1 w4:1 w4:1 w4:1 w4:1 w4:1 w4:1"},
                              {"a removed child's entry, written and traded both ways", removed,
                               "error: the child was removed: its entry takes no widget\n => a:1 b:1 c:1 / a:1 c:1"},
                              {"the entry of a child a widget went in front of", wentInFront,
                               "error: the child was removed: its entry takes no widget\n => x:5 a:2 b:1 c:1 / x:5 a:2 c:1"},
                          });
}

// Walks that write or trade through every entry they reach end, each after one step per child
// it started with; a walk of LayerTop writes leaves its widgets in the children's places.
TEST_F(ListEntriesTest, AWalkThatWritesOrTradesEveryEntryEnds) {
  ASSERT_TRUE(Host().Run(FAMILIES));
  // The walk over p's children, its step at each entry (e the entry, n its number) and the
  // steps it took, with what p holds after.
  const auto walk = [](const char* _family, const char* _step) {
    return std::string("local p = Family('") + _family +
           "') local it, n = p.GetWidgets(), 0 while not it.IsEnd() do n = n + 1 "
           "if n > 50 then return 'endless' end local e = it.Get() " +
           _step + " it.Next() end return n .. ' ' .. Order(p)";
  };
  const char* const top = "t:aot a:3 b:2 c:2 d:1";
  const char* const layered = "a:3 b:3 c:2 d:2 e:1";
  const std::string topWrites = walk(top, "e.swap(P(W('x' .. n, 0, 0)))");
  const std::string tradeWithFirst = walk(layered, "e.swap(p.GetWidgets().Get())");
  const std::string tradeWithNext =
      walk(layered, "local nx = p.GetWidgets() for i = 1, n do nx.Next() end if not nx.IsEnd() then e.swap(nx.Get()) end");
  const std::string tradeWithLast = walk(layered, "local l = p.GetWidgets() for i = 2, 5 do l.Next() end e.swap(l.Get())");
  ExpectChunkRows(Host(), {
                              {"a LayerTop widget into every entry", topWrites.c_str(), "5 x1:aot x2:3 x3:2 x4:2 x5:1"},
                              {"every entry traded with the first", tradeWithFirst.c_str(), "5 b:3 a:3 c:2 d:2 e:1"},
                              {"every entry traded with the next", tradeWithNext.c_str(), "5 b:3 a:3 d:2 c:2 e:1"},
                              {"every entry traded with the last", tradeWithLast.c_str(), "5 a:3 b:3 c:2 d:2 e:1"},
                          });
}

// left out still works on the unchanged list.
TEST_F(ListEntriesTest, AWidgetOrAGroupNeverTakesItselfAsAnEntry) {
  ExpectChunkRows(Host(),
                  {
                      {"the parent itself", "Entries().Get().swap(p) return Walk()",
                       "error: the widget cannot become a child of itself or of a widget within it"},
                      {"a child already there", "local it = Entries() it.Next() Entries().Get().swap(vq.gui.CWidgetPtrT(it.Get().get())) return Walk()",
                       "error: the widget is a child of this widget already"},
                      {"the other side's owner refusing, neither list changed",
                       "local q = W('q', 0, 0) local x = W('x', 0, 0) q.AddWidget(x) Entries().Get().get().AddWidget(q) "
                       "Entries().Get().swap(q.GetWidgets().Get()) "
                       "return Walk() .. ' ' .. q.GetWidgets().Get().get().GetId().c_str()",
                       "error: the widget cannot become a child of itself or of a widget within it\n => 1 2 3 x"},
                      {"after the refusals", "Entries().Get().swap(vq.gui.CWidgetPtrT(W('x', 0, 0))) return Walk()", "x 2 3"},
                  },
                  WIDGETS.c_str());
  ExpectChunkRows(Host(),
                  {
                      {"the group itself", "Entries().Get().swap(qe.CBaseSceneObjectPtrT(g)) g.Update() return Walk()",
                       "error: a group cannot hold itself or a group that holds it"},
                      {"the group as an inserted state", "g.InsertChild(g, nil) return Walk()",
                       "error: a group cannot hold itself or a group that holds it"},
                  },
                  GROUP_STATES.c_str());
}

}  // namespace
}  // namespace k47test
