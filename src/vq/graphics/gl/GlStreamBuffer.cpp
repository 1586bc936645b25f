#include "vq/graphics/gl/GlStreamBuffer.h"

#include <cstring>

#include "vq/graphics/gl/GlContext.h"

namespace vq::graphics::gl {
namespace {

// Long enough for any frame to finish; a fence that takes longer is waited for again.
constexpr GLuint64 WaitStepNs = 1000000000ull;

}  // namespace

CGlStreamBuffer::CGlStreamBuffer(u32 _largestWrite, u32 _batches)
    : m_LargestWrite(_largestWrite), m_RingBytes(_largestWrite * _batches), m_Generation(CurrentContextGeneration()) {}

CGlStreamBuffer::~CGlStreamBuffer() {
  if (m_Generation != CurrentContextGeneration()) return;
  DropFences();
  if (m_Buffer) glDeleteBuffers(1, &m_Buffer);
}

bool CGlStreamBuffer::Init() {
  glGenBuffers(1, &m_Buffer);
  glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
  glBufferData(GL_ARRAY_BUFFER, m_RingBytes, nullptr, GL_STREAM_DRAW);
  return m_Buffer != 0;
}

GLint CGlStreamBuffer::Write(const void* _data, u32 _bytes, u32 _stride) {
  if (_bytes == 0 || _bytes > m_LargestWrite || _stride == 0) return -1;
  u64 start = m_Position;
  // A draw never straddles the end of the ring; the rest of the lap stays unused.
  if (start % m_RingBytes + _bytes > m_RingBytes) start += m_RingBytes - start % m_RingBytes;
  glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
  const u64 end = start + _bytes;
  // The bytes about to be overwritten were written one lap earlier.
  if (end > m_RingBytes && end - m_RingBytes > m_DrawnMark && !WaitUntilDrawn(end - m_RingBytes)) Renew(start);
  const u32 offset = static_cast<u32>(start % m_RingBytes);
  void* target = glMapBufferRange(GL_ARRAY_BUFFER, offset, _bytes,
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
  if (target) {
    std::memcpy(target, _data, _bytes);
    glUnmapBuffer(GL_ARRAY_BUFFER);
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, offset, _bytes, _data);
  }
  m_Position = end;
  return static_cast<GLint>(offset / _stride);
}

void CGlStreamBuffer::EndFrame() {
  if (m_Position == m_FencedMark) return;
  GLsync sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  if (!sync) return;
  if (m_Fences.size() == MaxFences) {
    glDeleteSync(m_Fences.front().sync);
    m_Fences.pop_front();
  }
  m_Fences.push_back({sync, m_Position});
  m_FencedMark = m_Position;
}

bool CGlStreamBuffer::WaitUntilDrawn(u64 _position) {
  while (!m_Fences.empty() && m_DrawnMark < _position) {
    const Fence fence = m_Fences.front();
    // Only the fence that covers the position is waited for; older ones are merely polled.
    const bool covers = fence.mark >= _position;
    GLenum state = glClientWaitSync(fence.sync, covers ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, covers ? WaitStepNs : 0);
    while (covers && state == GL_TIMEOUT_EXPIRED) state = glClientWaitSync(fence.sync, 0, WaitStepNs);
    if (state == GL_TIMEOUT_EXPIRED) {
      // An older frame still runs: the covering fence further on settles it.
      if (m_Fences.size() == 1) break;
      glDeleteSync(fence.sync);
      m_Fences.pop_front();
      continue;
    }
    glDeleteSync(fence.sync);
    m_Fences.pop_front();
    if (state == GL_WAIT_FAILED) return false;
    m_DrawnMark = fence.mark;
  }
  return m_DrawnMark >= _position;
}

// This frame's own vertices would be overwritten: the driver gets fresh storage, and the
// old one stays with the draws that still read it.
void CGlStreamBuffer::Renew(u64 _position) {
  glBufferData(GL_ARRAY_BUFFER, m_RingBytes, nullptr, GL_STREAM_DRAW);
  DropFences();
  m_DrawnMark = _position;
  m_FencedMark = _position;
  ++m_Renewals;
}

void CGlStreamBuffer::DropFences() {
  for (const Fence& fence : m_Fences) glDeleteSync(fence.sync);
  m_Fences.clear();
}

}  // namespace vq::graphics::gl
