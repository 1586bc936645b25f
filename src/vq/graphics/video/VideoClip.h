// One video being played by the kit: its stream is read and decoded on the kit's worker
// thread into a small queue of finished frames; the main thread takes a frame off the queue
// once the clip's clock has reached it. At the end of the stream the clip shows its last
// frame and its clock stops at the duration.
#pragma once
#include <memory>

#include "vq/graphics/video/TheoraStream.h"
#include "vq/graphics/video/VideoFrame.h"
#include "vq/graphics/video/VideoTimer.h"
#include "vq/graphics/video/VorbisTrack.h"
#include "vq/graphics/video/YuvToArgb.h"

namespace vq::graphics::video {

class CVideoManager;
class CVideoDataSource;
class CVideoAudioInterface;
class CVideoAudioInterfaceFactory;

class CVideoClip {
 public:
  static constexpr int QueueCapacity = 4;

  CVideoClip(const CVideoClip&) = delete;
  CVideoClip& operator=(const CVideoClip&) = delete;

  // The picture's size, as the frames have it.
  int GetWidth() const { return int(m_Picture.Width); }
  int GetHeight() const { return int(m_Picture.Height); }
  // Seconds, from the granule position of the stream's last page; 0 when none was found.
  double GetDuration() const { return m_Duration; }
  CVideoTimer* GetTimer() const { return m_Timer; }
  // Another clock drives the clip from now on; null gives the clip its own back.
  void SetTimer(CVideoTimer* _timer) { m_Timer = _timer ? _timer : &m_OwnTimer; }

  // The frame to show now, or null when the next one is not due yet (or not decoded). It stays
  // valid and unchanged until PopFrame or the kit's next Update.
  const CVideoFrame* GetNextFrame() const;
  // Takes the frame GetNextFrame gave off the queue, making room for the worker.
  void PopFrame();
  // The stream's end was reached and every frame has been taken: no frame comes any more.
  bool IsFinished() const;

 private:
  friend class CVideoManager;

  CVideoClip(CVideoManager& _manager, std::unique_ptr<CVideoDataSource> _source);
  ~CVideoClip();

  // Main thread, before the worker sees the clip.
  bool Open(CVideoAudioInterfaceFactory* _factory);
  // Under the manager's lock.
  bool NeedsFrame() const { return !m_Ended && m_Count < QueueCapacity; }
  int QueuedFrames() const { return m_Count; }
  int FreeSlot() const { return (m_First + m_Count) % QueueCapacity; }
  void Queue(bool _decoded);
  // False when nothing was dropped.
  bool DropOverdueFrames();
  void Pop();
  // Worker thread, without the lock: fills the slot with the next frame; false at the end.
  bool Decode(int _slot);

  CVideoManager& m_Manager;
  std::unique_ptr<CVideoDataSource> m_Source;
  CVorbisTrack m_Sound;
  CTheoraStream m_Stream;
  std::unique_ptr<CVideoAudioInterface> m_Audio;
  CVideoTimer m_OwnTimer;
  CVideoTimer* m_Timer = &m_OwnTimer;
  PictureRegion m_Picture;
  double m_Duration = 0;
  double m_SecondsPerFrame = 0;

  // The queue: m_Count frames from slot m_First on; both under the manager's lock.
  CVideoFrame m_Slots[QueueCapacity];
  int m_First = 0;
  int m_Count = 0;
  bool m_Ended = false;
};

}  // namespace vq::graphics::video
