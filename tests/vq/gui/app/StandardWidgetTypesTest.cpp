// The application's initialisation fills the widget factory with the toolkit's standard types,
// after the types other subsystems registered before the entry point.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/AppTestSupport.h"
#include "vq/gui/StandardWidgetTable.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using Name = vq::String<char, 88>;

TEST(StandardWidgetTypes, ApplicationInitRegistersThemInTheirOrder) {
  vq::gui::CWidgetFactory& factory = vq::gui::g_WidgetFactory::Instance();
  // As at the start of the process, whatever ran before in it.
  for (const k47test::StandardWidgetType& row : k47test::kStandardWidgetTypes) factory.Unregister(Name(row.name));
  const std::size_t othersCount = factory.GetCount();

  k47test::CWorkingFolder folder("<?xml version='1.0'?><settings product=''/>");
  k47test::CFrameCountingApp app(1);
  vq::core::CStandaloneApplicationWindows* adapter = k47test::StartWindowed(app);
  ASSERT_NE(adapter, nullptr);
  app.DoShutdown();
  delete adapter;

  std::vector<std::string> added;
  for (std::size_t i = othersCount; i < factory.GetKeys().size(); ++i) added.emplace_back(factory.GetKeys()[i].c_str());
  EXPECT_EQ(added, k47test::StandardWidgetNames());
  for (const char* other : {"scene_widget", "objects_box_widget", "alpha_image_widget", "minigame_widget"})
    EXPECT_TRUE(factory.IsRegistered(Name(other))) << other << " is registered before the entry point";
  EXPECT_EQ(factory.GetCount(), 25u);
}

}  // namespace
