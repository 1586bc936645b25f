// Objects that scripts make and hand to the engine: a group, a box, a cursor, an effect, a
// holder or a box entry keeps them alive after their script value is gone, and they die once
// the last of these lets go.
#include <gtest/gtest.h>

#include "QuestObjectsBindFixture.h"
#include "quest/ImageObject.h"

namespace {

using namespace k47test;

class CCountedObject : public qe::CImageObject {
 public:
  CCountedObject() { ++Alive(); }
  ~CCountedObject() override { --Alive(); }
  static int& Alive() {
    static int alive = 0;
    return alive;
  }
};

class QuestObjectLifetimeBindTest : public QuestObjectsBindTest {
 protected:
  void SetUp() override {
    QuestObjectsBindTest::SetUp();
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace("test").AddClass(
          vexbind::Class<CCountedObject>("CCountedObject").Base<qe::CImageObject>().Constructor<>()));
    });
    CCountedObject::Alive() = 0;
  }
  void TearDown() override {
    QuestObjectsBindTest::TearDown();
    EXPECT_EQ(CCountedObject::Alive(), 0) << "a counted object outlived the Lua state";
  }
};

TEST_F(QuestObjectLifetimeBindTest, WhatTheEngineHoldsOutlivesItsScriptValue) {
  const struct {
    const char* make;     // hands one counted object to a keeper and drops the script's value
    const char* use;      // runs after collection, while it must still live
    const char* release;  // makes the keeper let go
  } cases[] = {
      {"g = qe.CSceneGroup() g.InsertChild(test.CCountedObject(), nil)", "assert(g.GetChilds().Get().get().GetType() == 1)",
       "g = nil"},
      {"g = qe.CSceneGroup() o = test.CCountedObject() o.SetId('o') g.InsertChild(o, nil) o = nil",
       "assert(g.GetStateById('o'))", "g.RemoveChild(g.GetStateById('o'))"},
      {"b = qe.CObjectsBox() b.InsertObject(test.CCountedObject(), nil)", "assert(b.GetObject(0).Item.get())",
       "b.Clear()"},
      {"e = qe.BoxItem(test.CCountedObject(), nil)", "assert(e.Item.get())", "e.Item = qe.CBaseSceneObjectPtrT(nil)"},
      {"c = qe.CCursor() c.SetCursorObject(test.CCountedObject())", "assert(c.GetCursorObject())",
       "c.SetCursorObject(nil)"},
      {"l = qe.CEffectsList() l.AddEffect(qe.CAlphaEffect(test.CCountedObject(), true, false, 10, nil))",
       "assert(l)", "l.Clear()"},
      {"h = qe.CBaseSceneObjectPtrT(test.CCountedObject()) h2 = qe.CBaseSceneObjectPtrT(nil) h.swap(h2) h = nil",
       "assert(h2.get().GetType() == 1)", "h2 = nil"},
      {"g = qe.CSceneGroup() o = test.CCountedObject() g.InsertChild(o, nil) g = nil",
       "assert(o.GetType() == 1)", "o = nil"},
  };
  for (const auto& c : cases) {
    Run(c.make);
    Collect();
    EXPECT_EQ(CCountedObject::Alive(), 1) << c.make;
    Run(c.use);
    Run(c.release);
    Collect();
    EXPECT_EQ(CCountedObject::Alive(), 0) << c.make << " / " << c.release;
    Run("g = nil b = nil e = nil c = nil l = nil h = nil h2 = nil o = nil");
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
