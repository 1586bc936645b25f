/*
 * Reads a file borrowed from the game pack: Open takes the block, Read copies from the current
 * position, and GiveBack returns the block on every reopen and on destruction.
 */
#include "vq/graphics/MemMapDataSource.h"

#include <cstring>

#include "vq/misc/GamePack.h"

namespace vq::graphics {

CMemMapDataSource::~CMemMapDataSource() { GiveBack(); }

void CMemMapDataSource::GiveBack() {
  if (m_Block) misc::g_GamePack::Instance().Release(m_Block);
  m_Block = nullptr;
  m_Size = 0;
}

bool CMemMapDataSource::Open(const char* _name) {
  GiveBack();
  u32 size = 0;
  m_Block = static_cast<const u8*>(misc::g_GamePack::Instance().GetFile(_name, &size));
  m_Size = m_Block ? size : 0;
  m_Position = 0;
  return m_Block != nullptr;
}

u32 CMemMapDataSource::Read(void* _buffer, u32 _count) {
  // A Seek past the end is allowed; Read then returns 0.
  if (m_Position >= m_Size) return 0;
  // Clamped to the bytes left, so the last read may be short.
  const u32 count = _count < m_Size - m_Position ? _count : m_Size - m_Position;
  std::memcpy(_buffer, m_Block + m_Position, count);
  m_Position += count;
  return count;
}

}  // namespace vq::graphics
