/*
 * Decodes one Theora stream out of an Ogg file. Feed pulls a chunk from the data source into the
 * sync layer, pageout splits it into pages, and PageIn routes each page either to this stream's
 * packet assembler or to the listener. Open has to run first: ReadHeaders picks the first
 * beginning page whose packet the Theora header reader accepts and then pulls the two remaining
 * header packets, CheckInfo bounds the frame size, and only then is the decoder made.
 * FindLastGranule scans the file's tail and rewinds, after which SkipHeaders consumes the header
 * packets again before DecodePacket hands out frames.
 */
#include "vq/graphics/video/TheoraStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "vq/diag/Log.h"
#include "vq/graphics/video/VideoDataSource.h"

namespace vq::graphics::video {

namespace {

constexpr u32 SmallFileLimit = 65536;
constexpr u32 LargeFileChunk = 32768;
constexpr u32 SmallFileChunkDivisor = 8;

}  // namespace

// Example: a 20000-byte file raises power to 32768, the first power of two not below 20000, giving
// chunks of 4096. Sizes up to 4 bytes give 0, so Feed asks for no bytes and the file reads as
// ended.
u32 CTheoraStream::ChunkSizeFor(u32 _fileSize) {
  if (_fileSize >= SmallFileLimit) return LargeFileChunk;
  u32 power = 1;
  while (power < _fileSize) power <<= 1;
  return power / SmallFileChunkDivisor;
}

bool CTheoraStream::Open(CVideoDataSource& _source, u32 _chunkSize, const char* _name, COggStreamListener* _others) {
  // Releases any earlier stream, so an object can be opened again.
  Close();
  m_Source = &_source;
  m_Others = _others;
  m_ChunkSize = _chunkSize;
  // Headers are read from the very start of the source.
  m_Source->Seek(0);
  ogg_sync_init(&m_Sync);
  th_comment_init(&m_Comment);
  th_info_init(&m_Info);
  // Set right after the three inits, so the Close on every failure path below clears sync, comment
  // and info.
  m_SyncReady = true;
  if (ReadHeaders(_name) && CheckInfo(_name)) {
    // The decoder needs the setup that the three header packets filled in.
    m_Decoder = th_decode_alloc(&m_Info, m_Setup);
    if (m_Decoder) return true;
    VQ_LOG("video", diag::LogError, "Cannot start decoding the video \"%s\"", _name);
  }
  // Also frees a setup or a stream that was begun before the failure.
  Close();
  return false;
}

void CTheoraStream::Close() {
  // Each release is guarded by its pointer or flag, so Close can run on an object never opened, or
  // run twice, without freeing anything twice.
  if (m_Decoder) th_decode_free(m_Decoder);
  m_Decoder = nullptr;
  if (m_Setup) th_setup_free(m_Setup);
  m_Setup = nullptr;
  if (m_HaveStream) ogg_stream_clear(&m_Stream);
  m_HaveStream = false;
  if (m_SyncReady) {
    ogg_sync_clear(&m_Sync);
    th_comment_clear(&m_Comment);
    th_info_clear(&m_Info);
  }
  m_SyncReady = false;
  // -1 stands for no frame decoded yet.
  m_Granule = -1;
  m_HasFrame = false;
  m_Source = nullptr;
  m_Others = nullptr;
}

u32 CTheoraStream::Feed() {
  // A null sync buffer is treated like an empty read. The return value counts the bytes read, and
  // 0 means the data is exhausted.
  char* buffer = ogg_sync_buffer(&m_Sync, long(m_ChunkSize));
  const u32 read = buffer ? m_Source->Read(buffer, m_ChunkSize) : 0;
  ogg_sync_wrote(&m_Sync, long(read));
  return read;
}

void CTheoraStream::PageIn() {
  // Pages of this stream go into its packet assembler; without a listener, pages of other streams
  // are dropped.
  if (ogg_page_serialno(&m_Page) == m_Stream.serialno)
    ogg_stream_pagein(&m_Stream, &m_Page);
  else if (m_Others)
    m_Others->OnPage(m_Page);
}

bool CTheoraStream::ReadHeaders(const char* _name) {
  // Counts the Theora header packets accepted so far.
  int headers = 0;
  // The pages that begin logical streams come first; the first Theora one is the video.
  for (bool beginning = true; beginning;) {
    if (!Feed()) {
      if (m_HaveStream)
        VQ_LOG("video", diag::LogError, "\"%s\" ends inside its Theora headers", _name);
      else
        VQ_LOG("video", diag::LogError, "\"%s\" holds no Theora video", _name);
      return false;
    }
    // Stops at the first page that is not a beginning page, which is paged in below before the
    // header packets are pulled.
    while (beginning && ogg_sync_pageout(&m_Sync, &m_Page) > 0) {
      if (!ogg_page_bos(&m_Page)) {
        // A data page before any Theora beginning page means the file has no video.
        if (!m_HaveStream) {
          VQ_LOG("video", diag::LogError, "\"%s\" holds no Theora video", _name);
          return false;
        }
        PageIn();
        beginning = false;
      } else if (m_HaveStream) {
        if (m_Others) m_Others->OnPage(m_Page);
      } else {
        // Each candidate is tried in a scratch stream, so one that turns out not to be Theora can
        // be thrown away.
        ogg_stream_state test;
        ogg_stream_init(&test, ogg_page_serialno(&m_Page));
        if (ogg_stream_pagein(&test, &m_Page) < 0 || ogg_stream_packetout(&test, &m_Packet) != 1) {
          ogg_stream_clear(&test);
          VQ_LOG("video", diag::LogError, "\"%s\" begins with a damaged Ogg page", _name);
          return false;
        }
        // A positive result means the packet was a Theora header; 0 or a negative one means it was
        // not.
        if (th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &m_Packet) > 0) {
          // The scratch stream's state, including its buffers, moves into m_Stream; test is not
          // cleared, so m_Stream now owns them.
          std::memcpy(&m_Stream, &test, sizeof(test));
          m_HaveStream = true;
          headers = 1;
        } else {
          ogg_stream_clear(&test);
          // A beginning page that is not Theora may start the sound track, so the listener sees
          // it.
          if (m_Others) m_Others->OnPage(m_Page);
        }
      }
    }
  }
  // Pulls the two remaining headers from m_Stream, taking further pages and feeding more bytes
  // only when no packet is ready.
  while (headers < HeaderPackets) {
    const int got = ogg_stream_packetout(&m_Stream, &m_Packet);
    if (got > 0) {
      // 0 means a data packet came before all three headers; a negative result means a damaged
      // header. Both are refused.
      if (th_decode_headerin(&m_Info, &m_Comment, &m_Setup, &m_Packet) <= 0) {
        VQ_LOG("video", diag::LogError, "\"%s\" has a damaged Theora header", _name);
        return false;
      }
      ++headers;
    } else if (got < 0) {
      VQ_LOG("video", diag::LogError, "\"%s\" has a gap in its Theora headers", _name);
      return false;
    } else if (ogg_sync_pageout(&m_Sync, &m_Page) > 0) {
      PageIn();
    } else if (!Feed()) {
      VQ_LOG("video", diag::LogError, "\"%s\" ends inside its Theora headers", _name);
      return false;
    }
  }
  return true;
}

