/*
 * Decodes Ogg Vorbis files held in memory into interleaved 16-bit PCM. COggPageIterator feeds the
 * file to libogg's sync layer one chunk at a time and hands out pages, then the packets of one
 * logical stream. COggVorbisStream loads the block with LoadDataFile, reads the three Vorbis
 * headers and sets up the decoder. Read then pulls packets through vorbis synthesis into the
 * caller's buffer. GetLength scans back from the file's end for the last granule position.
 * SeekToTime binary-searches byte offsets by granule position, then decodes and discards samples
 * up to the target.
 */
#include "vq/sound/OggVorbis.h"

#include <algorithm>
#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/sound/DataFile.h"

namespace vq::sound {

namespace {

// libvorbis's code for a packet that carries no audio (a header seen again); not an error.
constexpr int kNotAudioPacket = -135;
// Largest Ogg page: a page that starts past a scanned region is found within this distance.
constexpr u32 kMaxPageSize = 65307;

}  // namespace

// The libogg structures start zeroed; they are only initialised by Init.
COggPageIterator::COggPageIterator() {
  std::memset(&m_Stream, 0, sizeof(m_Stream));
  std::memset(&m_Sync, 0, sizeof(m_Sync));
  std::memset(&m_Page, 0, sizeof(m_Page));
}

COggPageIterator::~COggPageIterator() { Reset(); }

// A serial of -1 makes the iterator follow whatever stream each page belongs to, until LockSerial
// fixes it. Reset first releases the state of a previous Init.
void COggPageIterator::Init(const u8* _file, u32 _size, int _serial) {
  VQ_ASSERT(_file);
  Reset();
  if (!_file) return;
  ogg_stream_init(&m_Stream, _serial);
  ogg_sync_init(&m_Sync);
  std::memset(&m_Page, 0, sizeof(m_Page));
  m_AnySerial = _serial == -1;
  m_File = _file;
  m_Size = _size;
  m_Offset = 0;
  m_AtEnd = false;
}

void COggPageIterator::Reset() {
  // Without a file nothing was initialised, so an iterator that never saw Init clears no libogg
  // state when destroyed.
  if (!m_File) return;
  ogg_sync_clear(&m_Sync);
  ogg_stream_clear(&m_Stream);
  std::memset(&m_Page, 0, sizeof(m_Page));
  m_File = nullptr;
  m_Size = 0;
  m_Offset = 0;
}

void COggPageIterator::LockSerial() {
  // A page has been taken in by then, so the stream holds the serial of the page that carried the
  // identification header.
  VQ_ASSERT(m_Stream.serialno != -1);
  m_AnySerial = false;
}

bool COggPageIterator::SeekTo(u32 _offset) {
  VQ_ASSERT(m_File);
  // An offset equal to the size is accepted, and the next NextPage then reports the end.
  if (!m_File || _offset > m_Size) return false;
  m_Offset = _offset;
  // Drops bytes buffered from the old position, so the next page found begins at or after _offset.
  ogg_sync_reset(&m_Sync);
  // Packets still assembled from the old position would be decoded out of order.
  ogg_stream_reset(&m_Stream);
  m_AtEnd = false;
  return true;
}

bool COggPageIterator::NextPage() {
  VQ_ASSERT(m_File);
  if (!m_File) return false;
  for (;;) {
    // 1 is a complete page. A negative result means bytes were skipped to the next capture
    // pattern, so the loop tries again. 0 means more bytes are needed.
    const int result = ogg_sync_pageout(&m_Sync, &m_Page);
    if (result == 1) return true;
    if (result < 0) continue;  // bytes skipped up to the next capture pattern
    // m_AtEnd is set only when no complete page is left in the buffer and no bytes remain to feed.
    if (m_Offset >= m_Size) {
      m_AtEnd = true;
      return false;
    }
    // With a size of 20000, a chunk of 8192 and an offset of 16384, the last feed is 3616 bytes.
    const u32 bytes = std::min(m_ChunkSize, m_Size - m_Offset);
    char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(bytes));
    if (!buffer) {
      m_AtEnd = true;
      return false;
    }
    std::memcpy(buffer, m_File + m_Offset, bytes);
    ogg_sync_wrote(&m_Sync, static_cast<long>(bytes));
    m_Offset += bytes;
  }
}

