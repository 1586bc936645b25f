/*
 * Owns the process-wide OpenAL device and context, and a pool of sources that each stream Ogg
 * Vorbis through a small ring of queued buffers. The main thread opens, plays, pauses and seeks
 * sources. A background thread calls each source's Update to swap played buffers for freshly
 * decoded ones, and both threads take the source's lock. OpenAL errors become message boxes or log
 * lines, depending on the thread and on whether a source lock is held, so that no box is shown
 * from the update thread or under a lock. ShutdownOpenAL destroys the pool before the context its
 * sources need.
 */
#include "vq/sound/OpenAlPool.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>
#include <string>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/misc/Format.h"
#include "vq/misc/sys/Clock.h"

namespace vq::sound {

namespace {

constexpr const char* kSourceFile = "vq/sound/OpenAlPool.cpp";
constexpr u32 kUpdateThreadLogPeriodMs = 1000;

ALCdevice* g_Device = nullptr;
ALCcontext* g_Context = nullptr;
// Set only when the loopback functions are found; RenderLoopback does nothing while it is null.
LPALCRENDERSAMPLESSOFT g_RenderSamples = nullptr;

// A modal box from the update thread, or one shown while a source's lock is held, would
// stall the other thread on that lock until someone closes the box. Errors met under a
// lock wait here until the lock is given back; the update thread only ever logs them.
thread_local bool t_OnUpdateThread = false;
// CLock raises this once per nested lock, so a re-entrant call such as Play inside Seek counts 2,
// and parked errors wait for the outermost release.
thread_local int t_SourceLockDepth = 0;
thread_local std::string t_PendingError;
thread_local const char* t_PendingCaption = nullptr;
// The update thread's log pacing, set afresh for each pool before its thread starts.
u32 g_LastUpdateThreadLog = 0;
u32 g_UpdateThreadLogsSkipped = 0;

// Outside the update thread this shows a modal box at once; on it, errors are paced and a zero
// timestamp means nothing was logged yet. Example: after a log at tick 5000, an error at 5400 is
// only counted, and one at 6100 is logged with "1 more not logged".
void ReportAlError(const char* _caption, const std::string& _text) {
  if (!t_OnUpdateThread) {
    diag::message::ShowA(_caption, _text.c_str());
    return;
  }
  // Only the update thread reaches this branch, so the pacing needs no guard.
  const u32 now = misc::sys::GetTickCount();
  if (g_LastUpdateThreadLog != 0 && now - g_LastUpdateThreadLog < kUpdateThreadLogPeriodMs) {
    ++g_UpdateThreadLogsSkipped;
    return;
  }
  VQ_LOG("sound", 3, "%s on the update thread (%u more not logged): %s", _caption,
         g_UpdateThreadLogsSkipped, _text.c_str());
  // A tick count of exactly 0 is stored as 1 so it is not mistaken for the never-logged state.
  g_LastUpdateThreadLog = now ? now : 1;
  g_UpdateThreadLogsSkipped = 0;
}

// Adds file and line to the text; while this thread holds any source lock the text is parked for
// CLock to report later instead of being shown now.
void RaiseAlError(const char* _caption, const char* _error, int _line) {
  std::string text =
      misc::Format("%s\nFile %s, line %i.", _error ? _error : "unknown error", kSourceFile, _line);
  if (t_SourceLockDepth > 0) {
    if (!t_PendingCaption) {  // the first error of an operation is the one worth reading
      t_PendingCaption = _caption;
      t_PendingError = std::move(text);
    }
    return;
  }
  ReportAlError(_caption, text);
}

// Empties the slot before reporting, so the next locked operation can park its own first error.
void FlushPendingAlError() {
  if (!t_PendingCaption) return;
  const char* caption = t_PendingCaption;
  std::string text = std::move(t_PendingError);
  t_PendingCaption = nullptr;
  t_PendingError.clear();
  ReportAlError(caption, text);
}

// alGetError also resets the error state, so each check sees only errors raised since the previous
// call; false lets callers such as SetGain pass the failure on.
bool CheckAlError(int _line) {
  const ALenum error = alGetError();
  if (error == AL_NO_ERROR) return true;
  RaiseAlError("OpenAL error", alGetString(error), _line);
  return false;
}

bool CheckAlcError(ALCdevice* _device, int _line) {
  const ALCenum error = alcGetError(_device);
  if (error == ALC_NO_ERROR) return true;
  RaiseAlError("OpenAL ALC error", alcGetString(_device, error), _line);
  return false;
}

#define VQ_AL_CHECK() CheckAlError(__LINE__)

// OpenAL's own exit-time cleanup must find the update thread joined and the device closed,
// also when the process ends without returning from main (exit from a script or from
// Xlib's fatal-error handler). Handlers run before library destructors.
void RegisterExitTeardown() {
  // The function-local static registers the handler once per process, even across a shutdown and a
  // new init; after an explicit shutdown the handler finds null handles and skips them.
  static const bool s_Registered = std::atexit(&ShutdownOpenAL) == 0;
  (void)s_Registered;
}

// Shared tail of both init paths. A failed context closes the device and clears both globals, so
// IsOpenALInitialised stays false and the pool created afterwards gets inert sources.
bool FinishInit(ALCdevice* _device, const ALCint* _attributes) {
  g_Device = _device;
  g_Context = alcCreateContext(_device, _attributes);
  if (!CheckAlcError(_device, __LINE__) || !g_Context) {
    if (g_Context) alcDestroyContext(g_Context);
    g_Context = nullptr;
    alcCloseDevice(_device);
    g_Device = nullptr;
    return false;
  }
  alcMakeContextCurrent(g_Context);
  // Listener at the origin: the first three values are the "at" vector (facing -Z), the last three
  // the "up" vector (+Y).
  const ALfloat orientation[6] = {0.f, 0.f, -1.f, 0.f, 1.f, 0.f};
  alListener3f(AL_POSITION, 0.f, 0.f, 0.f);
  alListener3f(AL_VELOCITY, 0.f, 0.f, 0.f);
  alListenerfv(AL_ORIENTATION, orientation);
  VQ_AL_CHECK();
  RegisterExitTeardown();
  return true;
}

}  // namespace

class CAlSource::CLock {
 public:
  explicit CLock(misc::sys::CCriticalSection& _lock) : m_Lock(_lock) {
    m_Lock.Enter();
    ++t_SourceLockDepth;
  }
  ~CLock() {
    --t_SourceLockDepth;
    m_Lock.Leave();
    // The parked error is reported only after the lock is released, and only at the outermost
    // level, so the other thread is not held on this source while a box is open.
    if (t_SourceLockDepth == 0) FlushPendingAlError();
  }
  CLock(const CLock&) = delete;
  CLock& operator=(const CLock&) = delete;

