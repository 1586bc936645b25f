/*
 * Keeps the process-wide context generation, starting at 1, which ending a context advances.
 */
#include "vq/graphics/gl/GlContext.h"

namespace vq::graphics::gl {
namespace {
u32 g_Generation = 1;
}

u32 CurrentContextGeneration() { return g_Generation; }
void EndContextGeneration() { ++g_Generation; }

}  // namespace vq::graphics::gl
