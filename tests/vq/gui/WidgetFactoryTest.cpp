// The string-keyed factories of the GUI: exact names, the first creator of a name stays, and
// an unknown name gives null and one log line instead of ending the program.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "StandardWidgetTable.h"
#include "WidgetTestSupport.h"
#include "support/TestSupport.h"
#include "vq/gui/EffectFactory.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;
using vq::gui::CWidgetFactory;
using vq::gui::g_EffectFactory;
using vq::gui::g_WidgetFactory;
using Name = vq::String<char, 88>;

// A distinct subclass, so that dynamic_cast can tell which creator built an object.
class CSecondProbe : public CProbeWidget {};

TEST(WidgetFactory, CreatesRegisteredTypesByTheirExactName) {
  // This is the process-wide factory, so what is registered here stays registered for every later
  // test in the process.
  CWidgetFactory& factory = g_WidgetFactory::Instance();
  EXPECT_TRUE(factory.Register(Name("factory_probe"), []() -> CWidget* { return new CProbeWidget("made"); }));
  // Registering a name a second time returns false and leaves the first creator in place.
  EXPECT_FALSE(factory.Register(Name("factory_probe"), []() -> CWidget* { return new CSecondProbe(); }));
  EXPECT_TRUE(factory.IsRegistered(Name("factory_probe")));
  // Lookups are exact: the case of letters and the underscores both matter.
  EXPECT_FALSE(factory.IsRegistered(Name("Factory_Probe")));
  EXPECT_FALSE(factory.IsRegistered(Name("factoryprobe")));

  const vq::gui::WidgetPtrT made(factory.CreateObject(Name("factory_probe")));
  ASSERT_NE(made, nullptr);
  // The reference count of 1 shows that the intrusive pointer made here holds the only reference
  // to the new widget.
  EXPECT_EQ(made->GetRefCount(), 1u) << "the caller's pointer holds the first reference";
  EXPECT_STREQ(made->GetId().c_str(), "made");
  EXPECT_EQ(dynamic_cast<CSecondProbe*>(made.get()), nullptr) << "the first creator stays";
}

// Converts the keys to std::string in the order GetKeys yields them, ready for comparison with the
// table's names.
std::vector<std::string> KeysOf(const CWidgetFactory& _factory) {
  std::vector<std::string> keys;
  for (const Name& key : _factory.GetKeys()) keys.emplace_back(key.c_str());
  return keys;
}

TEST(WidgetFactory, StandardTypesRegisterInTheirOrderEachMakingItsClass) {
  // A fresh local factory rather than the singleton, so registrations made by other tests cannot
  // change the keys or their order.
  CWidgetFactory factory;
  vq::gui::RegisterStandardWidgetTypes(factory);
  EXPECT_EQ(KeysOf(factory), StandardWidgetNames());
  for (const StandardWidgetType& row : kStandardWidgetTypes) {
    const vq::gui::WidgetPtrT made(factory.CreateObject(Name(row.name)));
    ASSERT_NE(made, nullptr) << row.name;
    // typeid of the dereferenced object gives its dynamic type, which must be exactly the table's
    // class.
    EXPECT_EQ(typeid(*made), *row.type) << row.name;
    EXPECT_EQ(made->GetRefCount(), 1u) << row.name;
  }
}

TEST(WidgetFactory, AStandardNameTakenEarlierKeepsItsFirstCreator) {
  CWidgetFactory factory;
  // Takes "tree_widget" before the standard registration runs, so the standard creator for that
  // name is refused.
  factory.Register(Name("tree_widget"), []() -> CWidget* { return new CProbeWidget("early"); });
  vq::gui::RegisterStandardWidgetTypes(factory);
  // The count equals the table size: the early creator holds the name's single slot rather than
  // adding a second key.
  EXPECT_EQ(factory.GetCount(), std::size(kStandardWidgetTypes));
  const vq::gui::WidgetPtrT made(factory.CreateObject(Name("tree_widget")));
  ASSERT_NE(made, nullptr);
  EXPECT_STREQ(made->GetId().c_str(), "early");
}

TEST(WidgetFactory, AnUnknownNameGivesNullAndOneLogLine) {
  // Collects the log output written while it is alive.
  LogCapture log;
  EXPECT_EQ(g_WidgetFactory::Instance().CreateObject(Name("no_such_widget")), nullptr);
  EXPECT_EQ(g_EffectFactory::Instance().CreateObject(u"no_such_effect"), nullptr);
  const std::string text = log.Text();
  // The widget line is matched in full, including its channel and level prefix. For the effect,
  // only the quoted name is checked.
  EXPECT_NE(text.find("[gui][3]: factory: no creator is registered for \"no_such_widget\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"no_such_effect\""), std::string::npos) << text;
}

TEST(EffectFactory, CreatesEffectsByWideName) {
  vq::gui::CEffectFactory& factory = g_EffectFactory::Instance();
  // The effect factory is keyed by char16_t strings, hence the u"" literals.
  factory.Register(u"test_fade", []() -> vq::gui::CEffect* { return new vq::gui::CEffect(); });
  EXPECT_TRUE(factory.IsRegistered(u"test_fade"));
  EXPECT_FALSE(factory.IsRegistered(u"Test_Fade"));
  const vq::gui::CEffectPtrT effect(factory.CreateObject(u"test_fade"));
  ASSERT_NE(effect, nullptr);
  EXPECT_FALSE(effect->IsDead());
}

}  // namespace