 private:
  misc::sys::CCriticalSection& m_Lock;
};

// The pool is created even without a device; its constructor reads g_Context, so it must come
// after FinishInit.
bool InitOpenAL() {
  VQ_ASSERT(!g_Device);
  bool ok = false;
  if (ALCdevice* device = alcOpenDevice(nullptr)) {
    ok = FinishInit(device, nullptr);
  } else {
    diag::message::ShowA("Warning", "Cannot initialize audio subsystem.");
  }
  CAlSourcePool::CreateInstance();
  return ok;
}

bool InitOpenALLoopback(u32 _frequency) {
  VQ_ASSERT(!g_Device);
  bool ok = false;
  auto open = alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")
                  ? reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"))
                  : nullptr;
  g_RenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
      alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  // Both functions are required; without either the device is never opened.
  if (open && g_RenderSamples) {
    if (ALCdevice* device = open(nullptr)) {
      // Zero-terminated attribute list fixing stereo 16-bit output at the requested rate, the
      // layout RenderLoopback writes.
      const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                                   ALC_FORMAT_TYPE_SOFT,     ALC_SHORT_SOFT,
                                   ALC_FREQUENCY,            static_cast<ALCint>(_frequency),
                                   0};
      ok = FinishInit(device, attributes);
    }
  }
  if (!ok) VQ_LOG("sound", 3, "Cannot open an OpenAL loopback device");
  CAlSourcePool::CreateInstance();
  return ok;
}

