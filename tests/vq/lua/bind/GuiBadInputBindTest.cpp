// Values that GUI parameters refuse: nil where an object is needed (a holder parameter takes
// it as an empty holder), userdata of other libraries, objects of the wrong class, read-only
// objects for writable parameters; each is a report, never a call with a bad object.
#include "GuiBindTestSupport.h"

#include "support/TestSupport.h"

namespace {

using namespace k47test;

// Adds a read-only widget "ro", which the test owns and Lua only points at, and a script-made
// writable widget "w". The refused calls use them as targets and arguments.
class GuiBadInputBindTest : public GuiBindTest {
 protected:
  void SetUp() override {
    GuiBindTest::SetUp();
    // The single child lets the test check afterwards that no refused call changed ro's child
    // list.
    m_ReadOnly->AddWidget(vq::gui::WidgetPtrT(new vq::gui::CWidget("child")));
    // Global with a const type pushes ro as read-only, so writable parameters and non-const
    // methods such as AddFlags must refuse it.
    Global<const vq::gui::CWidget>("ro", m_ReadOnly.get());
    Run("w = vq.gui.CWidget('w', 0, 0)");
  }
  void TearDown() override {
    // Drops the script's values and collects them before the base teardown runs.
    Run("w = nil ro = nil");
    Collect();
    GuiBindTest::TearDown();
  }
  const boost::intrusive_ptr<vq::gui::CWidget> m_ReadOnly{new vq::gui::CWidget("ro")};
};

TEST_F(GuiBadInputBindTest, RefusedValuesAreReportedAndNothingIsCalled) {
  const char* const METHOD = "Can't match method to call";
  // Each case pairs a chunk with the text its one report must begin with.
  const struct {
    const char* chunk;
    const char* start;
  } cases[] = {
      {"w.AddEffect(w)", METHOD},
      {"w.SetChildFocused(io.stdout)", METHOD},
      {"w.AddWidget(5)", METHOD},
      {"w.AddWidget('child')", METHOD},
      {"w.AddWidget(ro)", METHOD},
      {"w.SetChildFocused(ro)", METHOD},
      {"w.LayChildWidgetInFront(ro, ro)", METHOD},
      {"w.SetInsets(vq.gui.IntInsets(1, 2, 3, 4))", METHOD},
      {"w.SetOffset('1', 2)", METHOD},
      {"ro.AddFlags(1)", METHOD},
      {"vq.gui.CWidget('x', 0)", "Can't match constructor to create vq.gui.CWidget"},
      {"vq.gui.CPositionChangeEffect(w, 1, 0, nil)", "Can't match constructor to create vq.gui.CPositionChangeEffect"},
      {"vq.gui.CBaseWidgetPtrT(vq.gui.CEffect())", "Can't match constructor to create vq.gui.CBaseWidgetPtrT"},
  };
  for (const auto& c : cases) {
    Errors().clear();
    Host().Run(c.chunk);
    // Exactly one report per chunk: the refusal stops that call.
    ASSERT_EQ(Errors().size(), 1u) << c.chunk;
    // rfind(start, 0) returns 0 only when the report starts with the prefix, so matching text
    // later in the report does not count.
    EXPECT_EQ(Errors()[0].rfind(c.start, 0), 0u) << c.chunk << "\n" << Errors()[0];
  }
  // The flags are still 0 and ro still has one child, so ro.AddFlags(1) and the calls passing ro
  // never reached the engine.
  EXPECT_EQ(m_ReadOnly->GetFlags(), 0u);
  EXPECT_EQ(m_ReadOnly->GetChildWidgets().size(), 1u);
}

TEST_F(GuiBadInputBindTest, NilWherePointersAreAllowed) {
  // Each chunk's result is compared as text: RemoveWidget(nil) gives "false", and get() on a
  // holder made from nil gives "nil".
  ExpectResults({
      {"w.RemoveWidget(nil)", "false"},
      {"(function() w.Draw(nil) w.SetChildFocused(nil) w.AddEffect(nil) w.AddWidget(nil) w.Update() w.OnChildAction('event', nil) return 1 end)()", "1"},
      {"(function() local lw = vq.gui.CLuaWidget('lw', 0, 0) lw.BaseDoDraw(nil) return lw.GetOverloadTable() end)()",
       ""},
      {"vq.gui.CWidgetPtrT(nil).get()", "nil"},
  });
  // None of the nil arguments produced a report.
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
