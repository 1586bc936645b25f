/*
 * Runs the kit's single worker thread. Work loops under m_Lock, picks a clip, decodes one frame
 * into that clip's free slot with the lock released, queues the frame and notifies m_Changed. The
 * main thread adds and removes clips, advances clocks and pops frames under the same lock, then
 * wakes the worker. m_Busy names the clip being decoded, so DestroyClip can wait for it.
 */
#include "vq/graphics/video/VideoManager.h"

#include <algorithm>
#include <memory>

#include "vq/graphics/video/VideoClip.h"
#include "vq/graphics/video/VideoDataSource.h"

namespace vq::graphics::video {

CVideoManager::CVideoManager() { StartWorker(); }

CVideoManager::~CVideoManager() {
  // Joins the worker before deleting, so no clip is freed in the middle of a decode.
  StopWorker();
  for (CVideoClip* clip : m_Clips) delete clip;
}

void CVideoManager::WorkerThread(void* _manager) { static_cast<CVideoManager*>(_manager)->Work(); }

void CVideoManager::StartWorker() {
  m_Worker = misc::sys::StartThread(&CVideoManager::WorkerThread, this);
  // Named, so that debuggers, profilers and the tests can tell it apart.
  m_Worker.SetName(WorkerThreadName);
}

// The clip with the fewest frames queued among those that need one.
CVideoClip* CVideoManager::PickClip() const {
  CVideoClip* best = nullptr;
  for (CVideoClip* clip : m_Clips)
    if (clip->NeedsFrame() && (!best || clip->QueuedFrames() < best->QueuedFrames())) best = clip;
  return best;
}

void CVideoManager::Work() {
  std::unique_lock<std::mutex> lock(m_Lock);
  while (!m_Stop) {
    CVideoClip* clip = PickClip();
    if (!clip) {
      // Sleeps until something changes; m_Stop is checked again on waking.
      m_Changed.wait(lock);
      continue;
    }
    m_Busy = clip;
    // The slot is chosen under the lock. The main thread only reads and pops the head, so it
    // leaves this slot alone while it is filled.
    const int slot = clip->FreeSlot();
    lock.unlock();
    const bool decoded = clip->Decode(slot);
    lock.lock();
    clip->Queue(decoded);
    m_Busy = nullptr;
    // notify_all also wakes a DestroyClip waiting on m_Busy.
    m_Changed.notify_all();
  }
}

// Callers change what the worker looks at under the lock first, so no wake-up is lost.
void CVideoManager::WakeWorker() { m_Changed.notify_all(); }

CVideoClip* CVideoManager::CreateClip(CVideoDataSource* _source, OutputMode) {
  auto* clip = new CVideoClip(*this, std::unique_ptr<CVideoDataSource>(_source));
  // Opened before it joins m_Clips, so the worker never sees a half-opened clip.
  if (!clip->Open(m_Factory)) {
    delete clip;
    return nullptr;
  }
  bool restart = false;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Clips.push_back(clip);
    // A worker stopped earlier is started again by the new clip.
    restart = m_Stop;
    m_Stop = false;
  }
  if (restart) StartWorker();
  WakeWorker();
  return clip;
}

void CVideoManager::DestroyClip(CVideoClip* _clip) {
  if (!_clip) return;
  {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Clips.erase(std::remove(m_Clips.begin(), m_Clips.end(), _clip), m_Clips.end());
    // The clip is removed first, so the worker cannot pick it again; the wait lasts only while it
    // is being decoded.
    m_Changed.wait(lock, [&] { return m_Busy != _clip; });
  }
  delete _clip;
}

void CVideoManager::Update(double _seconds) {
  bool dropped = false;
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (CVideoClip* clip : m_Clips) {
      clip->GetTimer()->Update(_seconds);
      // DropOverdueFrames comes first in the ||, so it still runs for every clip once one has
      // dropped.
      dropped = clip->DropOverdueFrames() || dropped;
    }
  }
  // Dropped frames leave room for the worker.
  if (dropped) WakeWorker();
}

void CVideoManager::StopWorker() {
  {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Stop = true;
  }
  WakeWorker();
  // Joined outside the lock, since the worker needs the lock to see m_Stop.
  m_Worker.Join();
}

}  // namespace vq::graphics::video
