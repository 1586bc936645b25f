/*
 * Checks which engine key code the virtual-key translator returns for each listed key, and that
 * coordinates packed into a window-message parameter come back as signed 16-bit values.
 */
#include <gtest/gtest.h>

#include "vq/core/KeyCodes.h"
#include "vq/core/WindowMessages.h"

using namespace vq::core;

TEST(KeyCodes, VirtualKeysMapToEngineCodes) {
  const struct {
    int vk;
    int code;
  } cases[] = {
      {'A', 'A'}, {'Z', 'Z'}, {'0', '0'}, {'9', '9'}, {97, VQ_NONE} /* numeric keypad 1 */,
      {win::VK_LEFT, VQ_LEFT}, {win::VK_RIGHT, VQ_RIGHT}, {win::VK_UP, VQ_UP},
      {win::VK_DOWN, VQ_DOWN}, {win::VK_HOME, VQ_HOME}, {win::VK_END, VQ_END},
      {win::VK_PRIOR, VQ_PGUP}, {win::VK_NEXT, VQ_PGDOWN}, {win::VK_INSERT, VQ_INSERT},
      {win::VK_DELETE, VQ_DELETE}, {win::VK_SPACE, VQ_SPACE}, {win::VK_BACK, VQ_BACK},
      {win::VK_RETURN, VQ_RETURN}, {win::VK_TAB, VQ_TAB}, {win::VK_ESCAPE, VQ_ESC},
      {win::VK_F1, 10015}, {win::VK_F12, 10026}, {win::VK_OEM_2, 10027},
      {win::VK_SHIFT, VQ_NONE}, {'a', VQ_NONE},
  };
  // Each failure message includes the virtual key, so a broken row names itself.
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyToKeyCode(c.vk), c.code) << c.vk;
}

TEST(WindowMessages, LParamCoordinatesAreSigned16Bit) {
  // Reading -5 back needs sign extension. An unsigned 16-bit read would give 65531.
  const vq::u32 lp = win::MakeLParam(-5, 700);
  EXPECT_EQ(win::GetXLParam(lp), -5);
  EXPECT_EQ(win::GetYLParam(lp), 700);
}
