// What the tests of the scene objects', inventory's and quest widgets' bindings share: the
// level state "qe_level" bound as the game binds it (the engine, then qe), with the quest
// tests' textures, and a table runner for chunks that must be refused with a given report.
#pragma once
#include <memory>
#include <string>

#include "QuestBindTestSupport.h"

namespace k47test {

// Like the quest tests' "main", but the state is the level's, with no second one made.
class QuestObjectsBindTest : public QuestBindTest {
 protected:
  void SetUp() override {
    vq::diag::message::Supress(true);
    m_Host = QuestState("qe_level");
    m_Top = lua_gettop(L());
  }

  struct Refusal {
    const char* chunk;
    const char* report;  // a part of the first report
  };
  // Each chunk is reported, its first report holding the given text.
  void ExpectRefused(std::initializer_list<Refusal> _cases) {
    for (const Refusal& c : _cases) {
      Errors().clear();
      Host().Run(c.chunk);
      ASSERT_FALSE(Errors().empty()) << c.chunk;
      EXPECT_NE(Errors()[0].find(c.report), std::string::npos) << c.chunk << "\n" << Errors()[0];
    }
    Errors().clear();
  }
};

}  // namespace k47test
