// A device texture held in an OpenGL texture object. Whole images are uploaded straight
// from the caller's memory; locks go through a system-memory copy that is uploaded on
// unlock; a render target also owns a framebuffer object.
#pragma once
#include <epoxy/gl.h>

#include <vector>

#include "vq/graphics/DeviceLayer.h"

namespace vq::graphics::gl {

class CGlTexture : public CDeviceTexture {
 public:
  // _decodeDxt: the driver has no S3TC support, so DXT data is decoded on upload.
  CGlTexture(u32 _width, u32 _height, TextureFormat _format, bool _renderTarget, bool _decodeDxt);
  ~CGlTexture() override;

  bool IsValid() const { return m_Name != 0; }
  // The texture object for sampling; its contents are defined from here on.
  GLuint GetName();
  // The framebuffer that draws into this texture (made on first use); 0 when not a target.
  GLuint GetFramebuffer();

  u32 GetWidth() const override { return m_Width; }
  u32 GetHeight() const override { return m_Height; }
  TextureFormat GetFormat() const override { return m_Format; }
  bool IsRenderTarget() const override { return m_RenderTarget; }
  DeviceResult LockRect(LockedRect& _locked, u32 _flags) override;
  DeviceResult UnlockRect() override;
  bool UploadsWholeImages() const override { return true; }
  DeviceResult UploadWhole(const void* _rows) override;

 private:
  // The format GL holds: DXT that the driver cannot sample is kept decoded.
  TextureFormat StoredFormat() const;
  void Upload(const void* _rows);
  void ReadBack();
  // Storage is made without contents, so the first whole upload is the only one. Anything
  // that shows or reads the texture before that gets transparent black, never GL's
  // undefined memory.
  void EnsureDefined();

  u32 m_Generation;
  GLuint m_Name = 0;
  GLuint m_Framebuffer = 0;
  u32 m_Width;
  u32 m_Height;
  TextureFormat m_Format;
  bool m_RenderTarget;
  bool m_DecodeDxt;
  bool m_Locked = false;
  bool m_Defined = false;
  std::vector<u8> m_Staging;
};

}  // namespace vq::graphics::gl