bool COggPageIterator::NextPacket(ogg_packet* _packet) {
  VQ_ASSERT(_packet);
  VQ_ASSERT(m_File);
  if (!_packet || !m_File) return false;
  for (;;) {
    // 1 is a packet, 0 means another page is needed, and a negative result reports lost data,
    // after which the next packet is tried.
    const int result = ogg_stream_packetout(&m_Stream, _packet);
    if (result == 1) return true;
    if (result < 0) continue;  // a gap in the packet sequence
    for (;;) {
      if (!NextPage()) return false;
      const int serial = ogg_page_serialno(&m_Page);
      // Before LockSerial, the stream switches to the serial of each page, so pages of any logical
      // stream are decoded.
      if (m_AnySerial && serial != m_Stream.serialno) ogg_stream_reset_serialno(&m_Stream, serial);
      // Once the serial is locked, pages of other streams are skipped.
      if (serial != m_Stream.serialno) continue;
      if (ogg_stream_pagein(&m_Stream, &m_Page) != 0) {
        VQ_LOG("sound", 2, "ogg_stream_pagein failed");
        continue;
      }
      break;
    }
  }
}

// A chunk size of 0 falls back to 8192 bytes.
COggVorbisStream::COggVorbisStream(u32 _chunkSize) : m_ChunkSize(_chunkSize ? _chunkSize : 8192) {
  m_OggIter.SetChunkSize(m_ChunkSize);
  std::memset(&m_Info, 0, sizeof(m_Info));
  std::memset(&m_Comment, 0, sizeof(m_Comment));
  std::memset(&m_Dsp, 0, sizeof(m_Dsp));
  std::memset(&m_Block, 0, sizeof(m_Block));
}

COggVorbisStream::~COggVorbisStream() { Close(); }

bool COggVorbisStream::Open(const char* _name) {
  Close();
  // On failure the stream stays closed, because Close ran first.
  if (!LoadDataFile(_name, m_Data, m_MapSize)) {
    VQ_LOG("sound", 2, "Cannot read sound file \"%s\"", _name ? _name : "");
    return false;
  }
  // ReadHeaders releases the block itself when it fails.
  if (!ReadHeaders()) {
    VQ_LOG("sound", 2, "\"%s\" is not a mono or stereo Ogg Vorbis file", _name);
    return false;
  }
  return true;
}

void COggVorbisStream::Close() {
  if (!IsOpen()) return;
  // The decoder and iterator are cleared before the block they read from is given back.
  ClearDecoder();
  CloseBlock();
}

void COggVorbisStream::CloseBlock() {
  FreeDataFile(m_Data);
  m_Data = nullptr;
  m_MapSize = 0;
  m_Rate = 0;
  m_Stereo = false;
  m_AllPcmRead = false;
}

void COggVorbisStream::ClearDecoder() {
  // The flags make each libvorbis structure cleared only if it was initialised, in the reverse
  // order of setup.
  if (m_SynthesisReady) {
    vorbis_block_clear(&m_Block);
    vorbis_dsp_clear(&m_Dsp);
    m_SynthesisReady = false;
  }
  if (m_HeadersRead) {
    vorbis_comment_clear(&m_Comment);
    vorbis_info_clear(&m_Info);
    m_HeadersRead = false;
  }
  m_OggIter.Reset();
}

bool COggVorbisStream::Rewind() {
  if (!IsOpen()) return false;
  // Decoding restarts from the file's first header; the loaded block stays.
  ClearDecoder();
  return ReadHeaders();
}

