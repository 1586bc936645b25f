// State groups: switching states with and without fades, by id and by number, the queries
// the scripts use, the position, drawing order, and the "group" element.
#include <cmath>
#include <functional>

#include "QuestTestSupport.h"
#include "quest/ImageObject.h"
#include "quest/SceneEffects.h"
#include "quest/SceneGroup.h"
#include "support/SteppedClock.h"
#include "vq/core/TimeManager.h"

namespace k47test {
namespace {

using qe::CBaseSceneObject;
using qe::CEffectsList;
using qe::CImageObject;
using qe::CSceneGroup;
using qe::SceneObjectPtrT;
using vq::misc::Vector;

// Builds a 4 by 4 state with the opaque texture; a hidden state gets ObjectFlagHidden, the same
// flag that Shown reads and that the group's switching raises and clears.
boost::intrusive_ptr<CImageObject> State(const char* _id, bool _hidden, Vector<float> _pos = {},
                                         vq::u32 _argb = 0xFFFFFFFFu) {
  boost::intrusive_ptr<CImageObject> state(new CImageObject());
  state->SetId(_id);
  state->SetPos(_pos);
  state->SetSize({4, 4});
  state->SetTextureId(OpaqueTexture);
  state->SetColor(vq::graphics::Color(_argb));
  if (_hidden) state->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  return state;
}

// Concatenates the ids of the children not flagged hidden, in child order, so "xx" means two shown
// states both named x and "" means none is shown.
std::string Shown(const CSceneGroup& _group) {
  std::string shown;
  for (auto it = _group.GetChilds(); !it.IsEnd(); it.Next())
    if (!it.Get()->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden)) shown += it.Get()->GetId();
  return shown;
}

class SceneGroupTest : public QuestTest {
 protected:
  // The effects list is cleared before m_Timer is destroyed, so no fade made with that timer is
  // left running into the next test.
  void TearDown() override {
    CEffectsList::Instance().Clear();
    m_Timer->Destroy();
    QuestTest::TearDown();
  }
  // Each state goes in after the one before it, so child order matches the list; SetParentGroup is
  // called here because a state added with InsertChild alone has no group link, as the insertion
  // test finds for s.
  boost::intrusive_ptr<CSceneGroup> Group(std::initializer_list<boost::intrusive_ptr<CImageObject>> _states) {
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    CBaseSceneObject* last = nullptr;
    for (const auto& state : _states) {
      group->InsertChild(state, last);
      state->SetParentGroup(group.get());
      last = state.get();
    }
    return group;
  }
  // Steps the clock in frames of at most 50 ms and then runs the effects once, so 250 ms is five
  // clock frames but a single effects update.
  void Frame(double _ms) {
    m_Clock.Frames(_ms, 50);
    CEffectsList::Instance().Update();
  }