// _out must hold _frames * 2 samples; without a loopback device it is left untouched.
void RenderLoopback(s16* _out, u32 _frames) {
  if (g_Device && g_Context && g_RenderSamples)
    g_RenderSamples(g_Device, _out, static_cast<ALCsizei>(_frames));
}

bool IsOpenALInitialised() { return g_Context != nullptr; }

// The pool goes first because each source's destructor deletes its AL objects, which needs the
// context still current. Nulled handles let a second call, such as the exit handler, skip them.
void ShutdownOpenAL() {
  if (CAlSourcePool::HasInstance()) CAlSourcePool::DestroyInstance();
  alcMakeContextCurrent(nullptr);
  if (g_Context) alcDestroyContext(g_Context);
  if (g_Device) alcCloseDevice(g_Device);
  g_Context = nullptr;
  g_Device = nullptr;
  g_RenderSamples = nullptr;
}

// Without a device the source gets no stream, and every method that checks m_Stream does nothing.
CAlSource::CAlSource(bool _withDevice) {
  if (!_withDevice) return;
  m_Stream = std::make_unique<COggVorbisStream>(BufferSize);
  alGenSources(1, &m_Source);
  VQ_AL_CHECK();
  alGenBuffers(BuffersCount, m_Buffers);
  VQ_AL_CHECK();
}

CAlSource::~CAlSource() {
  if (!m_Stream) return;
  Close();
  alDeleteSources(1, &m_Source);
  VQ_AL_CHECK();
  alDeleteBuffers(BuffersCount, m_Buffers);
  VQ_AL_CHECK();
}

// Reopening closes the previous file first, which stops playback and empties the queue.
bool CAlSource::Open(const char* _file) {
  CLock lock(m_Lock);
  if (!m_Stream) return false;
  if (IsOpen()) Close();
  const bool ok = m_Stream->Open(_file);
  m_PlayedTime = 0.0;
  return ok;
}

bool CAlSource::IsOpenLocked() const {
  CLock lock(m_Lock);
  return IsOpen();
}

void CAlSource::Close() {
  CLock lock(m_Lock);
  if (!IsOpen()) return;
  Stop();
  m_Stream->Close();
  m_PlayedTime = 0.0;
}

// Returns up to BufferSize bytes, 0 meaning nothing more to queue. A looping source whose stream
// is exhausted rewinds and reads again, so the loop continues without an empty buffer.
u32 CAlSource::ReadPcm(u8* _buffer) {
  if (!IsOpen()) return 0;
  if (!m_Looping && m_Stream->IsReadAllPcmData()) return 0;
  u32 bytes = m_Stream->Read(_buffer, BufferSize);
  VQ_ASSERT_TEXT(bytes || m_Stream->IsReadAllPcmData(),
                 "data_size || m_Stream->IsReadAllPcmData()");
  if (bytes == 0 && m_Looping) {
    if (!m_Stream->Rewind()) return 0;
    bytes = m_Stream->Read(_buffer, BufferSize);
  }
  return bytes;
}

// alBufferData copies the data, so the caller's buffer can be reused for the next read.
void CAlSource::QueueBuffer(unsigned _buffer, const u8* _pcm, u32 _bytes) {
  const ALenum format = m_Stream->IsStereo() ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(_buffer, format, _pcm, static_cast<ALsizei>(_bytes),
               static_cast<ALsizei>(m_Stream->GetRate()));
  VQ_AL_CHECK();
  alSourceQueueBuffers(m_Source, 1, &_buffer);
  VQ_AL_CHECK();
}

