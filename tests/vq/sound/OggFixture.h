// Ogg Vorbis files made on the spot with libvorbisenc: sine tones of a known length,
// frequency and amplitude, optionally behind pages of a foreign logical stream.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>

namespace k47test {

// The defaults give a one-second 440 Hz stereo tone at 44100 Hz and half of full scale, encoded in
// VBR mode at quality 0.4.
struct ToneParams {
  int channels = 2;
  long rate = 44100;
  double seconds = 1.0;
  double frequency = 440.0;
  float amplitude = 0.5f;
  float quality = 0.4f;
  bool foreignStreamFirst = false;  // a non-Vorbis logical stream's pages come first
};

namespace detail {
// An Ogg page goes out as its header bytes followed by its body bytes.
inline void AppendPage(std::string& _out, const ogg_page& _page) {
  _out.append(reinterpret_cast<const char*>(_page.header), _page.header_len);
  _out.append(reinterpret_cast<const char*>(_page.body), _page.body_len);
}
}  // namespace detail

inline std::string MakeTone(const ToneParams& _params) {
  std::string out;
  // The foreign stream holds three 64-byte packets, each flushed onto its own page, with the first
  // marked as the beginning of the stream; its serial differs from the Vorbis stream's, so the two
  // are separate logical streams.
  if (_params.foreignStreamFirst) {
    ogg_stream_state foreign;
    ogg_stream_init(&foreign, 777);
    for (int i = 0; i < 3; ++i) {
      unsigned char payload[64];
      std::memset(payload, 'x' + i, sizeof(payload));
      ogg_packet packet{};
      packet.packet = payload;
      packet.bytes = sizeof(payload);
      packet.b_o_s = i == 0;
      packet.granulepos = i;
      packet.packetno = i;
      ogg_stream_packetin(&foreign, &packet);
      ogg_page page;
      while (ogg_stream_flush(&foreign, &page)) detail::AppendPage(out, page);
    }
    ogg_stream_clear(&foreign);
  }

  vorbis_info info;
  vorbis_info_init(&info);
  // If libvorbisenc refuses the channel count, rate and quality, the result is an empty string.
  if (vorbis_encode_init_vbr(&info, _params.channels, _params.rate, _params.quality) != 0) {
    vorbis_info_clear(&info);
    return {};
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);

  ogg_packet header, commentHeader, codeHeader;
  // The three header packets are flushed before any audio, so they sit on pages of their own.
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &codeHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) detail::AppendPage(out, page);

  // Frames are counted by truncation: 1.5 s at 22050 Hz gives 33075, the count the decoding test
  // expects.
  const long total = static_cast<long>(_params.seconds * _params.rate);
  const double step = 2.0 * M_PI * _params.frequency / _params.rate;
  long written = 0;
  bool eos = false;
  bool ended = false;
  while (!eos) {
    // At most 1024 frames go in per pass, with each channel getting the same sample; once none are
    // left, writing 0 frames tells the encoder the input has ended.
    const long frames = std::min<long>(1024, total - written);
    if (frames > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
      for (long i = 0; i < frames; ++i) {
        const float v = static_cast<float>(_params.amplitude * std::sin(step * (written + i)));
        for (int c = 0; c < _params.channels; ++c) buffer[c][i] = v;
      }
      vorbis_analysis_wrote(&dsp, static_cast<int>(frames));
      written += frames;
    } else {
      vorbis_analysis_wrote(&dsp, 0);
      ended = true;
    }
    // Blocks become packets and packets become pages; pageout yields only full pages, and
    // appending stops after the page carrying the end-of-stream flag.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (!eos && ogg_stream_pageout(&stream, &page)) {
          detail::AppendPage(out, page);
          eos = ogg_page_eos(&page) != 0;
        }
      }
    }
    if (ended) {
      // After the input has ended, whatever is left is flushed onto final pages, up to the
      // end-of-stream page.
      while (!eos && ogg_stream_flush(&stream, &page)) {
        detail::AppendPage(out, page);
        eos = ogg_page_eos(&page) != 0;
      }
      break;
    }
  }
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace k47test