// The header reader has checked the frame rate, the pixel format and that the picture lies
// inside the frame.
bool CTheoraStream::CheckInfo(const char* _name) const {
  const th_info& i = m_Info;
  // Example: a 4096x2304 frame passes; a 4097-wide frame, or a picture 0 pixels high, is refused.
  if (i.frame_width > MaxFrameSide || i.frame_height > MaxFrameSide || i.pic_width == 0 || i.pic_height == 0) {
    VQ_LOG("video", diag::LogError, "\"%s\" declares frames of %ux%u showing %ux%u, at most %ux%u are shown", _name,
           unsigned(i.frame_width), unsigned(i.frame_height), unsigned(i.pic_width), unsigned(i.pic_height),
           MaxFrameSide, MaxFrameSide);
    return false;
  }
  return true;
}

// Needs an open stream, because GranuleTime uses the decoder and the serial number is compared.
// Example for a 10000-byte file: the windows are 4096, 8192 and then min(12288, 10000) = 10000
// bytes, which is the whole file and so the last try.
s64 CTheoraStream::FindLastGranule() {
  const u32 size = m_Source->Size();
  s64 found = -1;
  for (u32 k = 1; k <= LengthScanSteps; ++k) {
    const u32 window = std::min(k * LengthScanStep, size);
    // Drops the previous window's bytes, so each window is searched from its own start.
    ogg_sync_reset(&m_Sync);
    m_Source->Seek(size - window);
    char* buffer = ogg_sync_buffer(&m_Sync, long(window));
    u32 read = 0;
    while (buffer && read < window) {
      const u32 got = m_Source->Read(buffer + read, window - read);
      if (!got) break;
      read += got;
    }
    // Only the bytes actually read are handed over, so a short read leaves no garbage in the
    // buffer.
    ogg_sync_wrote(&m_Sync, long(read));
    // Page seeking skips the bytes before the first page boundary of the window.
    for (long step; (step = ogg_sync_pageseek(&m_Sync, &m_Page)) != 0;)
      if (step > 0 && ogg_page_serialno(&m_Page) == m_Stream.serialno && ogg_page_granulepos(&m_Page) >= 0)
        found = ogg_page_granulepos(&m_Page);
    // A time of at least one whole millisecond (damaged pages can claim any time at all).
    if ((found >= 0 && GranuleTime(found) * 1000 >= 1) || window == size) break;
  }
  // Returns reading to the headers, so FindLastGranule leaves the stream as it was after Open.
  Rewind();
  return found;
}

