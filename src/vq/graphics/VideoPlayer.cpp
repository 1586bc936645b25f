/*
 * Plays video clips through one shared video manager, created on first use, and copies each
 * decoded frame into a surface that a texture wraps for drawing. Load creates the clip and a
 * surface of the visible size. Update advances the manager and then either copies an opaque frame
 * straight in or composes colour and alpha into the surface's system buffer. Unload tears both
 * down. CBassInterface feeds a clip's decoded audio, interleaved, into a streamed sound and then
 * acts as the clip's clock, reading time from the stream's position; CBassInterfaceFactory, given
 * to the manager, makes one per clip.
 */
#include "vq/graphics/VideoPlayer.h"

#include <algorithm>

#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/MemMapDataSource.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Surface.h"
#include "vq/graphics/video/VideoClip.h"
#include "vq/graphics/video/VideoFrame.h"
#include "vq/graphics/video/VideoManager.h"
#include "vq/sound/OpenAlPool.h"

namespace vq::graphics {

namespace {

constexpr u32 ColourMask = 0x00FFFFFF;
constexpr u32 RedMask = 0x00FF0000;
constexpr int RedToAlphaShift = 8;
constexpr u32 WholeTexture = 0xFFFFFFFF;
constexpr double MsPerSecond = 1000.0;

video::CVideoManager* g_VideoManager = nullptr;
CBassInterfaceFactory g_AudioFactory;

// Colour from one frame, alpha from the red channel of the other.
void ComposeAlpha(const u32* _colour, const u32* _alpha, u32* _out, std::size_t _count) {
  // The red byte moves up 8 bits into the alpha byte: colour 0xFF112233 with alpha 0x00800000
  // gives 0x80112233.
  for (std::size_t i = 0; i < _count; ++i)
    _out[i] = (_colour[i] & ColourMask) | ((_alpha[i] & RedMask) << RedToAlphaShift);
}

}  // namespace

CVideoPlayer* CVideoPlayer::m_CurrentVideo = nullptr;
float CVideoPlayer::s_VideoVolume = 0.f;

// Creates the manager on first use and gives it the audio factory before any clip exists; later
// calls return the same one.
video::CVideoManager& CVideoPlayer::Manager() {
  if (!g_VideoManager) {
    g_VideoManager = new video::CVideoManager();
    g_VideoManager->SetAudioInterfaceFactory(&g_AudioFactory);
  }
  return *g_VideoManager;
}

CVideoPlayer::CVideoPlayer(core::CGroupTimer* _parent)
    : m_Timer(core::CTimeManager::Instance()->AttachTimer(_parent)) {
  Manager();
  m_CurrentVideo = this;
}

CVideoPlayer::~CVideoPlayer() {
  m_CurrentVideo = nullptr;
  Unload();
}

void CVideoPlayer::Unload() {
  Manager().DestroyClip(m_VideoClip);
  Manager().DestroyClip(m_AlphaVideoClip);
  // Cleared so that a later Unload, such as the destructor's after a failed load, does not destroy
  // the same clips again.
  m_VideoClip = m_AlphaVideoClip = nullptr;
  if (m_Surface) {
    // Drops the system buffer and the texture's hold on the surface before releasing the reference
    // that Load took with AddRef.
    m_Surface->DropBuffer();
    m_Texture = CTexture();
    m_Surface->Release();
    m_Surface = nullptr;
    // Without this every load would leave its surface, and its video memory, in the pool.
    core::CTextureManager::Instance()->ReleaseUnusedSurfaces();
  }
  m_Stacked = false;
}

video::CVideoClip* CVideoPlayer::CreateClip(const char* _name) {
  auto* source = new CMemMapDataSource();
  // On failure the source is deleted here; after a successful Open it is passed to the manager's
  // CreateClip and not deleted here.
  if (!source->Open(_name)) {
    delete source;
    VQ_LOG("video", diag::LogWarning, "Video file \"%s\" not found", _name);
    return nullptr;
  }
  video::CVideoClip* clip = Manager().CreateClip(source, video::OutputModeArgb32);
  if (!clip) VQ_LOG("video", diag::LogError, "Cannot play the video \"%s\"", _name);
  return clip;
}

bool CVideoPlayer::Load(const char* _name, bool _stacked) {
  // Any earlier video is unloaded first, so loading again replaces it, and every failure below
  // ends in Unload, which leaves the player empty.
  Unload();
  m_VideoClip = CreateClip(_name);
  if (!m_VideoClip) return false;
  const int width = m_VideoClip->GetWidth();
  int height = m_VideoClip->GetHeight();
  if (_stacked) {
    // Half an odd height would leave the alpha half a row short of the colour half.
    if (height % 2 != 0) {
      VQ_LOG("video", diag::LogError, "The stacked video \"%s\" has an odd height %d", _name, height);
      Unload();
      return false;
    }
    // The surface gets the visible half: a 640x720 stacked video makes a 640x360 surface, and
    // Update finds the alpha half starting at row 360.
    height /= 2;
  }
  m_Surface = core::CTextureManager::Instance()->CreateSurface(u16(width), u16(height));
  if (!m_Surface) {
    VQ_LOG("video", diag::LogError, "No surface for the video \"%s\"", _name);
    Unload();
    return false;
  }
  // The surface holds zero pixels until the first decoded frame arrives.
  m_Surface->SetBits(std::vector<u32>(std::size_t(width) * height, 0).data());
  m_Texture = CTexture(m_Surface);
  m_Surface->AddRef();
  m_Stacked = _stacked;
  return true;
}

bool CVideoPlayer::LoadFromFile(const char* _name) { return Load(_name, false); }

bool CVideoPlayer::LoadFromFileAlpha(const char* _name) { return Load(_name, true); }

bool CVideoPlayer::LoadFromFile(const char* _name, const char* _alphaName) {
  if (!Load(_name, false)) return false;
  m_AlphaVideoClip = CreateClip(_alphaName);
  if (!m_AlphaVideoClip) {
    Unload();
    return false;
  }
  // Composing reads both frames pixel for pixel: a smaller alpha frame would be read past.
  if (m_AlphaVideoClip->GetWidth() != m_VideoClip->GetWidth() ||
      m_AlphaVideoClip->GetHeight() != m_VideoClip->GetHeight()) {
    VQ_LOG("video", diag::LogError, "The alpha video \"%s\" is %dx%d, the video \"%s\" %dx%d", _alphaName,
           m_AlphaVideoClip->GetWidth(), m_AlphaVideoClip->GetHeight(), _name, m_VideoClip->GetWidth(),
           m_VideoClip->GetHeight());
    Unload();
    return false;
  }
  return true;
}

// The system buffer is made on the first composed frame; IsTransparent reads it, so it answers
// false until then.
u32* CVideoPlayer::SystemBuffer() {
  if (!m_Surface->GetBuffer()) m_Surface->CreateBuffer();
  return m_Surface->GetBuffer();
}

void CVideoPlayer::Update() {
  // Runs before the checks below, so the shared manager advances even when this player holds no
  // video; a 16 ms frame delta becomes 0.016 seconds.
  Manager().Update(m_Timer->GetFrameDelta() / MsPerSecond);
  if (!m_Surface || !m_VideoClip) return;
  const video::CVideoFrame* frame = m_VideoClip->GetNextFrame();
  if (!frame) return;
  // Counted from the surface, which for a stacked video is half the clip's height.
  const std::size_t pixels = std::size_t(m_Surface->GetWidth()) * m_Surface->GetHeight();
  // A frame is composed only when both clips have one due; the colour frame is popped at the end
  // either way, the alpha frame only when it was there.
  if (m_AlphaVideoClip) {
    if (const video::CVideoFrame* alpha = m_AlphaVideoClip->GetNextFrame()) {
      if (u32* out = SystemBuffer()) {
        ComposeAlpha(frame->GetBuffer(), alpha->GetBuffer(), out, pixels);
        m_Surface->CommitBits();
      }
      m_AlphaVideoClip->PopFrame();
    }
  } else if (m_Stacked) {
    if (u32* out = SystemBuffer()) {
      // The alpha half begins right after the colour half's pixels in the same frame buffer.
      ComposeAlpha(frame->GetBuffer(), frame->GetBuffer() + pixels, out, pixels);
      m_Surface->CommitBits();
    }
  } else {
    // Opaque frames go to the surface directly; no system buffer is created for them.
    m_Surface->SetBits(frame->GetBuffer());
  }
  m_VideoClip->PopFrame();
}

void CVideoPlayer::Draw(CRenderer& _renderer, float _x, float _y) {
  Draw(_renderer, _x, _y, float(GetWidth()), float(GetHeight()));
}

void CVideoPlayer::Draw(CRenderer& _renderer, float _x, float _y, float _width, float _height) {
  if (!m_Surface || !m_VideoClip) return;
  _renderer.RenderTexture(&m_Texture, misc::Rect<float>(_x, _y, _width, _height), WholeTexture, Color());
}

int CVideoPlayer::GetWidth() const { return m_VideoClip ? m_VideoClip->GetWidth() : 0; }

int CVideoPlayer::GetHeight() const {
  if (!m_VideoClip) return 0;
  return m_Stacked ? m_VideoClip->GetHeight() / 2 : m_VideoClip->GetHeight();
}

bool CVideoPlayer::IsTransparent(int _x, int _y) const {
  // The pixel is read from the last composed frame in the system buffer.
  if (!m_VideoClip || (!m_AlphaVideoClip && !m_Stacked) || !m_Surface || !m_Surface->GetBuffer()) return false;
  const int width = m_Surface->GetWidth();
  const int height = m_Surface->GetHeight();
  VQ_ASSERT_TEXT(_x >= 0 && _x < width, "_x >= 0 && _x < m_Surface->GetWidth()");
  VQ_ASSERT_TEXT(_y >= 0 && _y < height, "_y >= 0 && _y < m_Surface->GetHeight()");
  // Out-of-range points are also answered false here, after the asserts report them.
  if (_x < 0 || _x >= width || _y < 0 || _y >= height) return false;
  return (m_Surface->GetBuffer()[std::size_t(_y) * width + _x] >> 24) == 0;
}

float CVideoPlayer::GetTime() const {
  // The clip's timer runs in seconds: 2.5 s reads as 2500 ms.
  return m_VideoClip ? float(m_VideoClip->GetTimer()->GetTime() * MsPerSecond) : 0.f;
}

float CVideoPlayer::GetDuration() const {
  return m_VideoClip ? float(m_VideoClip->GetDuration() * MsPerSecond) : 0.f;
}

void CVideoPlayer::PauseCurrent() {
  if (!m_CurrentVideo || !m_CurrentVideo->m_VideoClip) return;
  VQ_ASSERT_TEXT(m_CurrentVideo->m_VideoClip->GetTimer(), "m_CurrentVideo->m_VideoClip->getTimer()");
  m_CurrentVideo->m_VideoClip->GetTimer()->Pause();
}

void CVideoPlayer::ResumeCurrent() {
  if (!m_CurrentVideo || !m_CurrentVideo->m_VideoClip) return;
  VQ_ASSERT_TEXT(m_CurrentVideo->m_VideoClip->GetTimer(), "m_CurrentVideo->m_VideoClip->getTimer()");
  m_CurrentVideo->m_VideoClip->GetTimer()->Play();
}

void CVideoPlayer::StopDecoding() {
  // Uses the pointer rather than Manager(), so a shutdown without any video never creates a
  // manager just to stop it.
  if (g_VideoManager) g_VideoManager->StopWorker();
}

CBassInterface::CBassInterface(video::CVideoClip* _clip, int _channels, int _frequency)
    : CVideoAudioInterface(_clip, _channels, _frequency),
      CVideoTimer(_clip->GetDuration()),
      m_MaxBufferSize(u32(_frequency) * u32(_channels)),
      m_Buffer(m_MaxBufferSize) {
  m_Stream = sound::StreamSoundCreate(u32(_frequency), u32(_channels));
  m_LastVolume = CVideoPlayer::GetVideoVolume();
  if (!m_Stream) return;
  sound::StreamSoundSetVolume(m_Stream, m_LastVolume);
  sound::StreamSoundPlay(m_Stream, 1);
  // The clip takes this object as its clock only once the stream is playing.
  _clip->SetTimer(this);
}

CBassInterface::~CBassInterface() {
  if (m_Stream) sound::StreamSoundFree(m_Stream);
}

void CBassInterface::PutData(u32 _samples) {
  sound::StreamSoundPutData(m_Stream, m_Buffer.data(), u32(_samples * sizeof(float)));
}

void CBassInterface::InsertSamples(const float* const* _channels, int _frames) {
  if (!m_Stream) return;
  u32 size = 0;
  // Interleaved frame by frame; the buffer holds whole frames, so it fills at a frame's end.
  for (int frame = 0; frame < _frames; ++frame) {
    // Frames are interleaved channel by channel: two channels and three frames give L0 R0 L1 R1 L2
    // R2.
    for (int c = 0; c < m_Channels; ++c) m_Buffer[size++] = _channels[c][frame];
    // The buffer holds frequency times channels floats, a multiple of the channel count, so it
    // fills only at a frame's end and no frame is split across two writes.
    if (size == m_MaxBufferSize) {
      PutData(size);
      size = 0;
    }
  }
  if (size) PutData(size);
}

void CBassInterface::Update(double) {
  if (m_Stream) {
    const float volume = CVideoPlayer::GetVideoVolume();
    // The volume is set on the stream only when the shared video volume has changed since the last
    // call.
    if (volume != m_LastVolume) {
      sound::StreamSoundSetVolume(m_Stream, volume);
      m_LastVolume = volume;
    }
    m_Time = sound::StreamSoundGetPosition(m_Stream);
  }
  m_Time = Capped(m_Time);
}

void CBassInterface::Pause() {
  if (m_Paused) return;
  if (m_Stream) sound::StreamSoundPause(m_Stream);
  CVideoTimer::Pause();
}

void CBassInterface::Play() {
  if (!m_Paused) return;
  if (m_Stream) sound::StreamSoundPlay(m_Stream, 0);
  CVideoTimer::Play();
}

void CBassInterface::Seek(double _seconds) {
  // Only the stream moves here; the next Update reads its new position into the time.
  if (m_Stream) sound::StreamSoundSetPosition(m_Stream, float(_seconds));
}

video::CVideoAudioInterface* CBassInterfaceFactory::Create(video::CVideoClip* _clip, int _channels,
                                                           int _frequency) {
  return new CBassInterface(_clip, _channels, _frequency);
}

}  // namespace vq::graphics
