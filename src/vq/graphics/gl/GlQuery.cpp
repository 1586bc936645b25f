/*
 * Wraps one GL fence as an event query: Issue replaces any earlier fence and GetData polls it with
 * a zero timeout, so it never blocks. A query from an older context generation reports lost on
 * Issue but finished on GetData.
 */
#include "vq/graphics/gl/GlQuery.h"

namespace vq::graphics::gl {

CGlQuery::~CGlQuery() {
  if (m_Fence && m_Generation == CurrentContextGeneration()) glDeleteSync(m_Fence);
}

DeviceResult CGlQuery::Issue() {
  if (m_Generation != CurrentContextGeneration()) return ResultDeviceLost;
  if (m_Fence) glDeleteSync(m_Fence);
  m_Fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  return m_Fence ? ResultOk : ResultFail;
}

DeviceResult CGlQuery::GetData(bool _flush) {
  if (!m_Fence || m_Generation != CurrentContextGeneration()) return ResultOk;
  GLenum state = glClientWaitSync(m_Fence, _flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
  if (state == GL_WAIT_FAILED) return ResultFail;
  return (state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED) ? ResultOk : ResultFalse;
}

}  // namespace vq::graphics::gl