// Primes the queue from m_Buffers in order, so the ring's head is index 0. A stream shorter than
// four buffers queues fewer and still plays; an empty one leaves the source stopped.
void CAlSource::Play() {
  CLock lock(m_Lock);
  if (m_State != StateStopped || !IsOpen()) return;
  VQ_ASSERT(m_FirstBuffer == -1);
  u8 pcm[BufferSize];
  for (int i = 0; i < BuffersCount; ++i) {
    const u32 bytes = ReadPcm(pcm);
    if (bytes == 0) {
      if (i == 0) return;  // nothing queued: the ring stays empty (-1)
      break;
    }
    QueueBuffer(m_Buffers[i], pcm, bytes);
  }
  m_FirstBuffer = 0;
  alSourcePlay(m_Source);
  VQ_AL_CHECK();
  m_State = StatePlaying;
}

void CAlSource::Pause() {
  CLock lock(m_Lock);
  if (m_State != StatePlaying) return;
  alSourcePause(m_Source);
  VQ_AL_CHECK();
  m_State = StatePaused;
}

void CAlSource::Resume() {
  CLock lock(m_Lock);
  if (m_State != StatePaused) return;
  alSourcePlay(m_Source);
  VQ_AL_CHECK();
  m_State = StatePlaying;
}

// Stopping an OpenAL source marks every queued buffer processed, so unqueuing the processed ones
// empties the queue. The stream position is left as it is; Seek moves it afterwards.
void CAlSource::Stop() {
  CLock lock(m_Lock);
  m_State = StateStopped;
  if (!m_Stream) return;
  alSourceStop(m_Source);
  VQ_AL_CHECK();
  ALint processed = 0;
  alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
  VQ_AL_CHECK();
  VQ_ASSERT_TEXT(!processed || m_FirstBuffer != -1, "!processed || m_FirstBuffer != -1");
  if (processed > 0) {
    // Taken into a scratch array: the ring keeps its own names whatever OpenAL returns.
    ALuint unqueued[BuffersCount];
    // Capped at the scratch array's length so the unqueue never writes past it.
    alSourceUnqueueBuffers(m_Source, std::min<ALint>(processed, BuffersCount), unqueued);
    VQ_AL_CHECK();
  }
  ALint queued = 0;
  alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
  VQ_AL_CHECK();
  VQ_ASSERT_TEXT(queued == 0, "queued == 0");
  m_FirstBuffer = -1;
  m_PlayedTime = 0.0;
}

// A non-looping sound counts as ended only when OpenAL has stopped and the stream has nothing
// left, so a source that merely ran dry between refills is not reported as finished.
void CAlSource::UpdateState() {
  if (m_Looping || !m_Stream) return;
  CLock lock(m_Lock);
  ALint state = AL_STOPPED;
  alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
  VQ_AL_CHECK();
  if (state == AL_STOPPED && m_Stream->IsReadAllPcmData()) m_State = StateStopped;
}

bool CAlSource::SetGain(float _gain) {
  if (!m_Stream) return false;
  alSourcef(m_Source, AL_GAIN, _gain);
  return VQ_AL_CHECK();
}

// m_PlayedTime is the length of buffers already unqueued and AL_SEC_OFFSET the position within the
// queued ones, so the sum is time since the last Open, Stop or Seek target; a failed query counts
// as offset 0.
double CAlSource::GetPosition() {
  CLock lock(m_Lock);
  if (!m_Stream) return 0.0;
  ALfloat offset = 0.f;
  alGetSourcef(m_Source, AL_SEC_OFFSET, &offset);
  if (alGetError() != AL_NO_ERROR) offset = 0.f;
  return offset + m_PlayedTime;
}

// Stop empties the queue so Play can prime it from the new position; a failed seek restarts from
// the beginning.
void CAlSource::Seek(double _seconds) {
  CLock lock(m_Lock);
  if (!m_Stream) return;
  Stop();
  if (m_Stream->SeekToTime(_seconds)) {
    m_PlayedTime = _seconds;
  } else {
    m_PlayedTime = 0.0;
    m_Stream->Rewind();
  }
  Play();
}

