// The vertex buffer that user-memory draws stream through: a ring written front to back
// whose storage is never given up while frames keep within it. Each presented frame leaves
// a fence; a draw that would overwrite vertices waits for the fence behind them (already
// passed in practice). Giving the storage up on every draw instead made the driver free
// and allocate a fresh buffer each time, and the allocator's heap growing and shrinking
// around it cost whole frames of page faults now and then.
#pragma once
#include <epoxy/gl.h>

#include <deque>

#include "vq/misc/Types.h"

namespace vq::graphics::gl {

class CGlStreamBuffer {
 public:
  // _largestWrite: the most one draw may write; the ring holds _batches of them.
  CGlStreamBuffer(u32 _largestWrite, u32 _batches);
  ~CGlStreamBuffer();
  CGlStreamBuffer(const CGlStreamBuffer&) = delete;
  CGlStreamBuffer& operator=(const CGlStreamBuffer&) = delete;

  // Makes the buffer and leaves it bound to GL_ARRAY_BUFFER.
  bool Init();
  GLuint GetName() const { return m_Buffer; }
  // Copies _bytes (a multiple of _stride, at most the largest write) into the ring and
  // returns the index of its first vertex, counted in _stride steps from the buffer's
  // start. The buffer is left bound to GL_ARRAY_BUFFER.
  GLint Write(const void* _data, u32 _bytes, u32 _stride);
  // Marks the end of a frame's vertices.
  void EndFrame();
  // Times the storage was given up because one frame's vertices outgrew the ring.
  u32 GetRenewals() const { return m_Renewals; }

 private:
  struct Fence {
    GLsync sync;
    u64 mark;  // every vertex written before this stream position is covered
  };
  // Frames whose fences are kept; an older one is covered by any later one.
  static constexpr std::size_t MaxFences = 8;

  // True once everything written before stream position _position has been drawn.
  bool WaitUntilDrawn(u64 _position);
  void Renew(u64 _position);
  void DropFences();

  u32 m_LargestWrite;
  u32 m_RingBytes;
  u32 m_Generation;
  GLuint m_Buffer = 0;
  u64 m_Position = 0;   // bytes written since the start, across wraps
  u64 m_DrawnMark = 0;  // everything before this position has been drawn, or lives elsewhere
  u64 m_FencedMark = 0;
  std::deque<Fence> m_Fences;
  u32 m_Renewals = 0;
};

}  // namespace vq::graphics::gl
