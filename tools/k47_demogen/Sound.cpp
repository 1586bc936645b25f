/*
 * Renders a SoundItem as mono sine notes and encodes them in memory as an Ogg Vorbis file. Samples
 * lays the notes end to end, each perNote samples long, with a linear fade at both ends.
 * EncodeSound sets up a variable-bitrate Vorbis encoder and an Ogg stream, then writes the three
 * header packets and flushes them onto their own pages. It then feeds the samples in blocks of
 * kBlock, draining finished blocks into packets and pages after each write. A final write of 0
 * samples ends the stream before the last pages are flushed and the encoder state is released.
 */
#include "Sound.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace k47demogen {
namespace {

// Each note rises and falls over this many milliseconds, so that note edges do not click.
constexpr double kFadeMs = 8.0;
constexpr float kQuality = 0.3f;
constexpr long kBlock = 1024;

std::vector<float> Samples(const SoundItem& _sound) {
  // At rate 22050 and note_ms 200, perNote is 4410 and fade is 176, so each note rises from 0 over
  // 176 samples, holds at 1 and falls over its last 176.
  const long perNote = long(double(_sound.rate) * _sound.noteMs / 1000.0);
  const long fade = std::max(1L, long(double(_sound.rate) * kFadeMs / 1000.0));
  std::vector<float> samples;
  samples.reserve(std::size_t(perNote) * _sound.notes.size());
  for (const double note : _sound.notes)
    for (long i = 0; i < perNote; ++i) {
      const double envelope = std::min({1.0, double(i) / fade, double(perNote - i) / fade});
      // The phase restarts at i = 0 for each note.
      const double wave = std::sin(2.0 * M_PI * note * double(i) / double(_sound.rate));
      samples.push_back(float(_sound.volume * envelope * wave));
    }
  return samples;
}

void AppendPage(std::string& _out, const ogg_page& _page) {
  _out.append(reinterpret_cast<const char*>(_page.header), std::size_t(_page.header_len));
  _out.append(reinterpret_cast<const char*>(_page.body), std::size_t(_page.body_len));
}

}  // namespace

std::string EncodeSound(const SoundItem& _sound) {
  vorbis_info info;
  vorbis_info_init(&info);
  // If the encoder refuses the rate or quality, the info is freed and an empty string is returned,
  // which the caller treats as failure.
  if (vorbis_encode_init_vbr(&info, 1, _sound.rate, kQuality) != 0) {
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
  ogg_stream_init(&stream, 1);

  std::string out;
  ogg_packet headers[3];
  vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
  for (ogg_packet& header : headers) ogg_stream_packetin(&stream, &header);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  const std::vector<float> samples = Samples(_sound);
  std::size_t written = 0;
  for (;;) {
    const long count = long(std::min<std::size_t>(std::size_t(kBlock), samples.size() - written));
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, int(count));
      std::copy_n(samples.data() + written, count, buffer[0]);
      written += std::size_t(count);
    }
    // A count of 0 marks the end of the stream.
    vorbis_analysis_wrote(&dsp, int(count));
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&stream, &packet);
    }
    while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
    if (count == 0) break;
  }
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace k47demogen