void CTheoraStream::Rewind() {
  // Both resets discard partial pages and packets, and the listener is told so it can start over
  // too.
  ogg_sync_reset(&m_Sync);
  ogg_stream_reset(&m_Stream);
  m_Source->Seek(0);
  if (m_Others) m_Others->OnRewind();
}

void CTheoraStream::SkipHeaders() {
  // After a Rewind, the stream's first three packets are its headers. DecodePacket consumes one
  // per call and feeds pages as needed.
  for (int i = 0; i < HeaderPackets; ++i) DecodePacket();
}

void CTheoraStream::ResetDecoder() {
  // A new decoder is built from the kept info and setup. It has no picture yet, hence the cleared
  // flag.
  th_decode_free(m_Decoder);
  m_Decoder = th_decode_alloc(&m_Info, m_Setup);
  m_Granule = -1;
  m_HasFrame = false;
}

CTheoraStream::DecodeResult CTheoraStream::DecodePacket() {
  // Loops until one packet is decoded or refused, or until the data ends.
  for (;;) {
    const int got = ogg_stream_packetout(&m_Stream, &m_Packet);
    if (got > 0) {
      // Passed in and out: the decoder writes the granule position of the frame it produced.
      ogg_int64_t granule = m_Granule;
      const int result = th_decode_packetin(m_Decoder, &m_Packet, &granule);
      // TH_DUPFRAME repeats the previous picture, yet still counts as a frame.
      const bool decoded = result == 0 || result == TH_DUPFRAME;
      if (decoded) {
        m_Granule = granule;
        m_HasFrame = true;
      }
      // The decoder only counts the frames it decoded. The page's granule position (on the
      // page's last packet) counts a refused one too, so the frames after damage keep their
      // times: the decoder goes on from there.
      if (m_Packet.granulepos >= 0 && m_Packet.granulepos < std::numeric_limits<ogg_int64_t>::max()) {
        if (decoded) m_Granule = m_Packet.granulepos;
        // The decoder's next frame continues from the page's count. The upper bound checked above
        // keeps this +1 from overflowing.
        ogg_int64_t next = m_Packet.granulepos + 1;
        th_decode_ctl(m_Decoder, TH_DECCTL_SET_GRANPOS, &next, sizeof(next));
      }
      return decoded ? DecodeFrame : DecodeSkipped;
    }
    // A gap in the data (got < 0) is passed over: the packet after it follows.
    if (got == 0) {
      // No packet is ready: take another page, or else read another chunk.
      if (ogg_sync_pageout(&m_Sync, &m_Page) > 0)
        PageIn();
      else if (!Feed())
        return DecodeEnd;
    }
  }
}

bool CTheoraStream::GetPicture(th_ycbcr_buffer _picture) const {
  // Fails before the first decoded frame, and also when the decoder cannot hand out its planes.
  return m_HasFrame && th_decode_ycbcr_out(m_Decoder, _picture) == 0;
}

}  // namespace vq::graphics::video
