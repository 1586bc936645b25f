// Ogg Theora videos made on the spot with libtheora's own encoder: pictures given pixel by
// pixel in Y'CbCr, any frame rate and pixel format, one page per frame if asked, and an
// optional Vorbis track beside the video.
#pragma once
#include <ogg/ogg.h>
#include <theora/theoraenc.h>
#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace k47test {

// The defaults give mid-grey luma with neutral chroma, which is no colour.
struct Yuv {
  unsigned char y = 128;
  unsigned char u = 128;
  unsigned char v = 128;
};

struct TheoraClipSpec {
  int width = 32;  // the picture; the encoded frame is rounded up to 16
  int height = 32;
  int frames = 10;
  int fpsNumerator = 25;
  int fpsDenominator = 1;
  // The format decides chroma subsampling in EncodeTheora: TH_PF_420 halves both axes, TH_PF_422
  // halves only the width, and TH_PF_444 keeps full size.
  th_pixel_fmt format = TH_PF_420;
  // The picture of frame _frame at (_x, _y); chroma planes sample their block's top left.
  std::function<Yuv(int _frame, int _x, int _y)> pixel = [](int, int, int) { return Yuv{}; };
  // When true, pages are flushed after every frame instead of being packed as libogg chooses.
  bool pagePerFrame = false;
  int audioChannels = 0;  // a Vorbis track with this many channels when not 0
  // Samples per second. This also sets how many samples each video frame is due in EncodeTheora.
  long audioRate = 22050;
};

namespace theora_detail {

// An Ogg page is its header bytes followed by its body bytes, so appending pages in order builds
// the file.
inline void AppendPage(std::string& _out, const ogg_page& _page) {
  _out.append(reinterpret_cast<const char*>(_page.header), std::size_t(_page.header_len));
  _out.append(reinterpret_cast<const char*>(_page.body), std::size_t(_page.body_len));
}

// ogg_stream_flush emits pages even when they are not full, so every packet submitted so far
// reaches _out.
inline void Flush(std::string& _out, ogg_stream_state& _stream) {
  ogg_page page;
  while (ogg_stream_flush(&_stream, &page)) AppendPage(_out, page);
}

// ogg_stream_pageout emits only pages libogg considers complete, so the rest stays buffered for a
// later call.
inline void PageOut(std::string& _out, ogg_stream_state& _stream) {
  ogg_page page;
  while (ogg_stream_pageout(&_stream, &page)) AppendPage(_out, page);
}

// The Vorbis half: a quiet tone, encoded one video frame's worth at a time.
struct AudioTrack {
  vorbis_info info;
  vorbis_comment comment;
  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  // Samples per channel fed so far. It keeps the tone's phase continuous across calls and is
  // compared with the due count in EncodeTheora.
  long written = 0;

  // The three Vorbis header packets land in _storage and are copied into _headers. Stream serial 2
  // differs from the video's serial 1, as two streams in one Ogg file need.
  bool Start(int _channels, long _rate, std::vector<ogg_packet>& _headers, ogg_packet _storage[3]) {
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, _channels, _rate, 0.1f) != 0) return false;
    vorbis_comment_init(&comment);
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_init(&stream, 2);
    vorbis_analysis_headerout(&dsp, &comment, &_storage[0], &_storage[1], &_storage[2]);
    _headers.assign(_storage, _storage + 3);
    return true;
  }

  // Some more samples, or with 0 the end of the stream.
  void Encode(long _frames) {
    if (_frames > 0) {
      // libvorbis hands back one float array per channel, each _frames long.
      float** buffer = vorbis_analysis_buffer(&dsp, int(_frames));
      for (long i = 0; i < _frames; ++i)
        for (int c = 0; c < info.channels; ++c)
          buffer[c][i] = 0.2f * float(std::sin(2 * 3.14159265 * 440 * double(written + i) / double(info.rate)));
      written += _frames;
    }
    // A count of 0 tells libvorbis the input has ended, which is how Encode(0) closes the stream.
    vorbis_analysis_wrote(&dsp, int(_frames));
    // Drains every block that is ready for analysis, and every packet the bitrate manager
    // releases, into the Ogg stream.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) ogg_stream_packetin(&stream, &packet);
    }
  }

  void Clear() {
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
  }
};

}  // namespace theora_detail

