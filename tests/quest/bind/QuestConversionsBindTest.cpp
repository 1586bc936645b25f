// The scores of the quest binding's parameter forms for every kind of Lua value, in one table:
// exact 1, convertible 2, built by an implicit constructor 3, no match 1000000.
#include <functional>
#include <string>
#include <vector>

#include "quest/Level.h"
#include "quest/Scene.h"
#include "quest/bind/QuestBindTestSupport.h"

namespace k47test {
namespace {

using vexbind::i::PM;

using Scorer = std::function<unsigned(lua_State*)>;

template <class Form>
Scorer ScoreOf() {
  return [](lua_State* _state) { return static_cast<unsigned>(PM<Form>::MatchParam(_state, -1, true)); };
}

struct Form {
  const char* name;
  Scorer score;
};

struct Case {
  const char* value;
  const char* form;
  unsigned score;
};

class QuestConversionsBindTest : public QuestBindTest {
 protected:
  unsigned Score(const Case& _case, const std::vector<Form>& _forms) {
    for (const Form& form : _forms) {
      if (std::string(form.name) != _case.form) continue;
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
  const unsigned NO = 1000000;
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
  for (const Case& c : cases) EXPECT_EQ(Score(c, forms), c.score) << c.value << " as " << c.form;
  Run("__value = nil");
  Collect();
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

int g_SceneIdCalls = 0;
std::string SceneIdOf(qe::CScene& _scene) {
  ++g_SceneIdCalls;
  return _scene.GetId();
}

TEST_F(QuestConversionsBindTest, AnEmptyHolderNeverReachesAReferenceParameter) {
  Bind([](vexbind::CHost& _host) {
    _host.Bind(vexbind::Namespace("test").AddFunction(vexbind::Function("SceneIdOf", &SceneIdOf)));
  });
  g_SceneIdCalls = 0;
  EXPECT_EQ(Eval("(function() local s = qe.CScene() s.SetId('x') return tostring(test.SceneIdOf(qe.CScenePtrT(s))) end)()"),
            "x");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  EXPECT_EQ(Eval("test.SceneIdOf(qe.CScenePtrT(nil))"), "nil");
  EXPECT_EQ(g_SceneIdCalls, 1) << "the empty holder's call was not made";
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Can't match function to call test.SceneIdOf, candidates are:", 0), 0u) << Errors()[0];
}

TEST_F(QuestConversionsBindTest, NilForATextParameterIsTheEmptyText) {
  ExpectResults({
      {"(function() local l = qe.CLevel() l.SetId('x') l.SetId(nil) return tostring(l.GetId()) end)()", ""},
      {"qe.CLevel().GetSceneById(nil)", "nil"},
  });
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

}  // namespace
}  // namespace k47test