bool COggVorbisStream::ReadHeaders() {
  m_AllPcmRead = false;
  vorbis_info_init(&m_Info);
  vorbis_comment_init(&m_Comment);
  // The flag is set right after the init calls, so a failure below still clears info and comment.
  m_HeadersRead = true;
  m_OggIter.Init(m_Data, m_MapSize, -1);

  bool ok = true;
  ogg_packet packet;
  // Vorbis requires three header packets in order: identification, comment, setup.
  for (int headers = 0; ok && headers < 3;) {
    if (!m_OggIter.NextPacket(&packet)) {
      ok = false;
      break;
    }
    if (headers == 0) {
      // Pages of other logical streams may come first.
      if (!vorbis_synthesis_idheader(&packet)) continue;
      m_OggIter.LockSerial();
    }
    ok = vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) == 0;
    ++headers;
  }
  // Only mono and stereo files are accepted.
  ok = ok && (m_Info.channels == 1 || m_Info.channels == 2);
  if (ok) {
    ok = vorbis_synthesis_init(&m_Dsp, &m_Info) == 0;
    if (ok) {
      // Set before vorbis_block_init so that a failure there still clears the DSP state.
      m_SynthesisReady = true;
      ok = vorbis_block_init(&m_Dsp, &m_Block) == 0;
    }
  }
  // On failure both the decoder and the block are released, so Open reports a closed stream.
  if (!ok) {
    ClearDecoder();
    CloseBlock();
    return false;
  }
  m_Rate = static_cast<u32>(m_Info.rate);
  m_Stereo = m_Info.channels == 2;
  return true;
}

u32 COggVorbisStream::Read(void* _buffer, u32 _maxSize) {
  if (!m_SynthesisReady || m_AllPcmRead) return 0;
  const int channels = m_Info.channels;
  // room counts 16-bit samples. With _maxSize 4097 and stereo, room is 2048 samples, so at most
  // 1024 frames. A null buffer decodes and discards the samples, but they are still counted, and
  // SeekToTime relies on that to skip.
  u32 room = _maxSize / 2;
  // Fewer than one frame of room returns 0 at once.
  if (room < static_cast<u32>(channels)) return 0;
  s16* out = static_cast<s16*>(_buffer);
  [[maybe_unused]] s16* const begin = out;
  u32 stored = 0;

  for (;;) {
    float** pcm = nullptr;
    int frames = vorbis_synthesis_pcmout(&m_Dsp, &pcm);
    if (frames > 0) {
      // Frames are cut to what fits, and those not taken stay in the decoder for the next call.
      frames = std::min<int>(frames, static_cast<int>(room / channels));
      if (out) {
        for (int i = 0; i < frames; ++i) {
          for (int c = 0; c < channels; ++c) *out++ = FloatToPcm16(pcm[c][i]);
        }
        VQ_ASSERT_TEXT(2 * (out - begin) <= static_cast<long>(_maxSize),
                       "2*(cur_sample_dest - data) < (int)_max_size");
      }
      // Tells libvorbis how many frames were consumed.
      vorbis_synthesis_read(&m_Dsp, frames);
      room -= static_cast<u32>(frames * channels);
      stored += static_cast<u32>(frames * channels);
      if (room < static_cast<u32>(channels)) break;
      continue;
    }
    ogg_packet packet;
    // With no packets left, the call returns what it has stored so far.
    if (!m_OggIter.NextPacket(&packet)) break;
    const int result = vorbis_synthesis(&m_Block, &packet);
    if (result == 0) {
      if (vorbis_synthesis_blockin(&m_Dsp, &m_Block) != 0)
        VQ_LOG("sound", 2, "vorbis_synthesis_blockin failed");
    } else if (result != kNotAudioPacket) {
      VQ_LOG("sound", 2, "vorbis_synthesis failed");
    }
  }
  // Once the file is exhausted and no decoded PCM is pending, later Reads return 0 until a Rewind
  // or a seek.
  if (m_OggIter.IsAtEnd() && vorbis_synthesis_pcmout(&m_Dsp, nullptr) == 0) m_AllPcmRead = true;
  // The result is in bytes, two per sample.
  return stored * 2;
}

bool COggVorbisStream::NextGranulePage(COggPageIterator& _iter) const {
  const int serial = m_OggIter.GetSerial();
  while (_iter.NextPage()) {
    const ogg_page& page = _iter.GetCurrentPage();
    // Pages on which no packet ends carry no position.
    if (ogg_page_serialno(&page) == serial && ogg_page_granulepos(&page) >= 0) return true;
  }
  return false;
}