double CAlSource::GetLength() const {
  // The update thread may be rewinding the stream; its lock keeps the reads consistent.
  CLock lock(m_Lock);
  return m_Stream ? m_Stream->GetLength() : 0.0;
}

// The first query runs without the lock so idle sources cost one AL call; under the lock the
// counts are read again, because Stop on the main thread may have emptied the queue meanwhile.
void CAlSource::Update() {
  if (!m_Stream) return;
  ALint processed = 0;
  alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
  VQ_AL_CHECK();
  if (processed <= 0) return;

  CLock lock(m_Lock);
  if (!IsOpen() || m_FirstBuffer == -1) return;
  ALint queued = 0;
  alGetSourcei(m_Source, AL_BUFFERS_PROCESSED, &processed);
  alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
  VQ_AL_CHECK();
  if (processed <= 0 || queued <= 0) return;

  const int channels = m_Stream->GetChannels();
  // For 44100 Hz stereo this is 176400, so a full 8192-byte buffer adds about 0.046 s.
  const double bytesPerSecond = 2.0 * channels * m_Stream->GetRate();
  u8 pcm[BufferSize];
  int refilled = 0;
  // OpenAL unqueues in queue order, so the ring's head buffer is the one removed and its refill
  // goes to the tail. Example: head 2 with two processed refills buffers 2 and 3 and leaves head
  // 0.
  for (ALint i = 0; i < processed; ++i) {
    const ALuint buffer = m_Buffers[m_FirstBuffer];
    ALint size = 0;
    alGetBufferi(buffer, AL_SIZE, &size);
    VQ_ASSERT_TEXT(!m_Stream->IsStereo() || size % 2 == 0,
                   "!m_Stream->IsStereo() || (buf_size % 2 == 0)");
    if (bytesPerSecond > 0) m_PlayedTime += size / bytesPerSecond;
    ALuint unqueued = 0;
    alSourceUnqueueBuffers(m_Source, 1, &unqueued);
    VQ_AL_CHECK();
    const u32 bytes = ReadPcm(pcm);
    // The ring moves on before any early return, so it always names the next queued buffer.
    m_FirstBuffer = (m_FirstBuffer + 1) % BuffersCount;
    if (bytes > 0) {
      QueueBuffer(buffer, pcm, bytes);
      ++refilled;
    } else if (m_Looping) {
      m_State = StateStopped;
      return;
    }
  }
  // A paused source is refilled but not restarted.
  if (refilled > 0 && m_State == StatePlaying) {
    ALint state = AL_PLAYING;
    alGetSourcei(m_Source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) alSourcePlay(m_Source);  // it ran dry before the refill
    VQ_AL_CHECK();
  }
  alGetSourcei(m_Source, AL_BUFFERS_QUEUED, &queued);
  VQ_AL_CHECK();
  VQ_ASSERT_TEXT(m_Stream->IsReadAllPcmData() || queued == BuffersCount,
                 "m_Stream->IsReadAllPcmData() || queued == BuffersCount");
}

CAlSourcePool* CAlSourcePool::m_Instance = nullptr;

void CAlSourcePool::CreateInstance() {
  VQ_ASSERT(!m_Instance);
  if (!m_Instance) m_Instance = new CAlSourcePool();
}

void CAlSourcePool::DestroyInstance() {
  VQ_ASSERT(m_Instance);
  delete m_Instance;
  m_Instance = nullptr;
}

CAlSourcePool& CAlSourcePool::Instance() {
  VQ_ASSERT(m_Instance);
  return *m_Instance;
}

// Pacing is reset before the thread starts, since only that thread touches it afterwards.
CAlSourcePool::CAlSourcePool() : m_WithDevice(g_Context != nullptr) {
  for (auto& source : m_Sources) source = std::make_unique<CAlSource>(m_WithDevice);
  m_StopFlag = false;
  g_LastUpdateThreadLog = 0;
  g_UpdateThreadLogsSkipped = 0;
  if (m_WithDevice) m_Thread = misc::sys::StartThread(&CAlSourcePool::UpdateThread, this);
}

