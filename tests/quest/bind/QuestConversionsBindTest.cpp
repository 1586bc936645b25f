// The scores of the quest binding's parameter forms for every kind of Lua value, in one table:
// exact 1, convertible 2, built by an implicit constructor 3, no match 1000000.
#include <functional>
#include <string>
#include <vector>

#include "quest/AlphaImageWidget.h"
#include "quest/Area.h"
#include "quest/Cursor.h"
#include "quest/Level.h"
#include "quest/ObjectsBox.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/Quest.h"
#include "quest/QuestLuaBindParts.h"
#include "quest/Scene.h"
#include "quest/SceneEffects.h"
#include "quest/SceneGroup.h"
#include "quest/SceneWidget.h"
#include "quest/bind/QuestBindTestSupport.h"
#include "vq/core/Timer.h"
#include "vq/graphics/Color.h"
#include "vq/gui/TreeWidget.h"
#include "vq/gui/Window.h"
#include "vq/misc/String.h"

namespace k47test {
namespace {

using vexbind::i::PM;

using Scorer = std::function<unsigned(lua_State*)>;

// Returns a scorer rather than a score so that each C++ parameter type is instantiated once here
// and picked by name at run time. The scorer asks the binding's matcher how well the value on top
// of the stack (index -1) fits Form, and casts the result to unsigned so it compares directly with
// the scores in the case tables.
template <class Form>
Scorer ScoreOf() {
  return [](lua_State* _state) { return static_cast<unsigned>(PM<Form>::MatchParam(_state, -1, true)); };
}

// Pairs the name that cases use with the scorer for one parameter type. Score takes the first form
// whose name matches, so names must be unique within a table.
struct Form {
  const char* name;
  Scorer score;
};

// One row: a Lua expression to evaluate, the name of the form it is scored against, and the score
// the matcher must give.
struct Case {
  const char* value;
  const char* form;
  unsigned score;
};

class QuestConversionsBindTest : public QuestBindTest {
 protected:
  // Searches the forms linearly by name, evaluates the case's expression into the global __value
  // of "main", pushes that value, scores it and pops it, so the stack stays at the height SetUp
  // recorded. For an unknown form name it adds a failure and returns 0. No table score is below 1,
  // so that case also fails its own comparison.
  unsigned Score(const Case& _case, const std::vector<Form>& _forms) {
    for (const Form& form : _forms) {
      if (std::string(form.name) != _case.form) continue;
      // A fresh value is built for every case, so objects such as qe.CScene() never carry over
      // between rows. If the expression fails to run, __value keeps the previous case's value; the
      // EXPECT_TRUE records that failure.
      EXPECT_TRUE(Host().Run(std::string("__value = ") + _case.value)) << _case.value;
      lua_getglobal(L(), "__value");
      const unsigned score = form.score(L());
      lua_pop(L(), 1);
      return score;
    }
    ADD_FAILURE() << "no form " << _case.form;
    return 0;
  }
};

TEST_F(QuestConversionsBindTest, EveryValueScoresAsTheFormsAllow) {
  // Lives on the stack for the whole test body. Handing it over as a const pointer makes the
  // script's const_scene a read-only object that Lua does not own.
  qe::CScene readOnly;
  Global("const_scene", static_cast<const qe::CScene*>(&readOnly));
  const std::vector<Form> forms = {
      {"CScene&", ScoreOf<qe::CScene&>()},
      {"const CScene&", ScoreOf<const qe::CScene&>()},
      {"CScene*", ScoreOf<qe::CScene*>()},
      {"CScenePtrT", ScoreOf<qe::ScenePtrT>()},
      {"CTreeNode&", ScoreOf<qe::CTreeNode&>()},
      {"CLevel*", ScoreOf<qe::CLevel*>()},
      {"int", ScoreOf<int>()},
      {"unsigned", ScoreOf<unsigned int>()},
      {"float", ScoreOf<float>()},
      {"bool", ScoreOf<bool>()},
      {"Flags", ScoreOf<qe::CScene::Flags>()},
      {"const char*", ScoreOf<const char*>()},
      {"const std::string&", ScoreOf<const std::string&>()},
  };
  // The matcher's score for no match.
  const unsigned NO = 1000000;
  // Worked example: qe.CScene() scores 1 as CScene*, 2 as CTreeNode& because it converts to its
  // base, and 3 as CScenePtrT because the holder has to be built from it.
  const std::vector<Case> cases = {
      // A scene: exact for its own forms, convertible to its base, the holder built from it.
      {"qe.CScene()", "CScene&", 1},
      {"qe.CScene()", "const CScene&", 1},
      {"qe.CScene()", "CScene*", 1},
      {"qe.CScene()", "CScenePtrT", 3},
      {"qe.CScene()", "CTreeNode&", 2},
      {"qe.CScene()", "CLevel*", NO},
      {"qe.CScene()", "int", NO},
      // A read-only scene reaches const forms only.
      {"const_scene", "CScene&", NO},
      {"const_scene", "const CScene&", 1},
      {"const_scene", "CScene*", NO},
      {"const_scene", "CTreeNode&", NO},
      // A holder is exact for itself and serves its held class.
      {"qe.CScenePtrT(qe.CScene())", "CScenePtrT", 1},
      {"qe.CScenePtrT(qe.CScene())", "CScene&", 2},
      {"qe.CScenePtrT(qe.CScene())", "CScene*", 2},
      {"qe.CScenePtrT(qe.CScene())", "CLevel*", NO},
      {"qe.CLevelPtrT(qe.CLevel())", "CTreeNode&", 2},
      // nil: a null pointer, an empty holder, no text.
      {"nil", "CScene*", 2},
      {"nil", "CScenePtrT", 3},
      {"nil", "CScene&", NO},
      {"nil", "const char*", 1},
      {"nil", "int", NO},
      // Numbers and booleans stand for each other at a cost.
      {"2.5", "int", 1},
      {"2.5", "unsigned", 1},
      {"2.5", "float", 1},
      {"2.5", "Flags", 1},
      {"2.5", "bool", 2},
      {"true", "int", 2},
      {"true", "bool", 1},
      {"2.5", "const char*", NO},
      // Texts: exact for C text, built into a string, never a number.
      {"'7'", "const char*", 1},
      {"'7'", "const std::string&", 3},
      {"'7'", "int", NO},
      {"'7'", "bool", NO},
      {"'7'", "CScene*", NO},
      {"std.string('x')", "const std::string&", 1},
      // Tables and functions match nothing.
      {"{}", "CScene*", NO},
      {"{}", "const char*", NO},
      {"print", "bool", NO},
  };
  // Every case is checked even after one fails; the message names the expression and the form.
  for (const Case& c : cases) EXPECT_EQ(Score(c, forms), c.score) << c.value << " as " << c.form;
  // Dropping the last scored value before collecting lets it be finalised now, so any report from
  // its destruction lands in Errors() before the check below.
  Run("__value = nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// Every parameter form of the quest binding's conversion table against one value it takes and
// the kinds of value it must refuse: another class, a read-only object for a writable form,
// nil for a reference, numbers, texts, tables and functions.
TEST_F(QuestConversionsBindTest, EveryTypeRefusesWhatItCannotTake) {
  using qe::CBaseSceneObject;
  using Holder = boost::intrusive_ptr<CBaseSceneObject>;
  // Exposed twice, writable and read-only. The by-value CImage form takes only the writable one,
  // while const CImage& takes both.
  vq::graphics::CImage image;
  // Held by an intrusive pointer until the test ends, because the global row points at this tree's
  // root node.
  const boost::intrusive_ptr<vq::gui::CTreeWidget> tree(new vq::gui::CTreeWidget());
  Global("image", &image);
  Global("const_image", static_cast<const vq::graphics::CImage*>(&image));
  Global("row", &tree->GetRoot());
  Global("renderer", &m_Frame.Renderer());
  // The cast types the value as the engine's CLua rather than the recording subclass, so CLua* and
  // CLua& see an exact match.
  Global("lua", static_cast<vq::lua::CLua*>(&Host()));
  // V is shorthand for float vectors in the cases. Element() builds its element on a new writer at
  // every call, so each case gets its own.
  Run("V = vq.misc.FloatVector function Element() return vq.misc.CXmlElement(vq.misc.CXmlWriter(), 'e') end");
  const std::vector<Form> forms = {
      {"CQuest", ScoreOf<qe::CQuest>()},
      {"CLevel&", ScoreOf<qe::CLevel&>()},
      {"CLevel", ScoreOf<qe::CLevel>()},
      {"CBaseSceneObject&", ScoreOf<CBaseSceneObject&>()},
      {"CBaseSceneObject*", ScoreOf<CBaseSceneObject*>()},
      {"CAreaPoint&", ScoreOf<qe::CAreaPoint&>()},
      {"CAreaPoint*", ScoreOf<qe::CAreaPoint*>()},
      {"CSceneGroup*", ScoreOf<qe::CSceneGroup*>()},
      {"CSceneObject*", ScoreOf<qe::CSceneObject*>()},
      {"CObjectsBox*", ScoreOf<qe::CObjectsBox*>()},
      {"CCursor*", ScoreOf<qe::CCursor*>()},
      {"CBaseEffect*", ScoreOf<qe::CBaseEffect*>()},
      {"CAlphaEffect*", ScoreOf<qe::CAlphaEffect*>()},
      {"CSceneWidget*", ScoreOf<qe::CSceneWidget*>()},
      {"CObjectsBoxWidget*", ScoreOf<qe::CObjectsBoxWidget*>()},
      {"CAlphaImageWidget*", ScoreOf<qe::CAlphaImageWidget*>()},
      {"CBaseSceneObjectPtrT", ScoreOf<Holder>()},
      {"const CBaseSceneObjectPtrT&", ScoreOf<const Holder&>()},
      {"CSceneObjectPtrT", ScoreOf<boost::intrusive_ptr<qe::CSceneObject>>()},
      {"CAreaPointPtrT", ScoreOf<boost::intrusive_ptr<qe::CAreaPoint>>()},
      {"CLevelPtrT", ScoreOf<boost::intrusive_ptr<qe::CLevel>>()},
      {"CBaseEffectPtrT", ScoreOf<boost::intrusive_ptr<qe::CBaseEffect>>()},
      {"CSceneGroupPtrT&", ScoreOf<boost::intrusive_ptr<qe::CSceneGroup>&>()},
      {"CObjectsBoxPtrT&", ScoreOf<boost::intrusive_ptr<qe::CObjectsBox>&>()},
      {"CAlphaEffectPtrT&", ScoreOf<boost::intrusive_ptr<qe::CAlphaEffect>&>()},
      {"CCursorPtrT&", ScoreOf<boost::intrusive_ptr<qe::CCursor>&>()},
      {"CSceneWidgetPtrT&", ScoreOf<boost::intrusive_ptr<qe::CSceneWidget>&>()},
      {"CObjectsBoxWidgetPtrT&", ScoreOf<boost::intrusive_ptr<qe::CObjectsBoxWidget>&>()},
      {"CAlphaImageWidgetPtrT&", ScoreOf<boost::intrusive_ptr<qe::CAlphaImageWidget>&>()},
      {"const CImage&", ScoreOf<const vq::graphics::CImage&>()},
      {"CImage", ScoreOf<vq::graphics::CImage>()},
      {"const CSettings*", ScoreOf<const vq::core::CSettings*>()},
      {"const CSettingsGroup&", ScoreOf<const vq::core::CSettingsGroup&>()},
      {"const CSettingsGroup*", ScoreOf<const vq::core::CSettingsGroup*>()},
      {"CGroupTimer*", ScoreOf<vq::core::CGroupTimer*>()},
      {"const CClip*", ScoreOf<const vq::misc::anim::CClip*>()},
      {"CClip*", ScoreOf<vq::misc::anim::CClip*>()},
      {"CXmlElement&", ScoreOf<vq::misc::CXmlElement&>()},
      {"const StringA88&", ScoreOf<const vq::String<char, 88>&>()},
      {"CWindow*", ScoreOf<vq::gui::CWindow*>()},
      {"CNode*", ScoreOf<vq::gui::CTreeWidget::CNode*>()},
      {"CBaseWidget*", ScoreOf<vq::gui::CBaseWidget*>()},
      {"CRenderer*", ScoreOf<vq::graphics::CRenderer*>()},
      {"CLua*", ScoreOf<vq::lua::CLua*>()},
      {"CLua&", ScoreOf<vq::lua::CLua&>()},
      {"const Color&", ScoreOf<const vq::graphics::Color&>()},
      {"const FloatVector&", ScoreOf<const vq::misc::Vector<float>&>()},
      {"FloatVector", ScoreOf<vq::misc::Vector<float>>()},
      {"const IntVector&", ScoreOf<const vq::misc::Vector<int>&>()},
      {"std::string", ScoreOf<std::string>()},
      {"const std::wstring&", ScoreOf<const std::u16string&>()},
      {"ObjectFlags", ScoreOf<CBaseSceneObject::SceneObjectFlags>()},
  };
  const unsigned NO = 1000000;
  // Worked example: V(0, 0) scores 3 as CAreaPoint& because a point is built from a float vector,
  // but vq.misc.IntVector(0, 0) gets no match. In the same way 'x' scores 3 as const StringA88&,
  // while a StringA24 is refused.
  const std::vector<Case> cases = {
      {"qe.CQuest()", "CQuest", 1},
      {"__const(qe.CQuest())", "CQuest", NO},
      {"qe.CLevel()", "CQuest", NO},
      {"qe.CLevel()", "CLevel&", 1},
      {"__const(qe.CLevel())", "CLevel&", NO},
      {"nil", "CLevel&", NO},
      {"qe.CScene()", "CLevel&", NO},
      {"qe.CLevel()", "CLevel", 1},
      {"'one'", "CLevel", NO},
      {"qe.CSceneGroup().Clone()", "CBaseSceneObject&", 1},
      {"qe.CImageObject()", "CBaseSceneObject&", 2},
      {"__const(qe.CImageObject())", "CBaseSceneObject&", NO},
      {"qe.CScene()", "CBaseSceneObject&", NO},
      {"nil", "CBaseSceneObject&", NO},
      {"qe.CBaseSceneObjectPtrT(qe.CArea())", "CBaseSceneObject*", 2},
      {"qe.CAreaPoint(V(0, 0))", "CBaseSceneObject*", NO},
      {"1", "CBaseSceneObject*", NO},
      {"qe.CAreaPoint(V(0, 0))", "CAreaPoint&", 1},
      {"V(0, 0)", "CAreaPoint&", 3},
      {"vq.misc.IntVector(0, 0)", "CAreaPoint&", NO},
      {"qe.CArea()", "CAreaPoint*", NO},
      {"nil", "CAreaPoint*", 2},
      {"qe.CSceneGroup()", "CSceneGroup*", 1},
      {"qe.CImageObject()", "CSceneGroup*", NO},
      {"qe.CArea()", "CSceneObject*", 2},
      {"qe.CSceneGroup()", "CSceneObject*", NO},
      {"qe.CObjectsBox()", "CObjectsBox*", 1},
      {"qe.CObjectsBoxWidget()", "CObjectsBox*", NO},
      {"qe.CCursor()", "CCursor*", 1},
      {"qe.g_Cursor.Instance()", "CCursor*", 1},
      {"'cursor'", "CCursor*", NO},
      {"qe.CBaseEffect()", "CBaseEffect*", 1},
      {"qe.CAlphaEffect(qe.CImageObject(), true, false, 1, nil)", "CBaseEffect*", 2},
      {"qe.CEffectsList()", "CBaseEffect*", NO},
      {"qe.CBaseEffect()", "CAlphaEffect*", NO},
      {"qe.CSceneWidget()", "CSceneWidget*", 1},
      {"qe.CObjectsBoxWidget()", "CSceneWidget*", NO},
      {"qe.CObjectsBoxWidget()", "CObjectsBoxWidget*", 1},
      {"qe.CSceneWidget()", "CObjectsBoxWidget*", NO},
      {"qe.CAlphaImageWidget('no_texture', 'aw', 2, 0)", "CAlphaImageWidget*", 1},
      {"qe.CSceneWidget()", "CAlphaImageWidget*", NO},
      // Holders: exact for themselves, built from their class or nil, never from another.
      {"qe.CBaseSceneObjectPtrT(nil)", "CBaseSceneObjectPtrT", 1},
      {"qe.CImageObject()", "CBaseSceneObjectPtrT", 3},
      {"__const(qe.CImageObject())", "CBaseSceneObjectPtrT", NO},
      {"qe.CSceneObjectPtrT(nil)", "CBaseSceneObjectPtrT", 3},
      {"qe.CScenePtrT(nil)", "CBaseSceneObjectPtrT", NO},
      {"qe.CScene()", "CBaseSceneObjectPtrT", NO},
      {"'lamp'", "CBaseSceneObjectPtrT", NO},
      {"__const(qe.CBaseSceneObjectPtrT(nil))", "const CBaseSceneObjectPtrT&", 1},
      {"qe.CAreaPoint(V(0, 0))", "const CBaseSceneObjectPtrT&", NO},
      {"qe.CArea()", "CSceneObjectPtrT", 3},
      {"qe.CSceneGroup()", "CSceneObjectPtrT", NO},
      {"qe.CAreaPoint(V(0, 0))", "CAreaPointPtrT", 3},
      {"V(0, 0)", "CAreaPointPtrT", NO},
      {"qe.CLevel()", "CLevelPtrT", 3},
      {"qe.CScenePtrT(nil)", "CLevelPtrT", NO},
      {"qe.CAlphaEffect(qe.CImageObject(), true, false, 1, nil)", "CBaseEffectPtrT", 3},
      {"qe.CAlphaEffectPtrT(nil)", "CBaseEffectPtrT", 3},
      {"qe.CCursorPtrT(nil)", "CBaseEffectPtrT", NO},
      {"qe.CSceneGroupPtrT(nil)", "CSceneGroupPtrT&", 1},
      {"{}", "CSceneGroupPtrT&", NO},
      {"qe.CObjectsBoxPtrT(nil)", "CObjectsBoxPtrT&", 1},
      {"qe.CCursorPtrT(nil)", "CObjectsBoxPtrT&", NO},
      {"qe.CAlphaEffectPtrT(nil)", "CAlphaEffectPtrT&", 1},
      {"qe.CBaseEffectPtrT(nil)", "CAlphaEffectPtrT&", NO},
      {"qe.CCursorPtrT(nil)", "CCursorPtrT&", 1},
      {"true", "CCursorPtrT&", NO},
      {"qe.CSceneWidgetPtrT(nil)", "CSceneWidgetPtrT&", 1},
      {"qe.CObjectsBoxWidgetPtrT(nil)", "CSceneWidgetPtrT&", NO},
      {"qe.CObjectsBoxWidgetPtrT(nil)", "CObjectsBoxWidgetPtrT&", 1},
      {"1", "CObjectsBoxWidgetPtrT&", NO},
      {"qe.CAlphaImageWidgetPtrT(nil)", "CAlphaImageWidgetPtrT&", 1},
      {"qe.CSceneWidgetPtrT(nil)", "CAlphaImageWidgetPtrT&", NO},
      // The engine's classes that quest functions take.
      {"image", "const CImage&", 1},
      {"const_image", "const CImage&", 1},
      {"qe.CImageObject()", "const CImage&", NO},
      {"image", "CImage", 1},
      {"const_image", "CImage", NO},
      {"vq.core.CSettings()", "const CSettings*", 1},
      {"vq.core.CSettingsGroup('g')", "const CSettings*", NO},
      {"vq.core.CSettings()", "const CSettingsGroup&", 2},
      {"nil", "const CSettingsGroup&", NO},
      {"vq.core.CSettingsGroup('g')", "const CSettingsGroup*", 1},
      {"'g'", "const CSettingsGroup*", NO},
      {"nil", "CGroupTimer*", 2},
      {"qe.CCursor()", "CGroupTimer*", NO},
      {"vq.misc.anim.CClip()", "const CClip*", 1},
      {"__const(vq.misc.anim.CClip())", "CClip*", NO},
      {"'lamp'", "const CClip*", NO},
      {"Element()", "CXmlElement&", 1},
      {"vq.misc.CXmlWriter()", "CXmlElement&", NO},
      {"vq.StringA88('x')", "const StringA88&", 1},
      {"'x'", "const StringA88&", 3},
      {"vq.StringA24('x')", "const StringA88&", NO},
      {"5", "const StringA88&", NO},
      {"nil", "CWindow*", 2},
      {"qe.CSceneWidget()", "CWindow*", NO},
      {"row", "CNode*", 1},
      {"qe.CScene()", "CNode*", NO},
      {"qe.CSceneWidget()", "CBaseWidget*", 2},
      {"qe.CScene()", "CBaseWidget*", NO},
      {"renderer", "CRenderer*", 1},
      {"image", "CRenderer*", NO},
      {"lua", "CLua*", 1},
      {"'qe_level'", "CLua*", NO},
      {"lua", "CLua&", 1},
      {"nil", "CLua&", NO},
      {"vq.graphics.Color()", "const Color&", 1},
      {"4294967295", "const Color&", 3},
      {"{}", "const Color&", NO},
      {"V(1, 2)", "const FloatVector&", 1},
      {"{1, 2}", "const FloatVector&", NO},
      {"V(1, 2)", "FloatVector", 1},
      {"__const(V(1, 2))", "FloatVector", NO},
      {"'1 2'", "FloatVector", NO},
      {"vq.misc.IntVector(1, 2)", "const IntVector&", 1},
      {"qe.CAreaPoint(V(0, 0))", "const IntVector&", NO},
      {"'x'", "std::string", 3},
      {"std.string('x')", "std::string", 1},
      {"7", "std::string", NO},
      {"{}", "std::string", NO},
      {"'x'", "const std::wstring&", 3},
      {"std.string('x')", "const std::wstring&", NO},
      {"false", "const std::wstring&", NO},
      {"2", "ObjectFlags", 1},
      {"true", "ObjectFlags", 2},
      {"'2'", "ObjectFlags", NO},
      {"qe.CBaseSceneObject", "ObjectFlags", NO},
  };
  // Same loop as the first table: each row is scored on its own and named in the message on
  // failure.
  for (const Case& c : cases) EXPECT_EQ(Score(c, forms), c.score) << c.value << " as " << c.form;
  // Clears the global holding the last value so the collection below can finalise it before errors
  // are checked.
  Run("__value = nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

// Counts how often the bound function's body really runs; the test resets it before its calls.
int g_SceneIdCalls = 0;
// Takes a reference, so the binding must turn a holder into a live scene before the call and has
// nothing to hand over when the holder is empty.
std::string SceneIdOf(qe::CScene& _scene) {
  ++g_SceneIdCalls;
  return _scene.GetId();
}

TEST_F(QuestConversionsBindTest, AnEmptyHolderNeverReachesAReferenceParameter) {
  // Publishes SceneIdOf as test.SceneIdOf in the host state.
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("test").AddFunction(vexbind::Function("SceneIdOf", &SceneIdOf)));
  });
  g_SceneIdCalls = 0;
  // A filled holder serves the reference parameter with score 2, so the call runs once and returns
  // the id set just before.
  EXPECT_EQ(Eval("(function() local s = qe.CScene() s.SetId('x') return tostring(test.SceneIdOf(qe.CScenePtrT(s))) end)()"),
            "x");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  // With an empty holder no overload matches, so the call raises. Eval yields "nil" and the report
  // is the only error recorded.
  EXPECT_EQ(Eval("test.SceneIdOf(qe.CScenePtrT(nil))"), "nil");
  // Still 1: the empty holder's call never entered the function body.
  EXPECT_EQ(g_SceneIdCalls, 1) << "the empty holder's call was not made";
  ASSERT_EQ(Errors().size(), 1u);
  // rfind at position 0 returns 0 only when the report begins with this text.
  EXPECT_EQ(Errors()[0].rfind("Can't match function to call test.SceneIdOf, candidates are:", 0), 0u) << Errors()[0];
}

// nil passed where a text is expected arrives as the empty text rather than as a null.
TEST_F(QuestConversionsBindTest, NilForATextParameterIsTheEmptyText) {
  ExpectResults({
      {"(function() local l = qe.CLevel() l.SetId('x') l.SetId(nil) return tostring(l.GetId()) end)()", ""},
      {"qe.CLevel().GetSceneById(nil)", "nil"},
  });
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

}  // namespace
}  // namespace k47test
