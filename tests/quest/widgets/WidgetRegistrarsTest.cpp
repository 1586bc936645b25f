// The quest engine's and the mini-games' widget types are in the widget factory before the
// entry point runs any code of ours, and the factory makes them in their documented state.
#include <gtest/gtest.h>

#include "minigames/MiniGameWidget.h"
#include "quest/AlphaImageWidget.h"
#include "quest/ObjectsBoxWidget.h"
#include "quest/SceneWidget.h"
#include "support/ChildProcess.h"
#include "vq/gui/WidgetFactory.h"

namespace {

using namespace k47test;

const char* const kQuestWidgetTypes[] = {"scene_widget", "objects_box_widget", "alpha_image_widget", "minigame_widget"};

// Runs as the first thing main does in a child process: its exit code has one bit per type
// the factory does not know yet.
K47_CHILD_SCENARIO(QuestWidgetTypesAtEntry) {
  int missing = 0;
  for (std::size_t i = 0; i < std::size(kQuestWidgetTypes); ++i)
    if (!vq::gui::g_WidgetFactory::Instance().IsRegistered(vq::String<char, 88>(kQuestWidgetTypes[i])))
      missing |= 1 << i;
  return missing;
}

TEST(QuestWidgetTypes, TheFactoryKnowsThemBeforeTheEntryPointRuns) {
  CChildProcess child(ScenarioCommand("QuestWidgetTypesAtEntry"));
  const ProcessEnd end = child.Wait(60);
  ASSERT_TRUE(end.Exited) << child.Errors();
  EXPECT_EQ(end.ExitCode, 0) << "bit i: type i of the list unknown";
}

template <class W>
boost::intrusive_ptr<W> Made(const char* _type) {
  const vq::gui::WidgetPtrT widget(vq::gui::g_WidgetFactory::Instance().CreateObject(vq::String<char, 88>(_type)));
  EXPECT_NE(widget, nullptr) << _type;
  return boost::intrusive_ptr<W>(dynamic_cast<W*>(widget.get()));
}

TEST(QuestWidgetTypes, TheFactoryMakesEachTypeInItsStartingState) {
  const auto scene = Made<qe::CSceneWidget>("scene_widget");
  ASSERT_NE(scene, nullptr);
  EXPECT_FALSE(scene->GetShowBorder());
  EXPECT_EQ(scene->GetScene(), nullptr);
  EXPECT_EQ(scene->GetCloseButton(), nullptr);
  EXPECT_FALSE(scene->IsDead());

  const auto box = Made<qe::CObjectsBoxWidget>("objects_box_widget");
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->GetId().empty());
  EXPECT_EQ(box->GetLayer(), 0u);
  EXPECT_EQ(box->GetBroadcastMask(), vq::gui::CWidget::BroadcastOnMouseUp);

  const auto alpha = Made<qe::CAlphaImageWidget>("alpha_image_widget");
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->GetFlags() & vq::gui::CWidget::FlagDisabled, 0u);
  EXPECT_EQ(alpha->GetImage().GetTexture(), nullptr);

  const auto game = Made<kminigames::CMiniGameWidget>("minigame_widget");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->GetGameResult(), 0.0f);
  EXPECT_EQ(game->GetLua(), nullptr);
  EXPECT_TRUE(game->GetGroupScriptName().empty());
}

}  // namespace
