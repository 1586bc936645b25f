// A video's bytes straight from the data pack's mapping (or a mapped loose file), read in
// place without copying the file.
#pragma once
#include "vq/graphics/video/VideoDataSource.h"

namespace vq::graphics {

class CMemMapDataSource : public video::CVideoDataSource {
 public:
  CMemMapDataSource() = default;
  ~CMemMapDataSource() override;
  CMemMapDataSource(const CMemMapDataSource&) = delete;
  CMemMapDataSource& operator=(const CMemMapDataSource&) = delete;

  // Gives back a previous file and takes the named one; false when it is not found.
  bool Open(const char* _name);

  u32 Read(void* _buffer, u32 _count) override;
  const char* Repr() const override { return "memmap"; }
  void Seek(u32 _position) override { m_Position = _position; }
  u32 Size() const override { return m_Size; }
  u32 Tell() const override { return m_Position; }

 private:
  void GiveBack();

  u32 m_Size = 0;
  u32 m_Position = 0;
  const u8* m_Block = nullptr;
};

}  // namespace vq::graphics
