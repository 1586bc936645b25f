// The inventory box, the game cursor, the effects and the thread manager from scripts: the
// box keeps its entries in insertion order and hands them out in place, cursors keep their
// settings apart, and effects live in their list until it drops them.
#include <gtest/gtest.h>

#include "QuestObjectsBindFixture.h"
#include "quest/Cursor.h"
#include "quest/SceneEffects.h"
#include "vq/core/TimeManager.h"
#include "vq/gui/Cursor.h"

namespace {

using namespace k47test;

// Img makes an image with the given id, and Items joins the ids of the box's entries in iteration
// order. Going by the expected "dbac": a nil position puts an entry first, c lands after a, and d,
// whose position 'stranger' is not in the box, also goes first.
constexpr const char* BoxHelpers = R"lua(
V = vq.misc.FloatVector
function Img(id) local o = qe.CImageObject() o.SetId(id) return o end
function Items(box)
  local s = '' local it = box.GetObjects()
  while not it.IsEnd() do s = s .. it.Get().Item.get().GetId() it.Next() end
  return s
end
box = qe.CObjectsBox() a = Img('a')
box.InsertObject(a, nil) box.InsertObject(Img('b'), nil) box.InsertObject(Img('c'), a)
box.InsertObject(Img('d'), Img('stranger'))
)lua";

using InventoryBindTest = QuestObjectsBindTest;

