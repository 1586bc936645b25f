/*
 * Runs a command-line scenario and returns its result when there is one; otherwise runs every test
 * headless, with Supress(true) set.
 */
#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TestSupport.h"
#include "vq/diag/Message.h"

int main(int argc, char** argv) {
  int scenarioResult = 0;
  if (k47test::RunScenarioFromCommandLine(argc, argv, scenarioResult)) return scenarioResult;
  ::testing::InitGoogleTest(&argc, argv);
  k47test::InstallTestEnvironment();
  vq::diag::message::Supress(true);
  return RUN_ALL_TESTS();
}