double COggVorbisStream::GetLength() const {
  if (!m_SynthesisReady || m_Rate == 0) return 0.0;
  // A separate iterator is used, so the playback position in m_OggIter is left alone.
  COggPageIterator iter;
  iter.SetChunkSize(m_ChunkSize);
  // The first scan covers the last chunk. For a 100000-byte file with 8192-byte chunks, it runs
  // from 91808 to the end.
  u32 start = m_MapSize > m_ChunkSize ? m_MapSize - m_ChunkSize : 0;
  u32 limit = m_MapSize;
  for (;;) {
    // A page that begins behind the previous start was already seen by that scan, so each
    // step back reads only one more chunk and at most one page beyond.
    iter.Init(m_Data, limit, m_OggIter.GetSerial());
    iter.SeekTo(start);
    ogg_int64_t last = -1;
    while (NextGranulePage(iter)) {
      last = ogg_page_granulepos(&iter.GetCurrentPage());
      if (ogg_page_eos(&iter.GetCurrentPage())) break;
    }
    // A last granule of 441000 at 44100 Hz gives a length of 10 seconds.
    if (last >= 0) return static_cast<double>(last) / m_Rate;
    if (start == 0) return 0.0;
    VQ_ASSERT_TEXT(m_MapSize > start, "m_MapSize > seek_pos");
    // The next scan starts one chunk earlier and is cut off a chunk plus one maximal page past the
    // old start, bounded by the file size.
    limit = std::min<u64>(m_MapSize, static_cast<u64>(start) + kMaxPageSize + m_ChunkSize);
    start = start > m_ChunkSize ? start - m_ChunkSize : 0;
  }
}

bool COggVorbisStream::SeekToTime(double _seconds) {
  // The negated comparison also rejects NaN, and times below one millisecond are refused.
  if (!m_SynthesisReady || !(_seconds >= 0.001)) return false;
  const double targetSample = m_Rate * _seconds;
  // Guards the conversion against overflow and infinity.
  if (!(targetSample < 9.0e18)) return false;
  const ogg_int64_t target = static_cast<ogg_int64_t>(targetSample);

  // Searches for the highest page offset whose granule position does not pass the target sample.
  u32 low = 0, high = m_MapSize, best = 0;
  ogg_int64_t bestGranule = 0;
  bool found = false;
  while (low < high) {
    const u32 mid = low + (high - low) / 2;
    m_OggIter.SeekTo(mid);
    // With no positioned page after mid, only lower offsets can help.
    if (!NextGranulePage(m_OggIter)) {
      high = mid;
      continue;
    }
    const ogg_int64_t granule = ogg_page_granulepos(&m_OggIter.GetCurrentPage());
    if (granule > target) {
      high = mid;
    } else if (found && bestGranule >= granule) {
      low = mid + 1;
    } else {
      best = mid;
      bestGranule = granule;
      found = true;
      low = mid + 1;
    }
  }
  if (!found) {
    diag::message::ShowA("Error", "Audio seek to time failed.");
    return false;
  }
  m_AllPcmRead = false;
  m_OggIter.SeekTo(best);
  // Reading the best page again leaves the iterator just after it, so decoding resumes with the
  // packets that follow bestGranule.
  const bool again = NextGranulePage(m_OggIter);
  VQ_ASSERT_TEXT(again && ogg_page_granulepos(&m_OggIter.GetCurrentPage()) == bestGranule,
                 "ogg_page_granulepos(m_OggIter.GetCurrentPage()) == found_granulepos");
  if (!again) return false;
  // Drops the decoder state left over from the old position.
  const int restarted = vorbis_synthesis_restart(&m_Dsp);
  VQ_ASSERT_TEXT(restarted == 0, "result == 0");
  if (restarted != 0) return false;

  // Bytes to discard are frames times two bytes times channels: 1000 frames of stereo make 4000
  // bytes.
  u64 toSkip = static_cast<u64>(target - bestGranule) * 2u * static_cast<u64>(m_Info.channels);
  while (toSkip > 0) {
    // Skipping runs in steps of at most 1 MiB.
    const u32 step = static_cast<u32>(std::min<u64>(toSkip, 1u << 20));
    const u32 skipped = Read(nullptr, step);
    // The data ran out before the target was reached.
    if (skipped == 0) return false;
    toSkip -= std::min<u64>(skipped, toSkip);
  }
  return true;
}

}  // namespace vq::sound