TEST_F(InventoryBindTest, TheBoxKeepsItsOrderAndHandsOutItsOwnEntries) {
  Run(BoxHelpers);
  // Dropping the script's own handle to a and collecting shows that the box keeps a alive: a still
  // appears in Items afterwards.
  Run("a = nil");
  Collect();
  // Any index outside 0..3 gives nil rather than an error, including negatives and values past the
  // 32-bit signed range. The writes through GetObject(1) and through the iterator's entry are read
  // back from the box, so both reach the box's own entries and not copies.
  ExpectResults({
      {"Items(box)", "dbac"},
      {"box.EnumObjects()", "4"},
      {"qe.CObjectsBox().GetObjects().IsEnd()", "true"},
      {"qe.CObjectsBox().EnumObjects()", "0"},
      {"box.GetObject(0).Item.get().GetId()", "d"},
      {"box.GetObject(4)", "nil"},
      {"box.GetObject(-1)", "nil"},
      {"box.GetObject(-2147483648)", "nil"},
      {"box.GetObject(2147483648)", "nil"},
      {"box.GetObject(4294967295)", "nil"},
      {"box.FindObjectInBox('c')", "true"},
      {"box.FindObjectInBox('C')", "false"},
      {"(function() box.GetObject(1).InventState = qe.CBaseSceneObjectPtrT(Img('inv')) "
       "return box.GetObject(1).InventState.get().GetId() end)()",
       "inv"},
      {"(function() box.GetObjects().Get().Item.get().SetHint('first') return box.GetObject(0).Item.get().GetHint() end)()",
       "first"},
      {"qe.BoxItem(Img('e'), nil).Item.get().GetId()", "e"},
      {"qe.BoxItem(nil, nil).InventState.get()", "nil"},
      {"__get_typeex(__const(qe.CObjectsBox()).GetObjects())", "qe.CObjectsBox.ConstObjectsListIteratorT owned"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Adding a second 'b' and then removing 'b' takes out both entries, which leaves "dac". Removing
// an id the box lacks does nothing.
TEST_F(InventoryBindTest, OneCallReachesEveryEntryOfAnId) {
  Run(BoxHelpers);
  Run("box.InsertObject(Img('b'), nil) box.RemoveObject('b')");
  ExpectResults({{"Items(box)", "dac"}, {"box.FindObjectInBox('b')", "false"}});
  Run("box.RemoveObject('nobody') box.Clear()");
  ExpectResults({{"Items(box)", ""}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Each refused call or write must leave the order built by BoxHelpers unchanged, which the check
// below confirms. In the last case the Get and Next on box's own iterators succeed; only Get on
// the empty new box's iterator is refused.
TEST_F(InventoryBindTest, RefusedWritesAndCallsLeaveTheBoxAsItWas) {
  Run(BoxHelpers);
  ExpectRefused({
      {"box.GetObject(0).Item = 'text'", "MemberClass::PerformNewIndexOperator: can't convert a variable to assign."},
      {"box.InsertObject('text', nil)", "Can't match method to call 'qe.CObjectsBox.InsertObject"},
      {"__const(qe.CObjectsBox()).Clear()", "Can't match method to call 'qe.CObjectsBox.Clear"},
      {"box.GetObjects().Get().Item.get().GetId() box.GetObjects().Next() qe.CObjectsBox().GetObjects().Get()",
       "the position is at the end"},
  });
  ExpectResults({{"Items(box)", "dbac"}});
}

// A new cursor starts with a hint offset of 10,10, hints shown and not disabled, and no drag.
TEST_F(InventoryBindTest, CursorsKeepTheirOwnSettings) {
  Run("V = vq.misc.FloatVector c = qe.CCursor() o = qe.CImageObject() o.SetId('held')");
  // GetHintOffset returns a copy, so editing h leaves the cursor's offset at 10. The cursor keeps
  // its object alive after the script drops o and collects.
  ExpectResults({
      {"c.GetHintOffset().X .. ',' .. c.GetHintOffset().Y", "10,10"},
      {"c.GetShowHints()", "true"},
      {"c.GetDisableHints()", "false"},
      {"c.GetIsDrag()", "false"},
      {"(function() c.SetIsDrag(true) return tostring(c.GetIsDrag()) .. tostring(c.GetShowHints()) end)()", "truetrue"},
      {"(function() local h = c.GetHintOffset() h.X = 99 return c.GetHintOffset().X end)()", "10"},
      {"(function() c.SetHintOffset(V(3, 4)) return c.GetHintOffset().Y end)()", "4"},
      {"(function() c.SetCursorObject(o) o = nil collectgarbage() return c.GetCursorObject().GetId() end)()", "held"},
      {"(function() c.SetCursorObject(nil) return c.GetCursorObject() end)()", "nil"},
      {"qe.g_Cursor.Instance().GetIsDrag()", "false"},
  });
  // The flag set from the script is read back through the C++ singleton, so qe.g_Cursor.Instance()
  // and qe::CCursor::Instance() are one object.
  Run("qe.g_Cursor.Instance().SetDisableHints(true)");
  EXPECT_TRUE(qe::CCursor::Instance()->GetDisableHints()) << "Instance is the engine's own cursor";
  // Resets the flag so later tests see the engine cursor's default.
  Run("qe.g_Cursor.Instance().SetDisableHints(false)");
  // SetHintText with a single argument and SetObjectWidth with a string match no bound overload.
  ExpectRefused({
      {"c.SetHintText('only one')", "Can't match method to call 'qe.CCursor.SetHintText"},
      {"c.SetObjectWidth('wide')", "Can't match method to call 'qe.CCursor.SetObjectWidth"},
  });
}

// Worked numbers: the pointer is at (300, 200) and the 50x25 object gets width 100, a scale of 2,
// so it draws at 100x50. The offset (5.7, 7.2) cut to (5, 7) puts the centre at (305, 207), giving
// a top-left of (255, 182).
TEST_F(InventoryBindTest, TheCursorDrawsItsObjectScaledAtThePointer) {
  Global("renderer", &m_Frame.Renderer());
  vq::gui::CCursor::Instance()->OnMouseMove({300, 200});
  Run("V = vq.misc.FloatVector c = qe.CCursor() o = qe.CImageObject() o.SetTextureId('opaque') o.SetSize(V(50, 25)) "
      "c.SetCursorObject(o) c.SetObjectWidth(100) c.SetObjectOffset(V(5.7, 7.2))");
  m_Frame.ClearDraws();
  Run("c.Draw(renderer)");
  ASSERT_EQ(m_Frame.Draws().size(), 1u);
  // Twice its size, centred on the pointer moved by the offset cut to whole pixels.
  const auto bounds = DrawBounds(m_Frame.Draws()[0]);
  EXPECT_FLOAT_EQ(bounds.Width, 100.0f);
  EXPECT_FLOAT_EQ(bounds.Height, 50.0f);
  EXPECT_FLOAT_EQ(bounds.X, 305.0f - 50.0f);
  EXPECT_FLOAT_EQ(bounds.Y, 207.0f - 25.0f);
  // An object without width (an area) has nothing to scale from and is not drawn; no renderer
  // draws nothing.
  m_Frame.ClearDraws();
  Run("c.SetCursorObject(qe.CArea()) c.Draw(renderer) c.SetCursorObject(o) c.Draw(nil)");
  EXPECT_TRUE(m_Frame.Draws().empty());
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The effects list is a singleton that outlives each test, so it is cleared before counting.
TEST_F(InventoryBindTest, EffectsLiveInTheirListUntilItDropsThem) {
  qe::CEffectsList& effects = qe::CEffectsList::Instance();
  effects.Clear();
  Run("list = qe.g_EffectsList.Instance() o = qe.CImageObject() "
      "list.AddEffect(qe.CBaseEffect()) list.AddEffect(qe.CAlphaEffect(o, true, false, 1000, nil)) "
      "list.AddEffect(qe.CAlphaEffectPtrT(qe.CAlphaEffect(qe.CBaseSceneObjectPtrT(o), false, true, 1000, nil))) "
      "o = nil");
  // After o is dropped and collected all three effects remain, whether built from the raw object
  // or from a pointer to it.
  Collect();
  EXPECT_EQ(effects.GetCount(), 3u);
  Run("list.Update()");
  EXPECT_EQ(effects.GetCount(), 2u) << "a bare effect ends at its first update";
  Run("list.Clear()");
  EXPECT_EQ(effects.GetCount(), 0u);
  // An image is not an effect, and CAlphaEffect has no two-argument constructor; neither attempt
  // adds anything, so the count stays 0.
  ExpectRefused({
      {"list.AddEffect(qe.CImageObject())", "Can't match method to call 'qe.CEffectsList.AddEffect"},
      {"qe.CAlphaEffect(qe.CImageObject(), true)", "Can't match constructor to create qe.CAlphaEffect"},
  });
  EXPECT_EQ(effects.GetCount(), 0u);
}

// A fade's clock hangs in the group timer the script names: one the script destroyed is
// refused, as the time manager's own AttachTimer refuses it.
TEST_F(InventoryBindTest, AFadeInADestroyedGroupTimerIsRefused) {
  // Clears the singleton list so the counts below start from zero.
  qe::CEffectsList::Instance().Clear();
  Global("tm", vq::core::CTimeManager::Instance());
  Run("live = tm.AttachGroupTimer('', nil) gone = tm.AttachGroupTimer('', nil) gone.Destroy() o = qe.CImageObject()");
  ExpectRefused({
      {"qe.CAlphaEffect(o, true, false, 1000, gone)", "vq.core.CGroupTimer: the object is gone"},
      {"qe.g_EffectsList.Instance().AddEffect(qe.CAlphaEffect(o, true, false, 1000, gone))",
       "vq.core.CGroupTimer: the object is gone"},
  });
  EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 0u);
  // The fade is added while live still exists and is destroyed only afterwards; the update that
  // follows drops it.
  Run("qe.g_EffectsList.Instance().AddEffect(qe.CAlphaEffect(o, true, false, 1000, live)) live.Destroy()");
  EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 1u);
  Run("qe.g_EffectsList.Instance().Update() o = nil tm = nil gone = nil live = nil");
  EXPECT_EQ(qe::CEffectsList::Instance().GetCount(), 0u) << "the fade ends with its group";
}

// The manager is only reachable through qe.g_LuaThreadManager.Instance(); the class itself is not
// callable from scripts.
TEST_F(InventoryBindTest, TheThreadManagerIsReachedThroughItsSingleton) {
  Run("m = qe.g_LuaThreadManager.Instance() m.SetTimer(nil)");
  ExpectResults({{"m.GetElapsedTime()", "0"}});
  Run("m.Clear()");
  ExpectResults({{"m.GetElapsedTime()", "0"}});
  ExpectRefused({{"qe.CLuaThreadManager()", "attempt to call field 'CLuaThreadManager'"}});
}

}  // namespace