  CSteppedClock m_Clock;
  // Each fixture gets its own group timer, which the switching test hands to the fades SetCurrent
  // makes.
  vq::core::CGroupTimer* m_Timer = vq::core::CTimeManager::Instance()->AttachGroupTimer("", nullptr);
};

TEST_F(SceneGroupTest, SetCurrentSwitchesFlagsAtOnceAndFadesOverTheGivenTime) {
  const struct {
    const char* name;
    float duration;
    bool hold;
    std::size_t effects;
    float aAt250, bAt250;  // factors halfway through
  } cases[] = {
      {"fades over 500 ms", 500, false, 2, 0.5f, 0.5f},
      {"hold first: the incoming state stays opaque", 500, true, 2, 0.5f, 1.0f},
      {"0.01 ms switches at once", 0.01f, false, 0, -1.0f, -1.0f},
      {"0 ms switches at once", 0, false, 0, -1.0f, -1.0f},
      {"no number switches at once", NAN, false, 0, -1.0f, -1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = State("a", false);
    auto b = State("b", true);
    auto group = Group({a, b});
    // a is shown and b hidden; SetCurrent flips the flags at once and adds one fade per changed
    // state when the duration is long enough. With 500 ms, after 250 ms a is at 1 - 250 / 500 =
    // 0.5 and b at 250 / 500 = 0.5, or b at 1.0 when held. 0.01 ms, 0 and NaN make no effect, so
    // both factors stay -1.
    group->SetCurrent("b", c.hold, c.duration, m_Timer);
    EXPECT_EQ(Shown(*group), "b");
    EXPECT_EQ(CEffectsList::Instance().GetCount(), c.effects);
    Frame(250);
    EXPECT_NEAR(a->GetAlphaFactor(), c.aAt250, 1e-6);
    EXPECT_NEAR(b->GetAlphaFactor(), c.bAt250, 1e-6);
    // The hidden state is drawn while it fades out, then no more.
    m_Frame.ClearDraws();
    group->DrawGame(&m_Renderer);
    // While the fades run, the hidden a is still drawn, so two quads come out; with no fades only
    // b is drawn.
    EXPECT_EQ(QuadColours(m_Frame).size(), c.effects ? 2u : 1u);
    // 250 + 251 = 501 ms passes the 500 ms duration, so both fades end and set their factor back
    // to -1, and a stops being drawn.
    Frame(251);
    EXPECT_EQ(a->GetAlphaFactor(), -1.0f);
    EXPECT_EQ(b->GetAlphaFactor(), -1.0f);
    EXPECT_EQ(CEffectsList::Instance().GetCount(), 0u);
    m_Frame.ClearDraws();
    group->DrawGame(&m_Renderer);
    EXPECT_EQ(QuadColours(m_Frame).size(), 1u);
  }
}

TEST_F(SceneGroupTest, TheHoldGoesToTheFirstStateThatChangesFromTheEnd) {
  // Switching [a, b shown, c] to a, walked from the end: c is hidden already and changes
  // nothing, so b's fade out is the first made and takes the hold; a fades in.
  auto a = State("a", true);
  auto b = State("b", false);
  auto c = State("c", true);
  auto group = Group({a, b, c});
  // Duration 400: after 100 ms a's fade in gives 100 / 400 = 0.25, while b's held fade out keeps
  // 1.0; c was hidden already, so just two effects exist.
  group->SetCurrent("a", true, 400, nullptr);
  EXPECT_EQ(Shown(*group), "a");
  EXPECT_EQ(CEffectsList::Instance().GetCount(), 2u);
  Frame(100);
  EXPECT_NEAR(b->GetAlphaFactor(), 1.0f, 1e-6);  // met first from the end: held
  EXPECT_NEAR(a->GetAlphaFactor(), 0.25f, 1e-6);
  EXPECT_EQ(c->GetAlphaFactor(), -1.0f);          // already hidden: no effect
}

TEST_F(SceneGroupTest, SwitchesByIdsSharedOrUnknownAndByNumber) {
  auto group = Group({State("x", true), State("y", false), State("x", true)});
  // Ids x, y, x: a shared id shows every state that has it, and a zero duration switches without
  // any effect.
  group->SetCurrent("x", false, 0, nullptr);
  EXPECT_EQ(Shown(*group), "xx");
  // An unknown id hides every state; the two x states that were shown each get a 300 ms fade out.
  group->SetCurrent("none", false, 300, nullptr);
  EXPECT_EQ(Shown(*group), "");
  EXPECT_EQ(CEffectsList::Instance().GetCount(), 2u);  // the two shown states fade out
  const struct {
    int number;
    const char* shown;
  } numbers[] = {{1, "x"}, {2, "y"}, {3, "x"}, {0, ""}, {4, ""}, {-1, ""}};
  for (const auto& n : numbers) {
    group->SetCurrentByNumber(n.number);
    int position = 0, shownAt = 0;
    for (auto it = group->GetChilds(); !it.IsEnd(); it.Next()) {
      ++position;
      if (!it.Get()->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden)) shownAt = position;
    }
    EXPECT_EQ(Shown(*group), n.shown) << n.number;
    EXPECT_EQ(shownAt, *n.shown ? n.number : 0) << n.number;
  }
}

TEST_F(SceneGroupTest, AnswersTheScriptsQueries) {
  auto a = State("a", true);
  auto b1 = State("b", true);
  auto b2 = State("b", false);
  auto group = Group({a, b1, b2});
  // GetStateById returns the first match in child order, b1, though b1 is hidden; IsCurrent("b")
  // is true because b2 with the same id is shown, and GetFirstVisibleState gives that id.
  EXPECT_EQ(group->GetStateById("b"), b1.get());
  EXPECT_EQ(group->GetStateById("c"), nullptr);
  EXPECT_TRUE(group->FindState("a"));
  EXPECT_FALSE(group->FindState("c"));
  EXPECT_FALSE(group->IsCurrent("a"));
  EXPECT_TRUE(group->IsCurrent("b"));
  EXPECT_FALSE(group->IsCurrent("c"));
  EXPECT_EQ(group->GetFirstVisibleState(), "b");
  b2->RaiseObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  // With every state hidden the first visible state is the empty string.
  EXPECT_EQ(group->GetFirstVisibleState(), "");
  EXPECT_EQ(group->GetType(), CBaseSceneObject::GroupType);
  // The group answers false for (0, 0), where its own states lie.
  EXPECT_FALSE(group->IsContains({0, 0}));
}

TEST_F(SceneGroupTest, StandsAtTheMeanOfItsShownStates) {
  auto group = Group({State("a", false, {10, 10}), State("b", true, {50, 50}), State("c", false, {30, 20})});
  // The shown states a (10, 10) and c (30, 20) average to (20, 15); the hidden b at (50, 50) is
  // left out.
  EXPECT_EQ(group->GetPos(), Vector<float>(20, 15));
  group->SetCurrentByNumber(0);
  // With none shown, all three are averaged: x (10 + 50 + 30) / 3 = 30, y (10 + 50 + 20) / 3 = 80
  // / 3. An empty group stands at (0, 0).
  EXPECT_EQ(group->GetPos(), Vector<float>(30, 80.0f / 3));
  EXPECT_EQ(CSceneGroup().GetPos(), Vector<float>(0, 0));
}

TEST_F(SceneGroupTest, InsertsAfterAStateOrAtTheFrontAndRemovesEveryOccurrence) {
  auto a = State("a", false);
  auto b = State("b", false);
  auto group = Group({a, b});
  auto s = State("s", false);
  auto stranger = State("z", false);
  const struct {
    CBaseSceneObject* after;
    const char* order;
  } cases[] = {{nullptr, "sab"}, {b.get(), "abs"}, {a.get(), "asb"}, {stranger.get(), "sab"}};
  for (const auto& c : cases) {
    group->InsertChild(s, c.after);
    EXPECT_EQ(Shown(*group), c.order);
    group->RemoveChild(*s);
    EXPECT_EQ(Shown(*group), "ab");
  }
  // s was only ever added with InsertChild, so it never got a group link.
  EXPECT_EQ(s->GetParentGroup(), nullptr);
  // a is now in the list twice; one RemoveChild drops both entries, yet a keeps the link set when
  // the group was built.
  group->InsertChild(a, nullptr);
  group->RemoveChild(*a);
  EXPECT_EQ(Shown(*group), "b");
  EXPECT_EQ(a->GetParentGroup(), group.get());
}

TEST_F(SceneGroupTest, DrawsItsStatesFromTheLastToTheFirstInItsFade) {
  auto group = Group({State("top", false, {}, 0xFFFF0000u), State("hidden", true, {}, 0xFF00FF00u),
                      State("bottom", false, {}, 0xFF0000FFu)});
  group->SetAlphaFactor(0.5f);
  group->DrawGame(&m_Renderer);
  // States are drawn from the last child to the first, the hidden one skipped, and the group's
  // factor 0.5 scales alpha 255 to 127.5, truncated to 0x7F: bottom's blue first, then top's red.
  EXPECT_EQ(QuadColours(m_Frame), (std::vector<vq::u32>{0x7F0000FFu, 0x7FFF0000u}));
}

TEST_F(SceneGroupTest, ASavedGroupLoadsBackWithItsStatesAdopted) {
  auto group = Group({State("open", false, {1, 2}), State("shut", true, {3, 4})});
  group->SetId("door");
  group->SetHint("A door");
  group->SetLuaScript("open_door()", CBaseSceneObject::ScriptMouseClick);
  const std::string xml = Written([&](vq::misc::CXmlElement& _root) { group->Save(_root, false); });
  // The group writes the common node attributes in this order and none of its own.
  EXPECT_EQ(AttributeNames(xml, "group"), (std::vector<std::string>{"object_flags", "id", "hint", "editor_flags", "s1",
                                                                    "s2", "s3", "s4"}));
  CParsedXml parsed(xml);
  CSceneGroup loaded;
  // The saved group is the first child of the written root, so that element is what Load gets.
  loaded.Load(parsed.Element()->GetFirstChildRef(), false);
  EXPECT_EQ(loaded.GetId(), "door");
  EXPECT_EQ(loaded.EnumChilds(), 2u);
  EXPECT_EQ(Shown(loaded), "open");
  // Loading sets each state's group link to the group that loaded it, and saving the loaded group
  // again gives the same text.
  for (auto it = loaded.GetChilds(); !it.IsEnd(); it.Next()) EXPECT_EQ(it.Get()->GetParentGroup(), &loaded);
  EXPECT_EQ(loaded.GetStateById("shut")->GetPos(), Vector<float>(3, 4));
  EXPECT_EQ(Written([&](vq::misc::CXmlElement& _root) { loaded.Save(_root, false); }), xml);
}

TEST_F(SceneGroupTest, LoadTakesTheSiblingsOfTheFirstObjectByTheirType) {
  LogCapture log;
  CParsedXml parsed(
      "<group id='g'><note/><object type='image' id='one' image_id='opaque'/><group id='inner'>"
      "<object type='image' id='lost'/></group><thing type='image' id='two'/><object type='video' id='three'/>"
      "</group>");
  CSceneGroup group;
  // Children are picked by their type attribute, not their element name: the untyped note and
  // inner group are skipped along with what the inner group holds, "thing" with type image is
  // read, and the video type is skipped with a log line.
  group.Load(parsed.Element(), false);
  std::string ids;
  for (auto it = group.GetChilds(); !it.IsEnd(); it.Next()) ids += it.Get()->GetId() + " ";
  EXPECT_EQ(ids, "one two ");
  EXPECT_TRUE(log.Contains("<object id=\"three\">: unknown object type, skipped"));
}

TEST_F(SceneGroupTest, ACloneHasItsOwnStates) {
  auto open = State("open", false);
  auto group = Group({open, State("shut", true)});
  // Clone copies each state: the copy's "open" is a new object linked to the copy, and switching
  // the copy leaves the original's flags as they were.
  boost::intrusive_ptr<CBaseSceneObject> clone(group->Clone());
  auto* copy = static_cast<CSceneGroup*>(clone.get());
  EXPECT_EQ(copy->EnumChilds(), 2u);
  EXPECT_NE(copy->GetStateById("open"), open.get());
  EXPECT_EQ(copy->GetStateById("open")->GetParentGroup(), copy);
  copy->SetCurrent("shut", false, 0, nullptr);
  EXPECT_EQ(Shown(*group), "open");
}

// A state a script keeps after it left its group, or a copy of a state: its group link names
// the group while the group lives and none afterwards; every kind of call on the state works.
TEST_F(SceneGroupTest, AStatesGroupLinkNeverOutlivesTheGroup) {
  // Each road leaves state a by one path and returns the object to check; setting the group
  // pointer to null destroys the group.
  struct Road {
    const char* what;
    // Leaves the state; whether the group still lives.
    std::function<SceneObjectPtrT(boost::intrusive_ptr<CSceneGroup>&, CImageObject&)> leave;
  };
  const Road roads[] = {
      {"removed, the group kept",
       [](boost::intrusive_ptr<CSceneGroup>& _group, CImageObject& _state) {
         _group->RemoveChild(_state);
         return SceneObjectPtrT(&_state);
       }},
      {"removed, then the group destroyed",
       [](boost::intrusive_ptr<CSceneGroup>& _group, CImageObject& _state) {
         _group->RemoveChild(_state);
         _group = nullptr;
         return SceneObjectPtrT(&_state);
       }},
      {"group destroyed",
       [](boost::intrusive_ptr<CSceneGroup>& _group, CImageObject& _state) {
         _group = nullptr;
         return SceneObjectPtrT(&_state);
       }},
      {"copied, then the group destroyed",
       [](boost::intrusive_ptr<CSceneGroup>& _group, CImageObject& _state) {
         // The clone of the state carries the same group link, so it names the group until the
         // group is destroyed.
         const SceneObjectPtrT copy(_state.Clone());
         _group = nullptr;
         return copy;
       }},
      {"the group copied, then destroyed",
       [](boost::intrusive_ptr<CSceneGroup>& _group, CImageObject&) {
         const boost::intrusive_ptr<CBaseSceneObject> copy(_group->Clone());
         _group = nullptr;
         // The returned state is the first child of the cloned group, and that group goes when the
         // lambda returns, so its link must then be null.
         return static_cast<CSceneGroup&>(*copy).GetChilds().Get();
       }},
  };
  for (const Road& road : roads) {
    const boost::intrusive_ptr<CImageObject> state = State("a", false, {}, 0xFFFF0000u);
    boost::intrusive_ptr<CSceneGroup> group = Group({state, State("b", true)});
    // With FlagInvisible on the group, IsParentGroupVisible is false while the group lives; once
    // it is gone the state counts as being in a visible group.
    group->RaiseFlag(CBaseSceneObject::FlagInvisible);  // the editor does not draw the states of a hidden group
    const SceneObjectPtrT left = road.leave(group, *state);
    // While the group lives the link names it; once destroyed, group is null and the link must be
    // too.
    EXPECT_EQ(left->GetParentGroup(), group.get()) << road.what;
    EXPECT_EQ(left->IsParentGroupVisible(), !group) << road.what;
    left->DrawGame(&m_Renderer);
    m_Frame.ClearDraws();
    left->DoDrawForEditor(&m_Renderer);
    // The editor draw of this shown, unselected state yields no quads only while its group is
    // alive and invisible.
    EXPECT_EQ(QuadColours(m_Frame).empty(), group != nullptr) << road.what << ": the editor hides it only in a hidden group";
    EXPECT_NE(Written([&](vq::misc::CXmlElement& _root) { left->Save(_root, false); }), "") << road.what;
    // A clone of the state that was left carries the same link, null once the group is gone.
    EXPECT_EQ(SceneObjectPtrT(left->Clone())->GetParentGroup(), group.get()) << road.what;
  }
}

}  // namespace
}  // namespace k47test
