// What the quest binding tests share: the state "main" bound as the game binds it (the engine,
// then qe), a level state "qe_level" made on demand, the quest test textures and clips, a
// working folder for the quest script, and engine objects handed to scripts as globals.
#pragma once
#include <memory>
#include <string>

#include "quest/QuestTestSupport.h"
#include "quest/QuestLuaBind.h"
#include "support/WorkingFolder.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Image.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/LuaTestFixture.h"
#include "vq/lua/vexbind/impl/Push.h"
#include "vq/misc/XmlWriter.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipObject.h"

namespace k47test {

// The engine classes that the quest functions take and that BindVQ does not publish yet get
// a record of their own under test, so that their values reach the scripts.
inline void BindQuestArgumentClasses(vexbind::CHost& _host) {
  _host.BeginBinding();
  vexbind::Namespace test("test");
  const auto add = [&](auto _class, const std::type_info& _type) {
    if (!_host.FindGenericClass(_type)) test.AddClass(_class);
  };
  add(vexbind::Class<vq::lua::CLua>("CLua"), typeid(vq::lua::CLua));
  add(vexbind::Class<vq::core::CSettings>("CSettings"), typeid(vq::core::CSettings));
  add(vexbind::Class<vq::core::CSettingsGroup>("CSettingsGroup"), typeid(vq::core::CSettingsGroup));
  add(vexbind::Class<vq::graphics::CImage>("CImage"), typeid(vq::graphics::CImage));
  add(vexbind::Class<vq::graphics::CRenderer>("CRenderer"), typeid(vq::graphics::CRenderer));
  add(vexbind::Class<vq::misc::anim::CClip>("CClip"), typeid(vq::misc::anim::CClip));
  add(vexbind::Class<vq::misc::anim::CClipObject>("CClipObject"), typeid(vq::misc::anim::CClipObject));
  add(vexbind::Class<vq::misc::CXmlElement>("CXmlElement"), typeid(vq::misc::CXmlElement));
  _host.Bind(test);
  _host.EndBinding();
}

// A state as the game makes it: the engine, then qe.
inline std::unique_ptr<CRecordingLua> QuestState(const std::string& _name) {
  auto lua = std::make_unique<CRecordingLua>(_name);
  vq::lua::BindVQ(*lua);
  BindQuestArgumentClasses(*lua);
  qe::BindQE(*lua);
  return lua;
}

class QuestBindTest : public LuaTest {
 protected:
  void SetUp() override {
    vq::diag::message::Supress(true);
    m_Host = QuestState("main");
    m_Top = lua_gettop(L());
  }
  void TearDown() override {
    LuaTest::TearDown();
    if (m_Level) {
      EXPECT_EQ(lua_gettop(m_Level->GetState()), m_LevelTop) << "the level state's stack height changed";
    }
    m_Level.reset();
  }

  // The level state "qe_level", bound like "main", known to "main" as the global level_lua.
  CRecordingLua& Level() {
    if (!m_Level) {
      m_Level = QuestState("qe_level");
      m_LevelTop = lua_gettop(m_Level->GetState());
      Global("level_lua", static_cast<vq::lua::CLua*>(m_Level.get()));
    }
    return *m_Level;
  }

  // Sets the global _name of "main" to the engine object, which Lua does not own.
  template <class T>
  void Global(const char* _name, T* _object) {
    vexbind::i::PushByPtr<T>(L(), &Host(), _object);
    lua_setglobal(L(), _name);
  }

  CRecordingRenderer m_Frame;
  CTestTexturesUse m_Textures;
  std::unique_ptr<CRecordingLua> m_Level;
  int m_LevelTop = 0;
};

}  // namespace k47test
