// Flags of text layout and drawing. The renderer derives from TextFlags, so callers write
// them as CRenderer::TextWordBreak and so on.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics {

struct TextFlags {
  enum : u32 {
    TextMeasure = 1,  // alignment and justification forced to left/top, wrapping off
    TextWordBreak = 8,
    TextWordEllipsis = 16,  // not supported
    TextAlignLeft = 32,
    TextAlignCenterH = 64,
    TextAlignRight = 128,
    TextAlignTop = 256,
    TextAlignCenterV = 512,
    TextAlignBottom = 1024,
    TextJustify = 2048,
    TextUnderline = 4096,
    TextStrikethrough = 8192,
  };
  static constexpr u32 kHorizontalMask = TextAlignLeft | TextAlignCenterH | TextAlignRight | TextJustify;
  static constexpr u32 kVerticalMask = TextAlignTop | TextAlignCenterV | TextAlignBottom;
};

}  // namespace vq::graphics
