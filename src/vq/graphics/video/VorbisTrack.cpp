/*
 * Builds a clip's sound from the pages the Theora stream passes on. The first beginning page whose
 * packet is a Vorbis identification header starts the track. Later pages with that serial number
 * yield packets: the first three are headers, and the rest are decoded into samples for the
 * output. A bad header sets m_Failed, which stops all further work.
 */
#include "vq/graphics/video/VorbisTrack.h"

#include "vq/diag/Log.h"
#include "vq/graphics/video/VideoAudioInterface.h"

namespace vq::graphics::video {

namespace {

constexpr int VorbisHeaderPackets = 3;

}  // namespace

void CVorbisTrack::Clear() {
  // The flags record what was initialised, so Clear frees only that and can run repeatedly.
  if (m_Decoding) {
    vorbis_block_clear(&m_Block);
    vorbis_dsp_clear(&m_Dsp);
  }
  m_Decoding = false;
  if (m_HaveStream) {
    ogg_stream_clear(&m_Stream);
    vorbis_comment_clear(&m_Comment);
    vorbis_info_clear(&m_Info);
  }
  m_HaveStream = false;
  m_Headers = 0;
  m_Failed = false;
}

void CVorbisTrack::Begin(ogg_page& _page) {
  // Initialised before the test, so the Clear below undoes partial state.
  ogg_stream_init(&m_Stream, ogg_page_serialno(&_page));
  vorbis_info_init(&m_Info);
  vorbis_comment_init(&m_Comment);
  m_HaveStream = true;
  ogg_packet packet;
  if (ogg_stream_pagein(&m_Stream, &_page) == 0 && ogg_stream_packetout(&m_Stream, &packet) == 1 &&
      vorbis_synthesis_headerin(&m_Info, &m_Comment, &packet) == 0) {
    m_Headers = 1;
    return;
  }
  // Not Vorbis: the next beginning page may be.
  Clear();
}

void CVorbisTrack::OnPage(ogg_page& _page) {
  if (!m_HaveStream) {
    if (ogg_page_bos(&_page)) Begin(_page);
    return;
  }
  // Once the track has failed, and for other streams, pages are ignored.
  if (m_Failed || ogg_page_serialno(&_page) != m_Stream.serialno) return;
  ogg_stream_pagein(&m_Stream, &_page);
  ogg_packet packet;
  // Gaps (got < 0) are passed over; the loop ends when no packet is left or the track fails.
  for (int got; !m_Failed && (got = ogg_stream_packetout(&m_Stream, &packet)) != 0;)
    if (got > 0) TakePacket(packet);
}

void CVorbisTrack::TakePacket(ogg_packet& _packet) {
  if (m_Headers < VorbisHeaderPackets) {
    if (vorbis_synthesis_headerin(&m_Info, &m_Comment, &_packet) != 0) {
      VQ_LOG("video", diag::LogWarning, "A video's Vorbis headers are damaged: it plays without sound");
      m_Failed = true;
      return;
    }
    if (++m_Headers == VorbisHeaderPackets) {
      // Synthesis starts only after all three headers have been read.
      if (vorbis_synthesis_init(&m_Dsp, &m_Info) != 0) {
        m_Failed = true;
        return;
      }
      vorbis_block_init(&m_Dsp, &m_Block);
      m_Decoding = true;
    }
    return;
  }
  // A packet that fails synthesis adds nothing, but samples already pending are still handed out.
  if (vorbis_synthesis(&m_Block, &_packet) == 0) vorbis_synthesis_blockin(&m_Dsp, &m_Block);
  float** pcm = nullptr;
  for (int frames; (frames = vorbis_synthesis_pcmout(&m_Dsp, &pcm)) > 0;) {
    if (m_Output) m_Output->InsertSamples(pcm, frames);
    // Samples are consumed even without an output, so the decoder's buffer is drained.
    vorbis_synthesis_read(&m_Dsp, frames);
  }
}

}  // namespace vq::graphics::video
