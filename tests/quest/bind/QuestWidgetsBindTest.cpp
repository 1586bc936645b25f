// The quest's widgets from scripts: the scene widget with and without its scene, its child
// scene windows and its mouse handling; the inventory's Lua widget and the alpha image
// widget as their constructors make them.
#include <gtest/gtest.h>

#include "QuestObjectsBindFixture.h"
#include "vq/gui/WidgetTestSupport.h"

namespace {

using namespace k47test;

// quest.OnCloseScene appends each closed widget's scene id and a space to "closed". SceneOf makes
// a scene that no other script value holds.
constexpr const char* WidgetHelpers = R"lua(
V = vq.misc.FloatVector
quest = {} closed = ''
function quest.OnCloseScene(w) closed = closed .. w.GetSceneId() .. ' ' end
function quest.OnLevelChanged() end
function SceneOf(id) local s = qe.CScene() s.SetId(id) return s end
)lua";

using QuestWidgetsBindTest = QuestObjectsBindTest;

TEST_F(QuestWidgetsBindTest, ASceneWidgetHoldsItsSceneAndItsPositions) {
  Run(WidgetHelpers);
  // ip and wp are read before the setters run. ip later shows the new X 3, while wp keeps the
  // earlier X 0.
  Run("w = qe.CSceneWidget() e = qe.CSceneWidget() ip = w.GetInitPos() wp = w.GetWorldInitPos() "
      "w.SetScene(SceneOf('hall')) w.SetInitPos(V(3, 4)) w.SetWorldInitPos(V(5, 6))");
  // The scene from SceneOf has no other script holder, so it survives this collection only through
  // the widget.
  Collect();
  // e never had a scene: nil scene, empty id, not dead and no close button. Setting a nil scene
  // clears w's id.
  ExpectResults({
      {"e.GetScene()", "nil"},
      {"e.GetSceneId()", ""},
      {"e.IsDead()", "false"},
      {"e.GetCloseButton()", "nil"},
      {"w.GetScene().GetId()", "hall"},
      {"w.GetSceneId()", "hall"},
      {"ip.X", "3"},
      {"wp.X", "0"},
      {"w.GetWorldInitPos().Y", "6"},
      {"qe.CSceneWidgetPtrT(w).get().GetSceneId()", "hall"},
      {"type(qe.CSceneWidget.ClearScriptCache)", "function"},
      {"(function() w.SetScene(nil) return w.GetSceneId() end)()", ""},
  });
  // These close-button calls on a widget with no button run without error and still make no
  // button.
  Run("qe.CSceneWidget.ClearScriptCache() e.SetCloseButtonText('x') e.UpdateCloseButtonPos() e.DisableCloseButton(true)");
  ExpectResults({{"e.GetCloseButton()", "nil"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The flag decides whether the template's close button and background are made at all.
TEST_F(QuestWidgetsBindTest, TheFramedConstructorTakesItsFrameFromTheTemplates) {
  // One template, "framed", with a background and insets whose top is 8.
  const CXmlSettings templates(
      "<GUITemplates><scene_widget_template id='framed' background='opaque'>"
      "<insets left='6' top='8' right='6' bottom='10'/></scene_widget_template></GUITemplates>");
  // The script value points at a node owned by templates, a local of this test.
  Global<const vq::core::CSettingsGroup>("templates", &templates.Node());
  // With the flag true the template gives a close button and top inset 8. With false there is
  // neither. An unknown id with nil settings gives no button.
  ExpectResults({
      {"qe.CSceneWidget('framed', true, templates).GetCloseButton() ~= nil", "true"},
      {"qe.CSceneWidget('framed', false, templates).GetCloseButton()", "nil"},
      {"qe.CSceneWidget('unknown', false, nil).GetCloseButton()", "nil"},
      {"qe.CSceneWidget('framed', true, templates).GetInsets().Top", "8"},
      {"qe.CSceneWidget('framed', false, templates).GetInsets().Top", "0"},
  });
  // Drops the script's pointer and collects it before templates, which owns the node, goes out of
  // scope.
  Run("templates = nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(QuestWidgetsBindTest, ClosingAChildSceneByIdLeavesItsSiblings) {
  Run(WidgetHelpers);
  // Three children whose scenes are "one", "two" and "one" again, so an id can match more than one
  // child.
  Run("p = qe.CSceneWidget() kids = {} "
      "for i, id in ipairs({'one', 'two', 'one'}) do "
      "  local k = qe.CSceneWidget() k.SetScene(SceneOf(id)) p.AddWidget(k) kids[i] = k end "
      "p.CloseChildSceneById('one')");
  // Both "one" children die and "two" lives. quest.OnCloseScene runs once for each closed child,
  // giving "one one ".
  ExpectResults({
      {"tostring(kids[1].IsDead()) .. tostring(kids[2].IsDead()) .. tostring(kids[3].IsDead())", "truefalsetrue"},
      {"closed", "one one "},
  });
  // Closing every child scene also reaches the child that the id call left.
  Run("p.CloseChildScenes()");
  ExpectResults({{"kids[2].IsDead()", "true"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(QuestWidgetsBindTest, MouseCallsRunTheWidgetsOwnHandlers) {
  Run(WidgetHelpers);
  Run("w = qe.CSceneWidget() w.SetScene(SceneOf('hall')) plain = vq.gui.CWidget('plain', 0, 0) "
      "at = vq.misc.IntVector(1, 1) left = vq.gui.CBaseWidget.LeftButton");
  // The scene widget with a scene takes the press. A plain vq.gui widget does not.
  ExpectResults({
      {"w.OnMouseDown(at, left, 0, false)", "true"},
      {"plain.OnMouseDown(at, left, 0, false)", "false"},
  });
  // With its other arguments missing, OnMouseDown matches no overload and is refused.
  ExpectRefused({{"w.OnMouseDown(at)", "Can't match method to call 'qe.CSceneWidget.OnMouseDown"}});
}

// Found by the script fuzzer: insets far outside int made the click's scene point overflow.
TEST_F(QuestWidgetsBindTest, AClickOnASceneWidgetWithHugeInsetsFindsNothing) {
  Run(WidgetHelpers);
  // A left inset of -1e10 is far outside int.
  Run("w = qe.CSceneWidget() w.SetInsets(vq.gui.FloatInsets(-1e10, -1e10, 0, 0)) w.SetScene(SceneOf('hall')) "
      "left = vq.gui.CBaseWidget.LeftButton");
  // The press is still taken and reports true, with no error.
  ExpectResults({{"w.OnMouseDown(vq.misc.IntVector(255, 10), left, 0, false)", "true"}});
}

TEST_F(QuestWidgetsBindTest, TheOtherWidgetsComeAsTheirConstructorsMakeThem) {
  Run(WidgetHelpers);
  Run("ob = qe.CObjectsBoxWidget() aw = qe.CAlphaImageWidget('no_texture', 'aw', 2, 0) "
      "disabled = vq.gui.CBaseWidget.FlagDisabled");
  // ob comes with an empty id, layer 0 and broadcast mask 64. aw takes its id and layer from its
  // arguments.
  ExpectResults({
      {"ob.GetId().c_str() .. ',' .. ob.GetLayer() .. ',' .. ob.GetBroadcastMask()", ",0,64"},
      {"aw.GetId().c_str() .. ',' .. aw.GetLayer()", "aw,2"},
      {"math.floor(aw.GetFlags() / disabled) % 2", "0"},
      {"qe.CAlphaImageWidgetPtrT(aw).get().GetId()", "aw"},
      {"qe.CObjectsBoxWidgetPtrT(ob).get().GetLayer()", "0"},
  });
  // Too few arguments match no constructor, for both widget types.
  ExpectRefused({
      {"qe.CAlphaImageWidget('img', 'id')", "Can't match constructor to create qe.CAlphaImageWidget"},
      {"qe.CSceneWidget('id', true)", "Can't match constructor to create qe.CSceneWidget"},
  });
}

// Found by the script fuzzer: an id too long for a widget id reached the string's development
// assertion (and was cut).
TEST_F(QuestWidgetsBindTest, AnAlphaImageWidgetWithAnIdTooLongIsRefused) {
  // Either text argument longer than 87 characters is refused, with its length in the report. This
  // holds even when the first argument is an image.
  ExpectRefused({
      {"qe.CAlphaImageWidget(string.rep('t', 88), 'aw', 2, 0)",
       "qe.CAlphaImageWidget constructor: a text of 88 characters does not fit in 87"},
      {"qe.CAlphaImageWidget('no_texture', string.rep('i', 300), 2, 0)",
       "qe.CAlphaImageWidget constructor: a text of 300 characters does not fit in 87"},
      {"qe.CAlphaImageWidget(vq.graphics.CImage(nil), string.rep('i', 88), 2, 0)",
       "qe.CAlphaImageWidget constructor: a text of 88 characters does not fit in 87"},
  });
  // Exactly 87 characters fit and come back uncut.
  EXPECT_EQ(Eval("qe.CAlphaImageWidget('no_texture', string.rep('i', 87), 2, 0).GetId().c_str() == string.rep('i', 87)"),
            "true");
}

}  // namespace
