/*
 * Sets up a clip and runs its frame queue. Open reads the headers, the length and the sound on the
 * main thread. The worker fills a free slot with Decode outside the lock and commits it with Queue
 * under the lock. The main thread reads the head with GetNextFrame and removes it with PopFrame,
 * while the manager's Update drops overdue frames. The queue is a ring of QueueCapacity slots,
 * with m_First as its head and m_Count as its length.
 */
#include "vq/graphics/video/VideoClip.h"

#include "vq/diag/Log.h"
#include "vq/graphics/video/VideoAudioInterface.h"
#include "vq/graphics/video/VideoDataSource.h"
#include "vq/graphics/video/VideoManager.h"

namespace vq::graphics::video {

CVideoClip::CVideoClip(CVideoManager& _manager, std::unique_ptr<CVideoDataSource> _source)
    : m_Manager(_manager), m_Source(std::move(_source)) {}

CVideoClip::~CVideoClip() = default;

bool CVideoClip::Open(CVideoAudioInterfaceFactory* _factory) {
  // The sound track listens for the pages of the file's other streams.
  if (!m_Stream.Open(*m_Source, CTheoraStream::ChunkSizeFor(m_Source->Size()), m_Source->Repr(), &m_Sound))
    return false;
  const th_info& info = m_Stream.Info();
  m_Picture = PictureRegion{info.pic_x, info.pic_y, info.pic_width, info.pic_height};
  // Example: 30000/1001 fps gives about 0.0334 s per frame.
  m_SecondsPerFrame = double(info.fps_denominator) / info.fps_numerator;
  const s64 last = m_Stream.FindLastGranule();
  // An unknown length gives 0, which leaves the clip's own clock uncapped.
  m_Duration = last >= 0 ? m_Stream.GranuleTime(last) : 0;
  m_OwnTimer = CVideoTimer(m_Duration);
  // Reading the headers again also meets the sound track's first page.
  m_Stream.SkipHeaders();
  if (m_Sound.HasStream() && !m_Sound.IsPlayable())
    VQ_LOG("video", diag::LogWarning, "A video's sound has %d channels at %d Hz: it plays without sound",
           m_Sound.GetChannels(), m_Sound.GetRate());
  // Without a factory, or with an unplayable track, no output is set and decoded samples go
  // nowhere.
  if (m_Sound.IsPlayable() && _factory) {
    m_Audio.reset(_factory->Create(this, m_Sound.GetChannels(), m_Sound.GetRate()));
    m_Sound.SetOutput(m_Audio.get());
  }
  return true;
}

bool CVideoClip::Decode(int _slot) {
  for (;;) {
    const CTheoraStream::DecodeResult result = m_Stream.DecodePacket();
    if (result == CTheoraStream::DecodeEnd) return false;
    th_ycbcr_buffer picture;
    // Refused packets, and packets before the first picture, are passed over.
    if (result == CTheoraStream::DecodeSkipped || !m_Stream.GetPicture(picture)) continue;
    CVideoFrame& frame = m_Slots[_slot];
    frame.m_Width = GetWidth();
    frame.m_Height = GetHeight();
    // Resizing to an unchanged size reuses the slot's buffer.
    frame.m_Pixels.resize(std::size_t(m_Picture.Width) * m_Picture.Height);
    frame.m_Number = m_Stream.GranuleFrame(m_Stream.GetGranule());
    // Example: frame 90 at 1001/30000 s per frame is shown from 3.003 s.
    frame.m_Time = double(frame.m_Number) * m_SecondsPerFrame;
    ConvertToArgb(picture, m_Stream.Info().pixel_fmt, m_Picture, frame.m_Pixels.data(), m_Picture.Width);
    return true;
  }
}

void CVideoClip::Queue(bool _decoded) {
  // Runs after each Decode. Success extends the queue over the slot FreeSlot gave, while failure
  // marks the end so NeedsFrame turns false.
  if (_decoded)
    ++m_Count;
  else
    m_Ended = true;
}

void CVideoClip::Pop() {
  m_First = (m_First + 1) % QueueCapacity;
  --m_Count;
}

bool CVideoClip::DropOverdueFrames() {
  const double now = m_Timer->GetTime();
  const int queued = m_Count;
  while (m_Count >= 2 && m_Slots[(m_First + 1) % QueueCapacity].m_Time <= now) Pop();
  return m_Count != queued;
}

const CVideoFrame* CVideoClip::GetNextFrame() const {
  std::lock_guard<std::mutex> lock(m_Manager.m_Lock);
  if (m_Count == 0 || m_Slots[m_First].m_Time > m_Timer->GetTime()) return nullptr;
  return &m_Slots[m_First];
}

bool CVideoClip::IsFinished() const {
  std::lock_guard<std::mutex> lock(m_Manager.m_Lock);
  return m_Ended && m_Count == 0;
}

void CVideoClip::PopFrame() {
  {
    std::lock_guard<std::mutex> lock(m_Manager.m_Lock);
    if (m_Count == 0) return;
    Pop();
  }
  // The worker is woken after the lock is released, since the freed slot may let it decode again.
  m_Manager.WakeWorker();
}

}  // namespace vq::graphics::video
