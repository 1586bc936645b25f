// The video kit: clips made from data sources, decoded ahead by one worker thread into
// 32-bit frames that the main thread takes when each clip's clock reaches them. The worker
// touches only its clips' streams and free frame slots: never the graphics device nor the
// texture manager.
#pragma once
#include <condition_variable>
#include <mutex>
#include <vector>

#include "vq/misc/sys/Thread.h"

namespace vq::graphics::video {

class CVideoClip;
class CVideoDataSource;
class CVideoAudioInterfaceFactory;

enum OutputMode {
  OutputModeArgb32,  // 0xAARRGGBB words, alpha 0xFF
};

class CVideoManager {
 public:
  static constexpr const char* WorkerThreadName = "video decoder";

  // Starts the one decoding worker.
  CVideoManager();
  // Stops the worker and destroys the clips left.
  ~CVideoManager();
  CVideoManager(const CVideoManager&) = delete;
  CVideoManager& operator=(const CVideoManager&) = delete;

  // Asked for the sound of every clip made from now on that has a Vorbis track; not owned.
  void SetAudioInterfaceFactory(CVideoAudioInterfaceFactory* _factory) { m_Factory = _factory; }
  // Reads the stream's headers and length on the calling thread. Takes the source in every
  // case; null, with a log line, when it holds no video the kit can play.
  CVideoClip* CreateClip(CVideoDataSource* _source, OutputMode _mode);
  // Waits until the worker has let go of the clip, then destroys it.
  void DestroyClip(CVideoClip* _clip);
  // Advances every clip's clock by _seconds and drops the frames that are already past.
  void Update(double _seconds);
  // Stops and joins the worker (application shutdown). Clips keep their clocks and the
  // frames already queued but decode no more, until a new clip starts the worker again.
  void StopWorker();

 private:
  friend class CVideoClip;

  static void WorkerThread(void* _manager);
  void StartWorker();
  void Work();
  CVideoClip* PickClip() const;
  void WakeWorker();

  CVideoAudioInterfaceFactory* m_Factory = nullptr;
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  // Written by the main thread under the lock.
  std::vector<CVideoClip*> m_Clips;
  // The clip the worker decodes right now, outside the lock.
  CVideoClip* m_Busy = nullptr;
  bool m_Stop = false;
  misc::sys::CThreadHandle m_Worker;
};

}  // namespace vq::graphics::video
