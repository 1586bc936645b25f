// Scene objects, groups and areas from scripts: virtual calls through any class reach the
// object's own override, a class's own overloads are found first, groups show one state at a
// time, areas answer nearest-point searches, and refused calls change nothing.
#include <gtest/gtest.h>

#include "QuestObjectsBindFixture.h"
#include "quest/SceneEffects.h"

namespace {

using namespace k47test;

// Insertion places a node right after the given one, or at the front for nil. So a, then c after
// a, then b after a, gives the order a,b,c.
constexpr const char* SceneHelpers = R"lua(
V = vq.misc.FloatVector
B = qe.CBaseSceneObject
function Img(id, x, y) local o = qe.CImageObject() o.SetId(id) o.SetPos(V(x, y)) return o end
-- the ids of a group's states in order, those hidden in brackets
function States(g)
  local s = '' local it = g.GetChilds()
  while not it.IsEnd() do
    local o = it.Get().get()
    if o.ReadObjectFlag(B.ObjectFlagHidden) then s = s .. '[' .. o.GetId() .. ']' else s = s .. o.GetId() end
    it.Next()
  end
  return s
end
g = qe.CSceneGroup() a = Img('a', 0, 0) b = Img('b', 10, 20) c = Img('c', 20, 40)
g.InsertChild(a, nil) g.InsertChild(c, a) g.InsertChild(b, a)
)lua";

using SceneObjectsBindTest = QuestObjectsBindTest;