CAlSourcePool::~CAlSourcePool() {
  // The thread leaves its current pass (and its sleep) and ends before any source goes away.
  m_StopFlag = true;
  m_Wake.Set();
  m_Thread.Join();
  // Stopping unqueues all buffers before the sources delete their AL objects.
  for (auto& source : m_Sources)
    if (source->IsOpen()) source->Stop();
  for (auto& source : m_Sources) source.reset();
}

void CAlSourcePool::UpdateThread(void* _pool) {
  // Makes errors reported from this thread go to the log, not to a box.
  t_OnUpdateThread = true;
  auto* pool = static_cast<CAlSourcePool*>(_pool);
  while (!pool->m_StopFlag) {
    // With nothing to stream the thread sleeps until a source opens, instead of waking every
    // period of an idle game for nothing.
    if (!pool->AnySourceOpen()) {
      pool->m_Wake.Wait();
      continue;
    }
    pool->UpdateAll();
    misc::sys::Sleep(UpdatePeriodMs);
  }
}

// Uses the locked check because the main thread may be opening or closing a source.
bool CAlSourcePool::AnySourceOpen() const {
  for (const auto& source : m_Sources)
    if (source->IsOpenLocked()) return true;
  return false;
}

// Takes the first source that is not open. Null comes back without a device, when all sources are
// busy (after an error box), or when the file fails to open; a success wakes an idle update
// thread.
CAlSource* CAlSourcePool::OpenSource(const char* _file) {
  if (!m_WithDevice) return nullptr;
  CAlSource* source = nullptr;
  for (auto& candidate : m_Sources) {
    if (!candidate->IsOpen()) {
      source = candidate.get();
      break;
    }
  }
  if (!source) {
    diag::message::ShowFormatA(
        "Error", "Total number of concurrently playing sounds exceeded allowed maximum (%i).",
        SourcesCount);
    return nullptr;
  }
  const bool success = source->Open(_file);
  if (success) m_Wake.Set();
  VQ_ASSERT(success || !source->IsOpen());
  VQ_ASSERT(!success || source->IsOpen());
  return success ? source : nullptr;
}

void CAlSourcePool::CloseSource(CAlSource* _source) {
  VQ_ASSERT(_source);
  if (!_source) return;
  VQ_ASSERT(_source->IsOpen());
  bool found = false;
  // Only a source that belongs to this pool is closed.
  for (auto& candidate : m_Sources) found = found || candidate.get() == _source;
  VQ_ASSERT(found);
  if (found) _source->Close();
}

// Counts open sources whatever their play state, so paused or finished but unreleased ones count
// too.
u32 CAlSourcePool::GetRunningSourcesCount() const {
  u32 count = 0;
  for (const auto& source : m_Sources) count += source->IsOpen() ? 1 : 0;
  return count;
}

void CAlSourcePool::UpdateAll() {
  for (auto& source : m_Sources) source->Update();
}

#define VQ_NOT_SUPPORTED() VQ_ASSERT_TEXT(false, "0 && \"Not supported!\"")

u32 StreamSoundCreate(u32, u32) {
  VQ_NOT_SUPPORTED();
  return 0;
}
void StreamSoundPutData(u32, const float*, u32) { VQ_NOT_SUPPORTED(); }
void StreamSoundPlay(u32, int) { VQ_NOT_SUPPORTED(); }
void StreamSoundPause(u32) { VQ_NOT_SUPPORTED(); }
void StreamSoundSetVolume(u32, float) { VQ_NOT_SUPPORTED(); }
void StreamSoundFree(u32) { VQ_NOT_SUPPORTED(); }
void StreamSoundSetPosition(u32, float) { VQ_NOT_SUPPORTED(); }
double StreamSoundGetPosition(u32) {
  VQ_NOT_SUPPORTED();
  return 0.0;
}

}  // namespace vq::sound
