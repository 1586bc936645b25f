// An event query on a GL fence: finished once the commands before Issue have completed.
#pragma once
#include <epoxy/gl.h>

#include "vq/graphics/DeviceLayer.h"
#include "vq/graphics/gl/GlContext.h"

namespace vq::graphics::gl {

class CGlQuery : public CDeviceQuery {
 public:
  ~CGlQuery() override;
  DeviceResult Issue() override;
  DeviceResult GetData(bool _flush) override;

 private:
  u32 m_Generation = CurrentContextGeneration();
  GLsync m_Fence = nullptr;
};

}  // namespace vq::graphics::gl
