/*
 * Builds vq.graphics inside one open binding on the host. First come the blend modes and the
 * colour, font and renderer classes, then the resolution list nested under a CRenderer namespace,
 * then the remaining classes from surfaces to videos. The finished namespace is wrapped in vq and
 * bound before the binding is closed.
 */
#include "vq/lua/GraphicsLuaBind.h"

#include "vq/lua/GraphicsLuaBindParts.h"
#include "vq/lua/vexbind/impl/Host.h"

namespace vq::graphics {

void BindGraphics(vexbind::CHost& _host) {
  _host.BeginBinding();
  vexbind::Namespace graphics("graphics");
  DeclareBlendModes(graphics);
  graphics.AddClass(DeclareColor()).AddClass(DeclareFont()).AddClass(DeclareRenderer());
  // The list class and its iterators become fields of the renderer's class table.
  graphics.AddNamespace(vexbind::Namespace("CRenderer").AddNamespace(BindResolutionList("ResolutionsT")));
  graphics.AddClass(DeclareResolution())
      .AddClass(DeclareSurface())
      .AddClass(DeclareUVRect())
      .AddClass(DeclareTexture())
      .AddClass(DeclareParticleSystem())
      .AddClass(DeclareFlash())
      .AddClass(DeclareImage())
      .AddClass(DeclareVideoPlayer())
      .AddClass(DeclareOpaqueVideo())
      .AddClass(DeclareTranslucentVideo());
  vexbind::Namespace vq("vq");
  vq.AddNamespace(graphics);
  _host.Bind(vq);
  _host.EndBinding();
}

}  // namespace vq::graphics
