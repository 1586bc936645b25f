#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "vq/diag/Message.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  k47test::InstallTestEnvironment();
  vq::diag::message::Supress(true);
  return RUN_ALL_TESTS();
}
