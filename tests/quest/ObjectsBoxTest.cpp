// The inventory box: entry order, the looks a state group shows in the box and on the cursor,
// switching an entry's look, removal and look-up by id.
#include "QuestTestSupport.h"
#include "quest/ImageObject.h"
#include "quest/ObjectsBox.h"
#include "quest/SceneGroup.h"

namespace k47test {
namespace {

using qe::CBaseSceneObject;
using qe::CImageObject;
using qe::CObjectsBox;
using qe::CSceneGroup;
using qe::SceneObjectPtrT;

// Makes an image object with the given id, hidden if asked.
SceneObjectPtrT Object(const std::string& _id, bool _hidden = false) {
  SceneObjectPtrT object(new CImageObject());
  object->SetId(_id);
  if (_hidden) object->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  return object;
}

// A state id with a leading '-' makes a hidden state.
boost::intrusive_ptr<CSceneGroup> Group(const std::string& _id, const std::vector<std::string>& _states) {
  // Each state goes in after the one before it. With `last` null the first goes to the front, so
  // child order follows `_states`. The parent link is set here by hand.
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  group->SetId(_id);
  CBaseSceneObject* last = nullptr;
  for (const std::string& spec : _states) {
    const bool hidden = !spec.empty() && spec[0] == '-';
    SceneObjectPtrT state = Object(hidden ? spec.substr(1) : spec, hidden);
    group->InsertChild(state, last);
    state->SetParentGroup(group.get());
    last = state.get();
  }
  return group;
}

// Item ids are joined with no separator, so each test uses one-letter ids.
std::string Ids(const CObjectsBox& _box) {
  std::string ids;
  for (auto it = _box.GetObjects(); !it.IsEnd(); it.Next()) ids += it.Get().Item->GetId();
  return ids;
}

// Ids of the states that lack the hidden flag, in child order.
std::string Shown(const CSceneGroup& _group) {
  std::string shown;
  for (auto it = _group.GetChilds(); !it.IsEnd(); it.Next())
    if (!it.Get()->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden)) shown += it.Get()->GetId();
  return shown;
}

std::string IdOf(const CBaseSceneObject* _object) { return _object ? _object->GetId() : "null"; }

// Trace: a; b at the front gives "ba"; c after a gives "bac"; d after an item not in the box goes
// to the front, giving "dbac". Index 3 is c and index 4 is past the end.
TEST(ObjectsBoxTest, InsertsAfterTheGivenItemOrAtTheFront) {
  CObjectsBox box;
  const SceneObjectPtrT a = Object("a"), b = Object("b"), c = Object("c"), d = Object("d");
  box.InsertObject(a, nullptr);
  box.InsertObject(b, nullptr);
  EXPECT_EQ("ba", Ids(box));
  box.InsertObject(c, a.get());
  EXPECT_EQ("bac", Ids(box));
  const SceneObjectPtrT stranger = Object("x");
  box.InsertObject(d, stranger.get());
  EXPECT_EQ("dbac", Ids(box));
  EXPECT_EQ(4u, box.EnumObjects());
  ASSERT_NE(nullptr, box.GetObject(3));
  EXPECT_EQ("c", box.GetObject(3)->Item->GetId());
  EXPECT_EQ(nullptr, box.GetObject(4));
}

// Box look of a group: an "__inv" state wins over "__cur"; then "__cur"; then the first shown
// state; if all are hidden, the first state; an empty group has none. A plain object is its own
// look.
TEST(ObjectsBoxTest, InventoryLookOfEachKindOfObject) {
  struct Case {
    std::vector<std::string> states;
    std::string look;
  };
  const std::vector<Case> cases = {
      {{"x", "__cur", "__inv"}, "__inv"},
      {{"x", "__cur"}, "__cur"},
      {{"-x", "y"}, "y"},
      {{"-x", "-y"}, "x"},
      {{}, "null"},
  };
  for (const Case& c : cases) {
    CObjectsBox box;
    box.InsertObject(Group("g", c.states), nullptr);
    // InventState is chosen when the object is inserted into the box.
    EXPECT_EQ(c.look, IdOf(box.GetObject(0)->InventState.get())) << ::testing::PrintToString(c.states);
  }
  CObjectsBox box;
  const SceneObjectPtrT plain = Object("plain");
  box.InsertObject(plain, nullptr);
  EXPECT_EQ(plain, box.GetObject(0)->InventState);
}

TEST(ObjectsBoxTest, LaterFixedStatesReplaceEarlierOnes) {
  // Children in order: __inv, __cur, __inv, __cur. The box look is the last "__inv" (the third
  // child).
  const auto group = Group("g", {"__inv", "__cur", "__inv", "__cur"});
  auto states = group->GetChilds();
  states.Next();
  const CBaseSceneObject* firstCur = states.Get().get();
  states.Next();
  const CBaseSceneObject* secondInv = states.Get().get();
  EXPECT_EQ(secondInv, qe::GetInventConditionObject(group.get()));
  // The cursor look is the first "__cur" state.
  EXPECT_EQ(firstCur, qe::GetCursorInventStateObject(group.get()));
}

// Only a "__cur" child of a group counts as the cursor look. A group without one, a plain object
// and null all give null.
TEST(ObjectsBoxTest, CursorLookIsOnlyAGroupsCurState) {
  EXPECT_EQ(nullptr, qe::GetCursorInventStateObject(Group("g", {"x", "__inv"}).get()));
  EXPECT_EQ(nullptr, qe::GetCursorInventStateObject(Object("plain").get()));
  EXPECT_EQ(nullptr, qe::GetCursorInventStateObject(nullptr));
  EXPECT_EQ("__cur", IdOf(qe::GetCursorInventStateObject(Group("g", {"x", "__cur"}).get())));
  EXPECT_EQ(nullptr, qe::GetInventConditionObject(nullptr));
}

TEST(ObjectsBoxTest, NextStateStepsForwardWithoutWrapping) {
  CObjectsBox box;
  // Only s2 shows, so it is the look. The first step shows s3 alone; the second step finds no
  // further state and stays on s3.
  const auto group = Group("g", {"-s1", "s2", "-s3"});
  box.InsertObject(group, nullptr);
  ASSERT_EQ("s2", IdOf(box.GetObject(0)->InventState.get()));
  box.SetItemNextState("g");
  EXPECT_EQ("s3", IdOf(box.GetObject(0)->InventState.get()));
  EXPECT_EQ("s3", Shown(*group));
  box.SetItemNextState("g");
  EXPECT_EQ("s3", IdOf(box.GetObject(0)->InventState.get()));
  EXPECT_EQ("s3", Shown(*group));
}

// The plain object was inserted last, so it sits at index 0 and the empty group at index 1.
// Neither has a state to step to.
TEST(ObjectsBoxTest, NextStateWithoutACurrentLookOrOnAPlainObjectDoesNothing) {
  CObjectsBox box;
  const auto empty = Group("g", {});
  box.InsertObject(empty, nullptr);
  const auto plain = Object("p");
  box.InsertObject(plain, nullptr);
  box.SetItemNextState("g");
  box.SetItemNextState("p");
  EXPECT_EQ(nullptr, box.GetObject(1)->InventState);
  EXPECT_EQ(plain, box.GetObject(0)->InventState);
  // A state added after the group was taken gives no current look to step from.
  empty->InsertChild(Object("late"), nullptr);
  box.SetItemNextState("g");
  EXPECT_EQ(nullptr, box.GetObject(1)->InventState);
}

TEST(ObjectsBoxTest, StateByIdShowsTheFirstMatchingStateAlone) {
  CObjectsBox box;
  // The look becomes the first state with the given id, every state of that id shows and the rest
  // hide. An unknown id changes nothing.
  const auto group = Group("g", {"a", "b", "-c", "b"});
  box.InsertObject(group, nullptr);
  box.SetItemStateById("g", "c");
  EXPECT_EQ("c", Shown(*group));
  EXPECT_EQ("c", IdOf(box.GetObject(0)->InventState.get()));
  box.SetItemStateById("g", "b");
  auto states = group->GetChilds();
  states.Next();
  EXPECT_EQ(states.Get(), box.GetObject(0)->InventState);
  EXPECT_EQ("bb", Shown(*group));
  box.SetItemStateById("g", "missing");
  EXPECT_EQ("bb", Shown(*group));
  EXPECT_EQ(states.Get(), box.GetObject(0)->InventState);
}

// Both groups named "g" are stepped and set. The plain object "g" at index 0 keeps itself as its
// look.
TEST(ObjectsBoxTest, StateOperationsReachEveryEntryOfTheIdAndSkipPlainObjects) {
  CObjectsBox box;
  const auto first = Group("g", {"a", "-b"});
  const auto second = Group("g", {"a", "-b"});
  box.InsertObject(first, nullptr);
  box.InsertObject(second, nullptr);
  box.InsertObject(Object("g"), nullptr);
  box.SetItemNextState("g");
  EXPECT_EQ("b", Shown(*first));
  EXPECT_EQ("b", Shown(*second));
  box.SetItemStateById("g", "a");
  EXPECT_EQ("a", Shown(*first));
  EXPECT_EQ("a", Shown(*second));
  EXPECT_EQ("g", box.GetObject(0)->InventState->GetId());
}

// RemoveObject drops every entry of the id and ignores unknown ids. After Clear, index 0 reads
// null.
TEST(ObjectsBoxTest, RemovesEveryEntryOfAnIdAndFindsById) {
  CObjectsBox box;
  box.InsertObject(Object("a"), nullptr);
  box.InsertObject(Object("b"), nullptr);
  box.InsertObject(Object("a"), nullptr);
  EXPECT_TRUE(box.FindObjectInBox("a"));
  EXPECT_FALSE(box.FindObjectInBox("z"));
  box.RemoveObject("a");
  EXPECT_EQ("b", Ids(box));
  EXPECT_FALSE(box.FindObjectInBox("a"));
  box.RemoveObject("z");
  EXPECT_EQ("b", Ids(box));
  box.Clear();
  EXPECT_EQ(0u, box.EnumObjects());
  EXPECT_EQ(nullptr, box.GetObject(0));
}

}  // namespace
}  // namespace k47test
