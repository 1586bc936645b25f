// One Ogg Theora stream being decoded: its bytes are fed to the Ogg layer in chunks from a
// data source, its three headers are found among the file's logical streams, its length is
// read from the last pages, and its packets are decoded one by one. Pages of the file's
// other logical streams go to a listener (the video kit's sound) or are dropped.
#pragma once
#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "vq/misc/Types.h"

namespace vq::graphics::video {

class CVideoDataSource;

class COggStreamListener {
 public:
  virtual ~COggStreamListener() = default;
  // A page of another logical stream, beginning pages included.
  virtual void OnPage(ogg_page& _page) = 0;
  // The file is read again from its start.
  virtual void OnRewind() = 0;
};

class CTheoraStream {
 public:
  enum DecodeResult {
    DecodeFrame,    // a frame (or a repeated one) was decoded
    DecodeSkipped,  // the packet was refused (damaged or not video); the next one follows
    DecodeEnd,      // the file has no more data
  };

  // Larger declared frames are refused: a damaged header must not drive huge allocations.
  static constexpr u32 MaxFrameSide = 4096;
  static constexpr u32 LengthScanStep = 4096;
  static constexpr u32 LengthScanSteps = 16;
  static constexpr int HeaderPackets = 3;

  // An eighth of the file rounded up to a power of two for small files, else 32 KiB.
  static u32 ChunkSizeFor(u32 _fileSize);

  CTheoraStream() = default;
  ~CTheoraStream() { Close(); }
  CTheoraStream(const CTheoraStream&) = delete;
  CTheoraStream& operator=(const CTheoraStream&) = delete;

  // Reads the headers from the source's start and makes the decoder; false, with a log line
  // naming _name, for anything that is not a Theora stream this engine can show. The source
  // and the listener stay the caller's and must outlive the stream.
  bool Open(CVideoDataSource& _source, u32 _chunkSize, const char* _name,
            COggStreamListener* _others = nullptr);
  void Close();
  bool IsOpen() const { return m_Decoder != nullptr; }
  void SetChunkSize(u32 _chunkSize) { m_ChunkSize = _chunkSize; }

  const th_info& Info() const { return m_Info; }
  // The granule position of the last page of this stream found in the last k x 4096 bytes,
  // k = 1..16, the first k that finds one of a time past 0 ms; -1 when none does. Rewinds.
  s64 FindLastGranule();
  double GranuleTime(s64 _granule) const { return th_granule_time(m_Decoder, _granule); }
  s64 GranuleFrame(s64 _granule) const { return th_granule_frame(m_Decoder, _granule); }

  // Reading starts over at the source's start: the next packets are the headers again.
  void Rewind();
  // Skips the header packets after a rewind.
  void SkipHeaders();
  // A fresh decoder, as after Open: its next frame is the stream's first.
  void ResetDecoder();

  DecodeResult DecodePacket();
  // The granule position of the last decoded frame, and its time in seconds.
  s64 GetGranule() const { return m_Granule; }
  double FrameTime() const { return GranuleTime(m_Granule); }
  // False before the decoder's first frame.
  bool GetPicture(th_ycbcr_buffer _picture) const;

 private:
  bool ReadHeaders(const char* _name);
  bool CheckInfo(const char* _name) const;
  u32 Feed();
  void PageIn();

  CVideoDataSource* m_Source = nullptr;
  COggStreamListener* m_Others = nullptr;
  u32 m_ChunkSize = 0;
  ogg_sync_state m_Sync{};
  ogg_stream_state m_Stream{};
  ogg_page m_Page{};
  ogg_packet m_Packet{};
  th_comment m_Comment{};
  th_info m_Info{};
  th_setup_info* m_Setup = nullptr;
  th_dec_ctx* m_Decoder = nullptr;
  s64 m_Granule = -1;
  // The decoder has no picture to hand out before its first frame.
  bool m_HasFrame = false;
  bool m_SyncReady = false;
  bool m_HaveStream = false;
};

}  // namespace vq::graphics::video
