// Objects that scripts make and hand to the engine: a group, a box, a cursor, an effect, a
// holder or a box entry keeps them alive after their script value is gone, and they die once
// the last of these lets go.
#include <gtest/gtest.h>

#include "QuestObjectsBindFixture.h"
#include "quest/bind/CountedSceneNodes.h"

namespace {

using namespace k47test;

class QuestObjectLifetimeBindTest : public QuestObjectsBindTest {
 protected:
  void SetUp() override {
    QuestObjectsBindTest::SetUp();
    Bind(BindCountedSceneNodes);
    CNodeCensus::Reset();
  }
  void TearDown() override {
    QuestObjectsBindTest::TearDown();
    EXPECT_EQ(CNodeCensus::Alive(), 0) << "a counted object outlived the Lua state";
    EXPECT_EQ(CNodeCensus::Doubles(), 0) << "a counted object died twice";
  }
};

TEST_F(QuestObjectLifetimeBindTest, WhatTheEngineHoldsOutlivesItsScriptValue) {
  const struct {
    const char* make;     // hands one counted object to a keeper and drops the script's value
    const char* use;      // runs after collection, while it must still live
    const char* release;  // makes the keeper let go
  } cases[] = {
      {"g = qe.CSceneGroup() g.InsertChild(test.CCountedImage(), nil)", "assert(g.GetChilds().Get().get().GetType() == 1)",
       "g = nil"},
      {"g = qe.CSceneGroup() o = test.CCountedImage() o.SetId('o') g.InsertChild(o, nil) o = nil",
       "assert(g.GetStateById('o'))", "g.RemoveChild(g.GetStateById('o'))"},
      {"b = qe.CObjectsBox() b.InsertObject(test.CCountedImage(), nil)", "assert(b.GetObject(0).Item.get())",
       "b.Clear()"},
      {"e = qe.BoxItem(test.CCountedImage(), nil)", "assert(e.Item.get())", "e.Item = qe.CBaseSceneObjectPtrT(nil)"},
      {"c = qe.CCursor() c.SetCursorObject(test.CCountedImage())", "assert(c.GetCursorObject())",
       "c.SetCursorObject(nil)"},
      {"l = qe.CEffectsList() l.AddEffect(qe.CAlphaEffect(test.CCountedImage(), true, false, 10, nil))",
       "assert(l)", "l.Clear()"},
      {"h = qe.CBaseSceneObjectPtrT(test.CCountedImage()) h2 = qe.CBaseSceneObjectPtrT(nil) h.swap(h2) h = nil",
       "assert(h2.get().GetType() == 1)", "h2 = nil"},
      {"g = qe.CSceneGroup() o = test.CCountedImage() g.InsertChild(o, nil) g = nil",
       "assert(o.GetType() == 1)", "o = nil"},
  };
  for (const auto& c : cases) {
    Run(c.make);
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), 1) << c.make;
    Run(c.use);
    Run(c.release);
    Collect();
    EXPECT_EQ(CNodeCensus::Alive(), 0) << c.make << " / " << c.release;
    Run("g = nil b = nil e = nil c = nil l = nil h = nil h2 = nil o = nil");
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
