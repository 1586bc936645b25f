/*
 * Checks that, with SDL's video subsystem not started, clipboard reads and writes both fail and
 * the read output is emptied.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "vq/misc/Clipboard.h"

TEST(Clipboard, WithoutTheVideoSubsystemNothingIsReadOrWritten) {
  std::u16string text = u"stale";
  EXPECT_FALSE(vq::misc::ReadWindowsClipboardAsText(text));
  EXPECT_TRUE(text.empty()) << "the output is emptied first";
  EXPECT_FALSE(vq::misc::WriteWindowsClipboardAsText(u"x"));
}
