// The table vq.graphics: colours, blend modes, the renderer and fonts, surfaces, textures and
// images, particle systems, Flash movies, videos and the list of screen resolutions.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::graphics {

// Binds vq.graphics into _host (the second of the engine's binders); may run again on a host
// that bound it before.
void BindGraphics(vexbind::CHost& _host);

}  // namespace vq::graphics
