// Holders of the GUI's counted objects, the inset records and the widgets' lifetimes between
// Lua and the engine: adopted widgets live while any holder, parent or Lua value holds them.
#include "GuiBindTestSupport.h"

#include "support/TestSupport.h"
#include "vq/gui/TimeLineBar.h"
#include "vq/gui/TimeLineWidget.h"

namespace {

using namespace k47test;

using GuiHolderBindTest = GuiBindTest;

TEST_F(GuiHolderBindTest, HoldersConstructGetAndSwap) {
  Run("w1 = vq.gui.CWidget('one', 1, 0) w2 = vq.gui.CWidget('two', 2, 0) "
      "h1 = vq.gui.CWidgetPtrT(w1) h2 = vq.gui.CWidgetPtrT(h1) empty = vq.gui.CWidgetPtrT(nil) "
      "layer = h1.GetLayer "
      "h3 = vq.gui.CWidgetPtrT(w2) h1.swap(h3)");
  ExpectResults({
      {"empty.get()", "nil"},
      {"h2.get().GetLayer()", "1"},
      {"h1.get().GetLayer()", "2"},
      {"h3.GetLayer()", "1"},
      {"layer()", "2"},
      {"vq.gui.CBaseWidgetPtrT(w1).get().GetFlags()", "0"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GuiHolderBindTest, RefusedArgumentsAndEmptyHolders) {
  const struct {
    const char* chunk;
    const char* start;
  } cases[] = {
      {"vq.gui.CWindowPtrT(vq.gui.CWidget('w', 0, 0))", "Can't match constructor to create vq.gui.CWindowPtrT"},
      {"vq.gui.CWidgetPtrT()", "Can't match constructor to create vq.gui.CWidgetPtrT"},
      {"vq.gui.CWidgetPtrT(vq.gui.FloatInsets())", "Can't match constructor to create vq.gui.CWidgetPtrT"},
      {"vq.gui.CEffectPtrT(vq.gui.CWidget('w', 0, 0))", "Can't match constructor to create vq.gui.CEffectPtrT"},
      {"vq.gui.CWidgetPtrT(nil).GetLayer()",
       "MetaOperatorIndex: error - can't reach GetLayer through the empty vq.gui.CWidgetPtrT.\n"},
  };
  for (const auto& c : cases) {
    Errors().clear();
    Host().Run(c.chunk);
    ASSERT_FALSE(Errors().empty()) << c.chunk;
    EXPECT_EQ(Errors()[0].rfind(c.start, 0), 0u) << c.chunk << "\n" << Errors()[0];
  }
}

TEST_F(GuiHolderBindTest, ScriptMadeWidgetsLiveWhileAnyHolderParentOrValueHoldsThem) {
  const struct {
    const char* make;     // leaves one counted widget somewhere
    const char* use;      // runs after collection, while it must still live
    const char* release;  // drops the last holder
  } cases[] = {
      {"w = test.CCountedWidget()", "assert(w.GetLayer() == 0)", "w = nil"},
      {"h = vq.gui.CWidgetPtrT(test.CCountedWidget())", "assert(h.GetLayer() == 0)", "h = nil"},
      {"p = vq.gui.CWidget('p', 0, 0) p.AddWidget(test.CCountedWidget())",
       "assert(p.GetWidget('counted').get() ~= nil)", "p = nil"},
      {"w = test.CCountedWidget() h = vq.gui.CWidgetPtrT(w) h = nil", "w.SetLayer(3) assert(w.GetLayer() == 3)",
       "w = nil"},
      {"p = vq.gui.CWidget('p', 0, 0) w = test.CCountedWidget() p.AddWidget(w) o = w.GetOffset() "
       "p.RemoveWidget(w) p.Update() p = nil w = nil",
       "assert(o.X == 0)", "o = nil"},
      // What the holder's up-cast reached keeps the widget after the holder swapped it away.
      {"h = vq.gui.CWidgetPtrT(test.CCountedWidget()) id = h.GetId() h.swap(vq.gui.CWidgetPtrT(nil))",
       "assert(id.c_str() == 'counted')", "id = nil h = nil"},
  };
  for (const auto& c : cases) {
    Run(c.make);
    Collect();
    EXPECT_EQ(CCountedWidget::Alive(), 1) << c.make;
    Run(c.use);
    Run(c.release);
    Collect();
    EXPECT_EQ(CCountedWidget::Alive(), 0) << c.make << " / " << c.release;
  }
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// A holder of the right class passes a reference parameter's scoring by its type; an empty one
// is still refused as no object, so the engine never gets a null reference and the call is
// not made. A pointer parameter takes it as null.
TEST_F(GuiHolderBindTest, AnEmptyHolderIsNoObjectForAReference) {
  Run("p = vq.gui.CWidget('p', 0, 0) a = vq.gui.CWidget('a', 0, 0) b = vq.gui.CWidget('b', 0, 0) "
      "p.AddWidget(a) p.AddWidget(b) a.SetAnchors(1) b.SetAnchors(2) empty = vq.gui.CWidgetPtrT(nil)");
  ExpectReports({
      {"p.LayChildWidgetInFront(empty, a)",
       "Can't match method to call 'vq.gui.CBaseWidget.LayChildWidgetInFront', candidates are:\n"
       "LayChildWidgetInFront(vq.gui.CWidget&, const vq.gui.CWidget&)\nParameters are:\n"
       "* custom class: vq.gui.CWidgetPtrT\n* custom class: vq.gui.CWidget\nCaused by: no one can be used.\n"},
  });
  const char* const refused[] = {
      "p.LayChildWidgetInFront(a, empty)",
      "vq.gui.CEffect().InitWidget(vq.gui.CBaseWidgetPtrT(nil))",
      "a.LayInFront(vq.gui.CWidgetPtrT(nil))",
  };
  for (const char* chunk : refused) {
    Errors().clear();
    Host().Run(chunk);
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_EQ(Errors()[0].rfind("Can't match method to call", 0), 0u) << chunk << "\n" << Errors()[0];
  }
  Errors().clear();
  ExpectResults({{"p.GetWidgets().Get().get().GetAnchors()", "2"},
                 {"(function() p.SetChildFocused(empty) return p.RemoveWidget(empty) end)()", "false"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
  Run("p = nil a = nil b = nil empty = nil");
}

TEST_F(GuiHolderBindTest, ThreeHundredHoldersOfOneWidgetAreHarmless) {
  AssertionRecorder assertions;
  Run("w = test.CCountedWidget() t = {} for i = 1, 300 do t[i] = vq.gui.CWidgetPtrT(w) end");
  EXPECT_TRUE(assertions.Saw("m_RefCount < 255")) << "the development build reports a likely leak";
  Run("t = nil");
  Collect();
  EXPECT_EQ(CCountedWidget::Alive(), 1);
  Run("w.SetLayer(2) assert(w.GetLayer() == 2) w = nil");
  Collect();
  EXPECT_EQ(CCountedWidget::Alive(), 0);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The timeline's pair has no table; scripts meet it as a list entry. Its halves read as copies
// of the holders, which count what they hold, and are never assigned; the pair stays Lua's own.
TEST_F(GuiHolderBindTest, APairsHalvesAreCountedCopiesAndAreNotAssigned) {
  using Bar = vq::gui::CTimeLineWidget::CAnimationBarWidget;
  using Pair = vq::gui::CTimeLineWidget::AnimationBarsT::value_type;
  const boost::intrusive_ptr<Bar> bar(new Bar(nullptr, "", 3));
  vexbind::i::PushByVal<Pair>(L(), &Host(), Pair(bar, nullptr), false);
  lua_setglobal(L(), "pr");
  EXPECT_EQ(bar->GetRefCount(), 2u) << "the pair's copy holds a count";
  ExpectResults({{"pr.first.get().GetUserData()", "3"}, {"pr.second.get()", "nil"}});
  Run("half = pr.first");
  Collect();
  EXPECT_EQ(bar->GetRefCount(), 3u) << "the half read holds a count of its own";
  Run("half.swap(vq.gui.CTimeLineWidget.CAnimationBarWidgetPtrT(nil))");
  ExpectResults({{"pr.first.get().GetUserData()", "3"}});
  for (const char* write : {"pr.first = nil", "pr.first = pr.first"}) {
    Host().Run(write);
    ASSERT_EQ(Errors().size(), 1u) << write;
    EXPECT_NE(Errors()[0].find("can't assign - no setter available"), std::string::npos) << Errors()[0];
    Errors().clear();
  }
  Run("pr, half = nil, nil");
  Collect();
  EXPECT_EQ(bar->GetRefCount(), 1u) << "collecting the pair gave its count back";
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(GuiHolderBindTest, InsetsTakeLeftTopRightBottom) {
  ExpectResults({
      {"(function() local i = vq.gui.FloatInsets(1, 2, 3, 4) return i.Left .. i.Top .. i.Right .. i.Bottom end)()",
       "1234"},
      {"(function() local i = vq.gui.IntInsets(1.9, -1.9, 2.5, true) "
       "return i.Left .. ' ' .. i.Top .. ' ' .. i.Right .. ' ' .. i.Bottom end)()",
       "1 -1 2 1"},
      {"vq.gui.FloatInsets().Bottom", "0"},
      {"(function() local w = vq.gui.CWidget('w', 0, 0) w.SetInsets(vq.gui.FloatInsets(5, 6, 7, 8)) "
       "return w.GetInsets().Top end)()",
       "6"},
  });
  for (const char* chunk : {"vq.gui.FloatInsets(1, 2, 3)", "vq.gui.IntInsets(1, 2, 3, 4, 5)",
                            "vq.gui.CWidget('w', 0, 0).GetInsets().Left = 5"}) {
    Errors().clear();
    Host().Run(chunk);
    EXPECT_FALSE(Errors().empty()) << chunk;
  }
}

}  // namespace
