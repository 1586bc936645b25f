// The declarations that the graphics binder puts together, one file per group of classes.
// Each function needs a binding open on a host and returns records of that host.
#pragma once
#include "vq/graphics/Renderer.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/Declarations.h"

namespace vq::graphics {

// Colours and blend modes.
void DeclareBlendModes(vexbind::Namespace& _graphics);
vexbind::i::GenericClass* DeclareColor();
vexbind::i::GenericClass* DeclareUVRect();
vexbind::i::GenericClass* DeclareResolution();

// The renderer and fonts.
vexbind::i::GenericClass* DeclareFont();
vexbind::i::GenericClass* DeclareRenderer();

// Surfaces, textures and images.
vexbind::i::GenericClass* DeclareSurface();
vexbind::i::GenericClass* DeclareTexture();
vexbind::i::GenericClass* DeclareImage();
// The pixel (x, y) of a frame as 0xAARRGGBB, 0 where the texture has none; a frame of
// 0xFFFFFFFF (-1 from a script) is the first part.
u32 GetTexturePixel(const CTexture& _texture, int _x, int _y, u32 _frame);
// The texture's surface holds a pixel copy in memory.
bool TextureSurfaceIsBuffer(const CTexture& _texture);

// Particles, Flash and video.
vexbind::i::GenericClass* DeclareParticleSystem();
vexbind::i::GenericClass* DeclareFlash();
vexbind::i::GenericClass* DeclareVideoPlayer();
vexbind::i::GenericClass* DeclareOpaqueVideo();
vexbind::i::GenericClass* DeclareTranslucentVideo();

// The list of display modes under _name, with the members every published container has.
vexbind::Class<CRenderer::ResolutionsT> BindResolutionListContainer(const char* _name);
// The same class completed with the list's own members, followed by its iterator classes
// (_name.iterator, _name.const_iterator, _name.reverse_iterator), in an unnamed namespace.
vexbind::Namespace BindResolutionList(const char* _name);

}  // namespace vq::graphics
