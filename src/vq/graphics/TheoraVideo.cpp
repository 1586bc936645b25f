/*
 * Plays Theora video into a texture. Load opens the colour track and an optional alpha track of
 * equal frame size, works out the duration, skips the headers, decodes up to the first frame,
 * converts it to ARGB and makes a surface of the frame's size. Update advances the clock by the
 * frame delta and marks a frame due. Draw then uploads the held frame, decodes ahead until a frame
 * is not behind the clock, and renders. MoveToTime seeks by rewinding or by decoding forward, and
 * an attached sound follows the pauses, seeks and looping. CloseVideo resets the tracks and
 * context, and Release also drops the surface.
 */
#include "vq/graphics/TheoraVideo.h"

#include <limits>

#include "vq/core/AudioManager.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/MemMapDataSource.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/video/TheoraStream.h"
#include "vq/graphics/video/YuvToArgb.h"

namespace vq::graphics {

namespace {

using video::CTheoraStream;

constexpr double MsPerSecond = 1000.0;
constexpr u32 WholeTexture = 0xFFFFFFFF;
constexpr float DeclaredValue = -2.f;
constexpr int RepeatEndless = -1;
constexpr int RepeatOnce = 1;

// Milliseconds from a damaged file can be anything: they saturate instead of wrapping.
u32 SaturatedMs(double _ms) {
  // Negative values and NaN fail the test and give 0.
  if (!(_ms > 0)) return 0;
  return _ms >= double(std::numeric_limits<u32>::max()) ? std::numeric_limits<u32>::max() : u32(_ms);
}

u32 FrameDelta() { return u32(core::CTimeManager::Instance()->GetFrameDelta()); }

}  // namespace

struct CTheoraVideo::Track {
  CMemMapDataSource File;
  CTheoraStream Stream;
};

CTheoraVideo::CTheoraVideo() = default;

CTheoraVideo::~CTheoraVideo() { Release(); }

// The track is allocated even on failure, and Load's CloseVideo discards it. Each opened file
// overwrites m_ChunkSize.
bool CTheoraVideo::OpenTrack(std::unique_ptr<Track>& _track, const char* _name) {
  _track = std::make_unique<Track>();
  if (!_track->File.Open(_name) || _track->File.Size() == 0) {
    VQ_LOG("video", diag::LogWarning, "Video file \"%s\" is missing or empty", _name);
    return false;
  }
  m_ChunkSize = CTheoraStream::ChunkSizeFor(_track->File.Size());
  return _track->Stream.Open(_track->File, m_ChunkSize, _name);
}

bool CTheoraVideo::Load(const char* _colourName, const char* _alphaName) {
  // A second load must not keep the first one's decoders and files.
  CloseVideo();
  // The alpha track is opened only when a name is given. Failure of either track closes both.
  if (!OpenTrack(m_Colour, _colourName) || (_alphaName && !OpenTrack(m_Alpha, _alphaName))) {
    CloseVideo();
    return false;
  }
  CTheoraStream& colour = m_Colour->Stream;
  const th_info& info = colour.Info();
  if (m_Alpha) {
    const th_info& alpha = m_Alpha->Stream.Info();
    if (alpha.frame_width != info.frame_width || alpha.frame_height != info.frame_height) {
      VQ_LOG("video", diag::LogError, "The alpha video \"%s\" is %ux%u, the colour video \"%s\" %ux%u", _alphaName,
             unsigned(alpha.frame_width), unsigned(alpha.frame_height), _colourName, unsigned(info.frame_width),
             unsigned(info.frame_height));
      CloseVideo();
      return false;
    }
    // The chunk size of the last file opened serves both tracks.
    colour.SetChunkSize(m_ChunkSize);
  }
  // Without a granule, Duration stays 0 from the reset and only the frame length is added. Example
  // at 25/1 fps with the last granule at 9.96 s: 9960 + 1000 / 25 * 1 = 10000 ms.
  const s64 last = colour.FindLastGranule();
  if (last >= 0) m_Ctx.Duration = SaturatedMs(colour.GranuleTime(last) * MsPerSecond);
  // The last granule is where the last frame starts: the duration runs one frame further.
  m_Ctx.Duration = SaturatedMs(double(m_Ctx.Duration) + MsPerSecond / info.fps_numerator * info.fps_denominator);
  colour.SkipHeaders();
  return StartPlaying(_colourName);
}

bool CTheoraVideo::StartPlaying(const char* _name) {
  // Skipped packets are decoded past until the first frame or the end.
  int result = CTheoraStream::DecodeSkipped;
  while (result == CTheoraStream::DecodeSkipped) result = DecodeTracks();
  if (result == CTheoraStream::DecodeEnd || !Convert()) {
    VQ_LOG("video", diag::LogError, "The video \"%s\" has no frame to show", _name);
    CloseVideo();
    return false;
  }
  // Ready makes the first Draw upload this frame.
  m_Ctx.IsAvailable = true;
  m_Ctx.Ready = true;
  const th_info& info = m_Colour->Stream.Info();
  if (!PrepareSurface(info.frame_width, info.frame_height)) {
    VQ_LOG("video", diag::LogError, "No surface for the video \"%s\"", _name);
    CloseVideo();
    return false;
  }
  return true;
}

bool CTheoraVideo::PrepareSurface(u32 _width, u32 _height) {
  // A surface of another size would be read or written past by the upload.
  if (m_Surface && (m_Surface->GetWidth() != _width || m_Surface->GetHeight() != _height)) DropSurface();
  if (m_Surface) return true;
  m_Surface = core::CTextureManager::Instance()->CreateSurface(u16(_width), u16(_height));
  if (!m_Surface) return false;
  // Whole-surface texture, which takes its own reference to the surface.
  m_Texture = CTexture(m_Surface);
  return true;
}

void CTheoraVideo::DropSurface() {
  // The texture lets go of the surface before the manager is asked to release unused surfaces.
  m_Texture = CTexture();
  m_Surface = nullptr;
  core::CTextureManager::Instance()->ReleaseUnusedSurfaces();
}

// The surface is kept, so a later load of the same frame size reuses it in PrepareSurface.
void CTheoraVideo::CloseVideo() {
  if (m_Ctx.Sound) core::CAudioManager::Instance()->Stop(m_Ctx.Sound, 0);
  m_Colour.reset();
  m_Alpha.reset();
  m_Ctx = Context{};
}

void CTheoraVideo::Release() {
  CloseVideo();
  if (m_Surface) DropSurface();
}

int CTheoraVideo::DecodeTracks() {
  const int result = m_Colour->Stream.DecodePacket();
  // The alpha result is ignored. The tracks advance one packet each, in lockstep.
  if (m_Alpha) m_Alpha->Stream.DecodePacket();
  return result;
}

bool CTheoraVideo::DecodeNextFrame() {
  const int result = DecodeTracks();
  if (result != CTheoraStream::DecodeEnd) return result == CTheoraStream::DecodeFrame;
  // End is set after the reset, so it stays true even when the video was closed.
  if (!m_Ctx.Cycle) CloseVideo();
  m_Ctx.End = true;
  return false;
}

bool CTheoraVideo::Convert() {
  th_ycbcr_buffer colour;
  th_ycbcr_buffer alpha;
  if (!m_Colour->Stream.GetPicture(colour)) return false;
  if (m_Alpha && (!m_Alpha->Stream.GetPicture(alpha) || alpha[0].width != colour[0].width ||
                  alpha[0].height != colour[0].height))
    return false;
  const u32 width = u32(colour[0].width);
  const u32 height = u32(colour[0].height);
  // The buffer is sized and filled opaque white once, at the first frame's size. The alpha plane's
  // luma becomes the opacity.
  if (m_Ctx.Pixels.empty()) m_Ctx.Pixels.assign(std::size_t(width) * height, 0xFFFFFFFFu);
  video::ConvertToArgb(colour, m_Colour->Stream.Info().pixel_fmt, video::PictureRegion{0, 0, width, height},
                       m_Ctx.Pixels.data(), width, m_Alpha ? &alpha[0] : nullptr);
  return true;
}

double CTheoraVideo::FrameTimeMs() const { return m_Colour->Stream.FrameTime() * MsPerSecond; }

void CTheoraVideo::Update() {
  // While paused or unloaded, the clock stands still.
  if (m_Ctx.PauseCount > 0 || !m_Ctx.IsAvailable) return;
  m_Ctx.Time += FrameDelta();
  if (m_Ctx.Time > FrameTimeMs() && !m_Ctx.End) m_Ctx.Ready = true;
}

void CTheoraVideo::Draw(CRenderer& _renderer, float _x, float _y, float _width, float _height) {
  if (!m_Ctx.IsAvailable) return;
  if (m_Ctx.Ready && !m_Ctx.Pixels.empty()) {
    Convert();
    m_Surface->SetBits(m_Ctx.Pixels.data());
    // The frame on screen is the one decoded here for the next draw that is due.
    while (!m_Ctx.End) {
      if (!DecodeNextFrame() && m_Ctx.End) break;
      if (FrameTimeMs() >= m_Ctx.Time) break;
    }
    m_Ctx.Ready = false;
    // A cycling video restarts at one frame delta, because any time below the current one makes
    // MoveToTime rewind.
    if (m_Ctx.Cycle && m_Ctx.End) MoveToTime(FrameDelta());
  }
  if (_width < 0) _width = m_Surface->GetWidth();
  if (_height < 0) _height = m_Surface->GetHeight();
  _renderer.RenderTexture(&m_Texture, misc::Rect<float>(_x, _y, _width, _height), WholeTexture, Color());
}

void CTheoraVideo::MoveToTime(u32 _time) {
  // Times past the duration and the current time itself are ignored. The sound position is given
  // in seconds.
  if (!m_Ctx.IsAvailable || _time > m_Ctx.Duration || _time == m_Ctx.Time) return;
  if (m_Ctx.Sound) core::CAudioManager::Instance()->SetPosition(m_Ctx.Sound, float(_time / MsPerSecond));
  const bool restart = _time < m_Ctx.Time;
  if (restart) {
    // A fresh decoder counts frames from the stream's first again.
    for (Track* track : {m_Colour.get(), m_Alpha.get()}) {
      if (!track) continue;
      track->Stream.ResetDecoder();
      track->Stream.Rewind();
      track->Stream.SkipHeaders();
    }
  }
  m_Ctx.Time = _time;
  m_Ctx.End = false;
  // After a restart the decoder holds no frame yet: at least one is decoded.
  for (bool first = restart; first || FrameTimeMs() < _time; first = false)
    if (!DecodeNextFrame() && m_Ctx.End) break;
  if (!m_Ctx.IsAvailable) return;
  m_Ctx.Ready = true;
  // For a cycling video that hit the end while seeking, End is cleared again so the next Draw
  // uploads.
  m_Ctx.End = false;
}

void CTheoraVideo::Pause() {
  VQ_ASSERT_TEXT(m_Ctx.IsAvailable, "ctx->is_available");
  if (!m_Ctx.IsAvailable) return;
  // Only the first nested pause pauses the sound.
  if (++m_Ctx.PauseCount == 1 && m_Ctx.Sound) core::CAudioManager::Instance()->Pause(m_Ctx.Sound, true);
}

void CTheoraVideo::Resume() {
  VQ_ASSERT_TEXT(m_Ctx.IsAvailable, "ctx->is_available");
  VQ_ASSERT_TEXT(m_Ctx.PauseCount > 0, "ctx->pause_count > 0");
  if (!m_Ctx.IsAvailable || m_Ctx.PauseCount <= 0) return;
  // Only the last matching resume restarts the sound, and an unmatched resume does nothing.
  if (--m_Ctx.PauseCount == 0 && m_Ctx.Sound) core::CAudioManager::Instance()->Pause(m_Ctx.Sound, false);
}

bool CTheoraVideo::AttachSound(const char* _soundId) {
  if (!m_Ctx.IsAvailable) return false;
  // The repeat count follows Cycle: endless when cycling, once otherwise. A sound id of 0 means
  // nothing plays.
  m_Ctx.Sound = core::CAudioManager::Instance()->Play(_soundId, DeclaredValue, DeclaredValue, int(DeclaredValue),
                                                      m_Ctx.Cycle ? RepeatEndless : RepeatOnce, DeclaredValue);
  return m_Ctx.Sound != 0;
}

void CTheoraVideo::CycleAfterEnd(bool _cycle) {
  m_Ctx.Cycle = _cycle;
  // Keeps an attached sound's looping in step with the video's.
  if (m_Ctx.Sound) core::CAudioManager::Instance()->SetRepeatCount(m_Ctx.Sound, _cycle ? RepeatEndless : RepeatOnce);
}

u32 CTheoraVideo::GetWidth() const {
  if (m_Surface) return m_Surface->GetWidth();
  return m_Ctx.IsAvailable ? m_Colour->Stream.Info().frame_width : 0;
}

u32 CTheoraVideo::GetHeight() const {
  if (m_Surface) return m_Surface->GetHeight();
  return m_Ctx.IsAvailable ? m_Colour->Stream.Info().frame_height : 0;
}

}  // namespace vq::graphics
