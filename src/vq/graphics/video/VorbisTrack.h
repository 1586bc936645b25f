// The sound of a video file: the first Vorbis logical stream beside the Theora one, decoded
// as its pages arrive and handed to the clip's audio interface, if it has one.
#pragma once
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include "vq/graphics/video/TheoraStream.h"

namespace vq::graphics::video {

class CVideoAudioInterface;

class CVorbisTrack : public COggStreamListener {
 public:
  CVorbisTrack() = default;
  ~CVorbisTrack() override { Clear(); }
  CVorbisTrack(const CVorbisTrack&) = delete;
  CVorbisTrack& operator=(const CVorbisTrack&) = delete;

  void OnPage(ogg_page& _page) override;
  void OnRewind() override { Clear(); }

  static constexpr int MaxChannels = 8;
  static constexpr long MaxRate = 192000;

  // Whether a Vorbis stream began; its channels and rate are known from then on.
  bool HasStream() const { return m_Headers > 0; }
  // Whether its channels and rate are within what a sound device plays.
  bool IsPlayable() const { return HasStream() && m_Info.channels <= MaxChannels && m_Info.rate <= MaxRate; }
  int GetChannels() const { return m_Info.channels; }
  int GetRate() const { return int(m_Info.rate); }
  void SetOutput(CVideoAudioInterface* _output) { m_Output = _output; }

 private:
  void Begin(ogg_page& _page);
  void TakePacket(ogg_packet& _packet);
  void Clear();

  ogg_stream_state m_Stream{};
  vorbis_info m_Info{};
  vorbis_comment m_Comment{};
  vorbis_dsp_state m_Dsp{};
  vorbis_block m_Block{};
  int m_Headers = 0;
  bool m_HaveStream = false;
  bool m_Decoding = false;
  bool m_Failed = false;
  CVideoAudioInterface* m_Output = nullptr;
};

}  // namespace vq::graphics::video
