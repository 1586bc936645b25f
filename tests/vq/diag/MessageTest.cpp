/*
 * Shows message boxes after Supress(true), so each one becomes a log line on the message channel
 * at level 1. Also checks that formatted text longer than the buffer is cut.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"
#include "vq/diag/Message.h"

namespace message = vq::diag::message;

TEST(Message, SuppressedBoxesAreLoggedOnTheMessageChannel) {
  k47test::LogCapture log;
  message::Supress(true);
  message::ShowA("Error", "file missing");
  // With no caption given, the caption logged is Message.
  message::ShowW(u"Ошибка");
  message::ShowFormatA("Load", "%d of %s", 3, "five");
  const std::string text = log.Text();
  EXPECT_NE(text.find("[message][1]: caption: Error\nmessage: file missing\n"), std::string::npos);
  EXPECT_NE(text.find("[message][1]: caption: Message\nmessage: Ошибка\n"), std::string::npos);
  EXPECT_NE(text.find("caption: Load\nmessage: 3 of five\n"), std::string::npos);
}

TEST(Message, OverlongFormattedTextIsCutAndAsserted) {
  k47test::LogCapture log;
  k47test::AssertionRecorder asserts;
  const std::string big(5000, 'x');
  message::ShowFormatA("Big", "%s", big.c_str());
  EXPECT_TRUE(asserts.Saw("result != -1"));
  const std::string text = log.Text();
  // One place in the buffer is left for the terminator, so kFormatBufferSize - 1 characters
  // survive.
  EXPECT_NE(text.find("message: " + std::string(message::kFormatBufferSize - 1, 'x') + "\n"),
            std::string::npos);
  EXPECT_EQ(text.find(std::string(message::kFormatBufferSize, 'x')), std::string::npos);
}
