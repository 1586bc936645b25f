// The bounded history of states behind undo and redo: what it keeps, drops and gives back.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "support/TestSupport.h"
#include "vq/misc/StateHistory.h"

using vq::misc::StateHistory;

TEST(StateHistory, HoldsTheCurrentStateAndItsDepthOfEarlierOnesAndDropsRedoOnANewState) {
  StateHistory<int> history(3);
  // "+n" adds n, "u" undoes, "r" redoes; then the states held, the current count and what the
  // last undo or redo gave.
  const struct {
    const char* step;
    std::deque<int> states;
    vq::u32 current;
    bool canUndo, canRedo;
    int given;
  } steps[] = {
      {"+1", {1}, 1, false, false, 0},  // the first state cannot be undone
      {"+1", {1}, 1, false, false, 0},  // equal to the current one: nothing recorded
      {"+2", {1, 2}, 2, true, false, 0},
      {"u", {1, 2}, 1, false, true, 1},
      {"r", {1, 2}, 2, true, false, 2},
      {"u", {1, 2}, 1, false, true, 1},
      {"+1", {1, 2}, 1, false, true, 1},  // setting the undone-to state again keeps the redo
      {"+3", {1, 3}, 2, true, false, 1},  // a new state drops the redo
      {"+4", {1, 3, 4}, 3, true, false, 1},
      {"+5", {1, 3, 4, 5}, 4, true, false, 1},
      {"+6", {3, 4, 5, 6}, 4, true, false, 1},  // depth 3: four states at most
      {"u", {3, 4, 5, 6}, 3, true, true, 5},
      {"u", {3, 4, 5, 6}, 2, true, true, 4},
      {"u", {3, 4, 5, 6}, 1, false, true, 3},
  };
  int given = 0;
  for (const auto& s : steps) {
    const std::string step = s.step;
    if (step[0] == '+')
      history.AddState(std::stoi(step.substr(1)));
    else if (step == "u")
      given = history.Undo();
    else
      given = history.Redo();
    EXPECT_EQ(history.GetStates(), s.states) << step;
    EXPECT_EQ(history.GetCurrent(), s.current) << step;
    EXPECT_EQ(history.CanUndo(), s.canUndo) << step;
    EXPECT_EQ(history.CanRedo(), s.canRedo) << step;
    EXPECT_EQ(given, s.given) << step;
  }
}

TEST(StateHistory, UndoOrRedoWithNothingToGoToAssertsAndKeepsTheCurrentState) {
  k47test::AssertionRecorder assertions;
  StateHistory<std::string> empty(40);
  EXPECT_EQ(empty.Undo(), "");
  EXPECT_EQ(empty.Redo(), "");
  EXPECT_EQ(empty.GetCurrent(), 0u);
  StateHistory<std::string> one(40);
  one.AddState("a");
  EXPECT_EQ(one.Undo(), "a");
  EXPECT_EQ(one.Redo(), "a");
  EXPECT_EQ(one.GetCurrent(), 1u);
  EXPECT_EQ(assertions.Count(), 4u);
  EXPECT_TRUE(assertions.Saw("CanUndo()"));
  EXPECT_TRUE(assertions.Saw("CanRedo()"));
}
