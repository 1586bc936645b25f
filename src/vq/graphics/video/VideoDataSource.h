// Where a video's bytes come from: the video kit and the main-thread videos read a file
// through this, in order, with a seek for the length scan and for restarting.
#pragma once
#include "vq/misc/Types.h"

namespace vq::graphics::video {

class CVideoDataSource {
 public:
  virtual ~CVideoDataSource() = default;
  // Copies up to _count bytes from the position on and advances it; 0 at the end.
  virtual u32 Read(void* _buffer, u32 _count) = 0;
  // A short name of the kind of source, for log lines.
  virtual const char* Repr() const = 0;
  virtual void Seek(u32 _position) = 0;
  virtual u32 Size() const = 0;
  virtual u32 Tell() const = 0;
};

}  // namespace vq::graphics::video