TEST_F(SceneObjectsBindTest, VirtualCallsReachTheObjectsOverrideAndOwnOverloadsComeFirst) {
  Run(SceneHelpers);
  // Dropping the script's own references to the states and collecting shows that the group alone
  // keeps them alive and readable.
  Run("a = nil b = nil c = nil");
  Collect();
  // GetStateById matches ids case-sensitively, and the state found answers nil for its parent
  // group.
  ExpectResults({
      {"States(g)", "abc"},
      {"g.GetPos().X .. ',' .. g.GetPos().Y", "10,20"},
      {"qe.CBaseSceneObjectPtrT(g).get().GetType()", "2"},
      {"g.GetStateById('b').GetType()", "1"},
      {"g.GetStateById('b').GetPos().Y", "20"},
      {"g.GetStateById('B')", "nil"},
      {"g.GetStateById('c').GetParentGroup()", "nil"},
      {"g.EnumChilds()", "3"},
      // CObject's own SetPos stores; the one of a group does nothing
      {"(function() local o = Img('o', 0, 0) o.SetPos(V(7, 8)) return o.GetPos().X end)()", "7"},
      {"(function() g.SetPos(V(500, 500)) return g.GetPos().X end)()", "10"},
      {"(function() local r = qe.CArea() r.SetPos(V(5, 5)) return r.GetPos().X end)()", "0"},
      {"g.Clone().GetType()", "2"},
      {"__get_typeex(g.Clone())", "qe.CBaseSceneObject owned"},
      {"g.Clone().GetPos().Y", "20"},
      {"qe.CImageObject().GetLuaScript(B.ScriptCount)", ""},
      {"(function() local o = qe.CClipObject() o.SetLuaScript('go()', B.ScriptMouseEnter) "
       "return o.GetLuaScript(1) .. o.GetLuaScript(0) end)()",
       "go()"},
      {"(function() local o = qe.CClipObject() o.UseAlpha(true) return o.IsUsingAlpha() end)()", "true"},
      {"(function() g.RaiseFlag(B.FlagNoDrag) return g.ReadFlag(B.FlagNoDrag) and g.GetFlags() end)()", "2"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Each case runs on the state left by the one before. Showing c with fades while b is shown
// changes two states, b and c, so two fades are queued; repeating the call changes nothing and
// queues none.
TEST_F(SceneObjectsBindTest, GroupsShowTheChosenStateAndFadeOnlyTheStatesThatChange) {
  Run(SceneHelpers);
  // The effect list is a single shared instance, cleared before each case so that GetCount reports
  // only that chunk's fades.
  qe::CEffectsList& effects = qe::CEffectsList::Instance();
  // Numbers are 1-based: 1 shows a and 3 shows c. Zero, an unknown id and any out-of-range value,
  // including 2147483647, 1e300 and -inf, hide every state and do not wrap. The call to 2 first
  // makes that change visible.
  const struct {
    const char* chunk;
    const char* states;
    std::size_t fades;
  } cases[] = {
      {"g.SetCurrent('b', false, 0, nil)", "[a]b[c]", 0},
      {"g.SetCurrent('c', true, 0.5, nil)", "[a][b]c", 2},
      {"g.SetCurrent('c', true, 0.5, nil)", "[a][b]c", 0},
      {"g.SetCurrent('C', false, 0.01, nil)", "[a][b][c]", 0},
      {"g.SetCurrentByNumber(1)", "a[b][c]", 0},
      {"g.SetCurrentByNumber(3)", "[a][b]c", 0},
      {"g.SetCurrentByNumber(0)", "[a][b][c]", 0},
      {"g.SetCurrentByNumber(2) g.SetCurrentByNumber(-1)", "[a][b][c]", 0},
      {"g.SetCurrentByNumber(2) g.SetCurrentByNumber(4)", "[a][b][c]", 0},
      {"g.SetCurrentByNumber(2) g.SetCurrentByNumber(2147483647)", "[a][b][c]", 0},
      {"g.SetCurrentByNumber(2) g.SetCurrentByNumber(-2147483648)", "[a][b][c]", 0},
      {"g.SetCurrentByNumber(2) g.SetCurrentByNumber(1e300)", "[a][b][c]", 0},
      {"g.SetCurrentByNumber(2) g.SetCurrentByNumber(-1/0)", "[a][b][c]", 0},
  };
  for (const auto& c : cases) {
    effects.Clear();
    Run(c.chunk);
    EXPECT_EQ(Eval("States(g)"), c.states) << c.chunk;
    EXPECT_EQ(effects.GetCount(), c.fades) << c.chunk;
  }
  effects.Clear();
  // After the last case every state is hidden. c is still found but is not current, and there is
  // no first visible state.
  ExpectResults({
      {"g.IsCurrent('c')", "false"},
      {"g.FindState('c')", "true"},
      {"g.GetFirstVisibleState()", ""},
      {"(function() g.SetCurrentByNumber(2) return g.IsCurrent('b') and g.GetFirstVisibleState() end)()", "b"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(SceneObjectsBindTest, AreasKeepTheirPointsInOrderAndFindTheNearestOne) {
  Run(SceneHelpers);
  // Points follow the same insertion rule: p2 first, (100,100) after p2, then p1 at the front,
  // giving 0 100 100. The script drops p1 and p2, so only the area holds them after collection.
  Run("r = qe.CArea() p1 = qe.CAreaPoint(V(0, 0)) p2 = qe.CAreaPoint(V(100, 0)) "
      "r.InsertPoint(p2, nil) r.InsertPoint(qe.CAreaPoint(V(100, 100)), p2) r.InsertPoint(p1, nil) "
      "p1 = nil p2 = nil "
      "function Xs(r) local s = '' local it = r.GetPoints() "
      "  while not it.IsEnd() do s = s .. it.Get().get().GetPos().X .. ' ' it.Next() end return s end "
      "function Near(x, y) local p = r.GetNearestPoint(V(x, y)) "
      "  return tostring(p.first) .. ' ' .. (p.second and p.second.GetPos().X or 'nil') end");
  Collect();
  // The contour cases pin where nearness ends along the first edge: 5.9 is near and 6 is not. An
  // area without points is never near. Near prints both halves of the pair the search returns,
  // with nil for no point.
  ExpectResults({
      {"Xs(r)", "0 100 100 "},
      {"r.EnumPoints()", "3"},
      {"r.PointIsNearToContour(V(5.9, 0))", "true"},
      {"r.PointIsNearToContour(V(6, 0))", "false"},
      {"qe.CArea().PointIsNearToContour(V(0, 0))", "false"},
      {"Near(50, 3)", "true 0"},
      {"Near(97, 1)", "false 100"},
      {"Near(50, 30)", "false nil"},
      {"(function() r.RemovePoint(qe.CAreaPoint(V(0, 0))) return Xs(r) end)()", "0 100 100 "},
      {"(function() local pair = qe.BoolAreaPointPair() return tostring(pair.first) .. tostring(pair.second) end)()",
       "falsenil"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(SceneObjectsBindTest, ConstValuesReachOnlyTheReadOnlyForms) {
  Run(SceneHelpers);
  // __const turns fresh objects into const values, which reach only the read-only overloads.
  Run("cg = __const(qe.CSceneGroup()) ca = __const(qe.CArea())");
  ExpectResults({
      {"__get_typeex(g.GetChilds())", "qe.CSceneGroup.GroupChildIteratorT owned"},
      {"__get_typeex(cg.GetChilds())", "qe.CSceneGroup.ConstGroupChildIteratorT owned"},
      {"__get_typeex(qe.CArea().GetPoints())", "qe.CArea.PointIteratorT owned"},
      {"__get_typeex(ca.GetPoints())", "qe.CArea.ConstPointIteratorT owned"},
      {"cg.EnumChilds()", "0"},
  });
  // The binding refuses each non-const member on a const value with a no-match report.
  ExpectRefused({
      {"cg.SetCurrentByNumber(1)", "Can't match method to call 'qe.CSceneGroup.SetCurrentByNumber"},
      {"cg.FindState('a')", "Can't match method to call 'qe.CSceneGroup.FindState"},
      {"ca.PointIsNearToContour(V(0, 0))", "Can't match method to call 'qe.CArea.PointIsNearToContour"},
  });
}

TEST_F(SceneObjectsBindTest, RefusedCallsAndStrangersChangeNothing) {
  Run(SceneHelpers);
  // The script removes a state of another group, a fresh image that shares a's id, an empty
  // holder, a point of another area and nil. The results show that none of these removals changed
  // either container.
  Run("g2 = qe.CSceneGroup() g2.InsertChild(Img('x', 0, 0), nil) g.RemoveChild(g2.GetStateById('x')) "
      "g.RemoveChild(Img('a', 0, 0)) g.RemoveChild(qe.CBaseSceneObjectPtrT(nil)) "
      "r1, r2 = qe.CArea(), qe.CArea() "
      "r1.InsertPoint(qe.CAreaPoint(V(1, 1)), nil) r2.InsertPoint(qe.CAreaPoint(V(2, 2)), nil) "
      "r1.RemovePoint(r2.GetPoints().Get().get()) r1.RemovePoint(nil)");
  ExpectResults({{"States(g)", "abc"},
                 {"States(g2)", "x"},
                 {"r1.EnumPoints() .. r2.EnumPoints()", "11"}});
  // g2 may take g, but g then refuses g2, because that insertion would close a cycle.
  ExpectRefused({
      {"qe.CAreaPoint()", "Can't match constructor to create qe.CAreaPoint"},
      {"g.InsertChild('x', nil)", "Can't match method to call 'qe.CSceneGroup.InsertChild"},
      {"g.InsertChild(g, nil)", "a group cannot hold itself or a group that holds it"},
      {"g2.InsertChild(g, nil) g.InsertChild(g2, nil)", "a group cannot hold itself or a group that holds it"},
      {"qe.CSceneGroupPtrT(nil).GetId()",
       "MetaOperatorIndex: error - can't reach GetId through the empty qe.CSceneGroupPtrT."},
      {"qe.CSceneGroup().GetChilds().Get()", "the position is at the end"},
      {"qe.CArea().GetPoints().Next()", "the position is at the end"},
  });
  // g2 holds x and g, and g still holds its three states, so the refused calls left the tree as it
  // was.
  ExpectResults({{"States(g)", "abc"}, {"g2.EnumChilds() .. g.EnumChilds()", "23"}});
  // Update runs on both groups with the final tree, in which g2 holds g.
  Run("g.Update() g2.Update()");
}

// Every drawing member needs the renderer it draws on: nil is refused before the engine's
// drawing would dereference it (the report names the class that declares the member).
TEST_F(SceneObjectsBindTest, DrawingWithoutARendererIsRefused) {
  Run(SceneHelpers);
  Run("scene = qe.CScene() scene.InsertObject(Img('s', 0, 0)) area = qe.CArea() "
      "clip = qe.CClipObject() g.RaiseFlag(B.FlagSelected)");
  // Each drawing member refuses nil before drawing. The report names the class that declares the
  // member, so g, area and clip report qe.CBaseSceneObject while the scene reports qe.CScene.
  ExpectReports({
      {"qe.CImageObject().DrawGame(nil)", "qe.CBaseSceneObject.DrawGame: a renderer is needed, not nil\n"},
      {"qe.CImageObject().DoDrawForEditor(nil)",
       "qe.CBaseSceneObject.DoDrawForEditor: a renderer is needed, not nil\n"},
      {"Img('i', 0, 0).Draw(nil)", "qe.CBaseSceneObject.Draw: a renderer is needed, not nil\n"},
      {"g.DrawGame(nil)", "qe.CBaseSceneObject.DrawGame: a renderer is needed, not nil\n"},
      {"g.DoDrawForEditor(nil)", "qe.CBaseSceneObject.DoDrawForEditor: a renderer is needed, not nil\n"},
      {"area.Draw(nil)", "qe.CBaseSceneObject.Draw: a renderer is needed, not nil\n"},
      {"clip.DrawGame(nil)", "qe.CBaseSceneObject.DrawGame: a renderer is needed, not nil\n"},
      {"scene.Draw(nil)", "qe.CScene.Draw: a renderer is needed, not nil\n"},
      {"scene.DrawGame(nil)", "qe.CScene.DrawGame: a renderer is needed, not nil\n"},
      {"scene.DrawInEditor(nil)", "qe.CScene.DrawInEditor: a renderer is needed, not nil\n"},
  });
  // These reports are expected, so they are cleared before the script lets go of its values.
  Errors().clear();
  Run("scene = nil area = nil clip = nil");
}

}  // namespace