// The whole file, or an empty string when the encoder refuses the settings.
inline std::string EncodeTheora(const TheoraClipSpec& _spec) {
  using namespace theora_detail;
  th_info info;
  th_info_init(&info);
  // (n + 15) & ~15 rounds up to a multiple of 16. For example, 20 becomes 32, 12 becomes 16, and
  // 16 stays 16.
  info.frame_width = unsigned((_spec.width + 15) & ~15);
  info.frame_height = unsigned((_spec.height + 15) & ~15);
  info.pic_width = unsigned(_spec.width);
  info.pic_height = unsigned(_spec.height);
  info.fps_numerator = unsigned(_spec.fpsNumerator);
  info.fps_denominator = unsigned(_spec.fpsDenominator);
  info.aspect_numerator = info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = _spec.format;
  // 63 is the top of Theora's 0 to 63 quality scale.
  info.quality = 63;
  // Sets how many low bits of a granule position count frames since the last keyframe.
  info.keyframe_granule_shift = 6;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  // The encoder refused the settings, so the function returns an empty string.
  if (!encoder) {
    th_info_clear(&info);
    return {};
  }
  std::string out;
  ogg_stream_state video;
  ogg_stream_init(&video, 1);
  th_comment comment;
  th_comment_init(&comment);
  ogg_packet packet;

  // Value-initialised, so `written` starts at 0 even when the track is never started.
  AudioTrack audio{};
  std::vector<ogg_packet> audioHeaders;
  ogg_packet audioStorage[3];
  // The && short-circuits, so Start runs only when channels were asked for. If Start fails, the
  // file is video only.
  const bool withAudio = _spec.audioChannels > 0 && audio.Start(_spec.audioChannels, _spec.audioRate, audioHeaders, audioStorage);

  // Every beginning page first, each on its own page, then the other headers.
  bool first = true;
  // th_encode_flushheader yields one header packet per call. Only the first one is flushed on its
  // own, followed by the first Vorbis header, so both beginning pages come before any other page.
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&video, &packet);
    if (first) {
      Flush(out, video);
      if (withAudio) {
        ogg_stream_packetin(&audio.stream, &audioHeaders[0]);
        Flush(out, audio.stream);
      }
    }
    first = false;
  }
  // The remaining Theora headers, and then the two other Vorbis headers, are flushed so that all
  // headers come before any frame data.
  Flush(out, video);
  if (withAudio) {
    ogg_stream_packetin(&audio.stream, &audioHeaders[1]);
    ogg_stream_packetin(&audio.stream, &audioHeaders[2]);
    Flush(out, audio.stream);
  }

  // For 420 both shifts are 1, for 422 only shiftX is 1, and for 444 both are 0.
  const int shiftX = _spec.format == TH_PF_444 ? 0 : 1;
  const int shiftY = _spec.format == TH_PF_420 ? 1 : 0;
  const int fw = int(info.frame_width), fh = int(info.frame_height);
  // The buffers are sized from the padded frame. For a 20x12 picture at 420, luma is 32x16 = 512
  // bytes and each chroma plane is 16x8 = 128 bytes.
  std::vector<unsigned char> planes[3] = {std::vector<unsigned char>(std::size_t(fw) * fh),
                                          std::vector<unsigned char>(std::size_t(fw >> shiftX) * (fh >> shiftY)),
                                          std::vector<unsigned char>(std::size_t(fw >> shiftX) * (fh >> shiftY))};
  th_ycbcr_buffer picture;
  for (int p = 0; p < 3; ++p) {
    picture[p].width = p ? fw >> shiftX : fw;
    picture[p].height = p ? fh >> shiftY : fh;
    picture[p].stride = picture[p].width;
    picture[p].data = planes[p].data();
  }
  for (int frame = 0; frame < _spec.frames; ++frame) {
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        // Coordinates are clamped to the picture, so the padding repeats its last column and row.
        // For a 20-wide picture, x from 20 to 31 all ask for x = 19.
        const Yuv c = _spec.pixel(frame, std::min(x, _spec.width - 1), std::min(y, _spec.height - 1));
        planes[0][std::size_t(y) * fw + x] = c.y;
        // Chroma is written only at the top-left pixel of each subsampling block. For 420 with fw
        // = 32, pixel (2, 4) writes index (4 >> 1) * 16 + (2 >> 1) = 33.
        if ((x & ((1 << shiftX) - 1)) == 0 && (y & ((1 << shiftY) - 1)) == 0) {
          const std::size_t at = std::size_t(y >> shiftY) * std::size_t(fw >> shiftX) + std::size_t(x >> shiftX);
          planes[1][at] = c.u;
          planes[2][at] = c.v;
        }
      }
    th_encode_ycbcr_in(encoder, picture);
    // Passing `last` tells the encoder this is the final frame, so its packets close the stream.
    const bool last = frame == _spec.frames - 1;
    while (th_encode_packetout(encoder, last, &packet) > 0) ogg_stream_packetin(&video, &packet);
    if (_spec.pagePerFrame)
      Flush(out, video);
    else
      PageOut(out, video);
    if (withAudio) {
      // The samples due by the end of this frame are (frame + 1) * den / num * rate. At 25 fps and
      // 22050 Hz, that is 882 after frame 0 and 1764 after frame 1.
      const long due = long(double(frame + 1) * _spec.fpsDenominator / _spec.fpsNumerator * double(_spec.audioRate));
      if (due > audio.written) audio.Encode(due - audio.written);
      // After the last frame's samples, a zero-length write ends the Vorbis stream.
      if (last) audio.Encode(0);
      PageOut(out, audio.stream);
    }
  }
  // Flushes whatever pageout left buffered, so the file ends with every packet written.
  Flush(out, video);
  if (withAudio) {
    Flush(out, audio.stream);
    // Runs only when Start succeeded, matching what was initialised.
    audio.Clear();
  }
  ogg_stream_clear(&video);
  th_comment_clear(&comment);
  th_encode_free(encoder);
  th_info_clear(&info);
  return out;
}

// Every pixel of every frame one colour.
inline TheoraClipSpec FlatClip(int _width, int _height, int _frames, Yuv _colour) {
  TheoraClipSpec spec;
  spec.width = _width;
  spec.height = _height;
  spec.frames = _frames;
  spec.pixel = [_colour](int, int, int) { return _colour; };
  return spec;
}

}  // namespace k47test
