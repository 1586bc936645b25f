// Ogg Vorbis decoding from one block of memory used in place: a page iterator that feeds
// the Ogg layer in chunks, and the stream that turns packets into 16-bit PCM.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "vq/misc/Types.h"

namespace vq::sound {

// A decoded sample as 16-bit PCM: scaled by 32768, truncated toward zero and clamped, so
// 1.0 gives 32767 and -1.0 gives -32768; a NaN from damaged data gives a valid sample.
inline s16 FloatToPcm16(float _sample) {
  const float v = _sample * 32768.f;
  return static_cast<s16>(static_cast<int>(v < 32767.f ? (v > -32768.f ? v : -32768.f) : 32767.f));
}

class COggPageIterator {
 public:
  COggPageIterator();
  ~COggPageIterator();
  COggPageIterator(const COggPageIterator&) = delete;
  COggPageIterator& operator=(const COggPageIterator&) = delete;

  void SetChunkSize(u32 _chunkSize) { m_ChunkSize = _chunkSize ? _chunkSize : 1; }
  // A serial of -1 takes every page's serial as the stream's until LockSerial.
  void Init(const u8* _file, u32 _size, int _serial);
  void Reset();
  void LockSerial();
  bool SeekTo(u32 _offset);
  bool NextPage();
  bool NextPacket(ogg_packet* _packet);

  const ogg_page& GetCurrentPage() const { return m_Page; }
  u32 GetSize() const { return m_Size; }
  bool IsAtEnd() const { return m_AtEnd; }
  int GetSerial() const { return m_Stream.serialno; }

 private:
  ogg_stream_state m_Stream;
  ogg_sync_state m_Sync;
  ogg_page m_Page;
  const u8* m_File = nullptr;
  u32 m_Size = 0;
  u32 m_Offset = 0;
  bool m_AtEnd = false;
  u32 m_ChunkSize = 8192;
  bool m_AnySerial = true;
};

class COggVorbisStream {
 public:
  explicit COggVorbisStream(u32 _chunkSize);
  ~COggVorbisStream();
  COggVorbisStream(const COggVorbisStream&) = delete;
  COggVorbisStream& operator=(const COggVorbisStream&) = delete;

  bool Open(const char* _name);
  void Close();
  bool IsOpen() const { return m_Data != nullptr; }
  bool IsReadAllPcmData() const { return !IsOpen() || m_AllPcmRead; }
  bool Rewind();
  // Interleaved signed 16-bit PCM; a null buffer decodes and discards. Returns the bytes
  // stored (or skipped), always even and never more than _maxSize.
  u32 Read(void* _buffer, u32 _maxSize);
  bool SeekToTime(double _seconds);
  double GetLength() const;
  u32 GetRate() const { return m_Rate; }
  bool IsStereo() const { return m_Stereo; }
  int GetChannels() const { return m_Stereo ? 2 : 1; }

 private:
  bool ReadHeaders();
  void ClearDecoder();
  void CloseBlock();
  bool NextGranulePage(COggPageIterator& _iter) const;

  COggPageIterator m_OggIter;
  const u8* m_Data = nullptr;
  u32 m_MapSize = 0;
  u32 m_ChunkSize;
  bool m_AllPcmRead = false;
  vorbis_info m_Info;
  vorbis_comment m_Comment;
  vorbis_dsp_state m_Dsp;
  vorbis_block m_Block;
  bool m_HeadersRead = false;  // info and comment initialised
  bool m_SynthesisReady = false;  // DSP state and block initialised
  u32 m_Rate = 0;
  bool m_Stereo = false;
};

}  // namespace vq::sound
