/*
 * Keeps one process-wide audio manager that owns the declared sound types by id and the sounds now
 * playing by play id, and passes each play, stop, pause, volume, priority, balance, speed and
 * position request to the matching CSound or CSoundType. Instance creates it lazily, and its
 * constructor opens the OpenAL device unless a source pool already exists. Start makes a CSound
 * from a type under a new play id, and Update later drops each stopped sound so its source returns
 * to the pool, updates the rest, and at a high enough debug level writes statistics files. Each
 * priority keeps a count of sounds started at it and an attenuation, and the attenuation counts
 * against strictly lower priorities only while that count is nonzero.
 */
#include "vq/core/AudioManager.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/sys/Clock.h"
#include "vq/sound/OpenAlPool.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace vq::core {

using sound::CSound;
using sound::CSoundType;

namespace {
// The single instance, set by Instance and cleared by DestroyInstance.
CAudioManager* g_AudioManager = nullptr;
// Clock read only for statistics timing in Update; SetTickSource can replace it.
CAudioManager::TickSource g_TickSource = &misc::sys::GetTickCount;
}

void CAudioManager::SetTickSource(TickSource _source) {
  // A null source restores the system tick count, so Update never calls through a null pointer.
  g_TickSource = _source ? _source : &misc::sys::GetTickCount;
}

CAudioManager* CAudioManager::Instance() {
  if (!g_AudioManager) {
    g_AudioManager = new CAudioManager();
    // The sounds give their sources back before the device closes, also when the process
    // ends without returning from main. Registered after the device's own exit teardown
    // (made by the constructor), so it runs first.
    static const bool s_Registered = std::atexit(&CAudioManager::DestroyInstance) == 0;
    (void)s_Registered;
  }
  return g_AudioManager;
}

bool CAudioManager::HasInstance() { return g_AudioManager != nullptr; }

// Deleting null does nothing, so an explicit call followed by the exit handler runs the teardown
// only once.
void CAudioManager::DestroyInstance() {
  delete g_AudioManager;
  g_AudioManager = nullptr;
}

// m_AudioAvailable records whether a usable device exists, whether it was opened here or earlier.
CAudioManager::CAudioManager()
    : m_GroupTimer(CTimeManager::Instance()->AttachGroupTimer(CGroupTimer::Id("AudioManager"), nullptr)) {
  // A device opened earlier (the loopback renderer of a test harness) is used as it is.
  m_AudioAvailable = sound::CAlSourcePool::HasInstance() ? sound::IsOpenALInitialised()
                                                         : sound::InitOpenAL();
}

CAudioManager::~CAudioManager() {
  // The sounds give their sources back before the pool goes.
  for (auto& entry : m_PlayingAudioRepository) entry.second.Stop(0);
  // Sounds are cleared before the types because each sound points at its parent type through
  // m_Parent.
  m_PlayingAudioRepository.clear();
  m_Items.clear();
  // Runs last, after every sound has given its source back.
  sound::ShutdownOpenAL();
}

// Declarations with no data add nothing; a record whose type fails Init is skipped, so its id
// stays unknown and Play returns 0 for it.
void CAudioManager::AddItem(const sound::CSoundDeclarations& _declarations) {
  const u8* data = _declarations.GetData();
  if (!data) return;
  const u32 count = _declarations.GetCount();
  for (u32 i = 0; i < count; ++i) {
    const sound::SoundDesc& desc = _declarations.GetRecord(i);
    CSoundType type;
    // m_LoadAllOnDemand overrides the per-record flag and makes every type load on demand.
    const bool onDemand = m_LoadAllOnDemand || (desc.flags & sound::kSoundDescFlagLoadOnDemand);
    if (!type.Init(desc.file.c_str(), desc.max_concurrent, onDemand)) continue;
    const std::string group(desc.group.c_str());
    // emplace leaves an existing group alone, so a group already set to 40 keeps 40 rather than
    // going back to 100.
    m_Groups.emplace(group, 100.f);
    type.SetGroup(group);
    type.SetBalance(desc.balance, 0, 0);
    type.SetVolume(desc.volume, 0, 0);
    type.SetPriority(desc.priority);
    type.SetRepeatCount(desc.repeat);
    type.SetPlayDelay(desc.play_delay);
    type.SetSpeed(desc.speed);
    const std::string id(desc.id.c_str());
    // A duplicate id trips the assert; where the assert does not stop, the later record replaces
    // the earlier type.
    VQ_ASSERT_TEXT(m_Items.find(id) == m_Items.end(), "m_Items.find(desc.id) == m_Items.end()");
    // Assigned in place: sounds already made from an earlier record keep a valid parent.
    m_Items[id] = std::move(type);
  }
}

u32 CAudioManager::Play(const std::string& _id, float _balance, float _volume, int _priority,
                        int _repeat, float _speed) {
  // No group override: the sound keeps the group of its type.
  return Start(_id, nullptr, _balance, _volume, _priority, _repeat, _speed);
}

u32 CAudioManager::PlayInGroup(const std::string& _id, const std::string& _group, float _balance,
                               float _volume, int _priority, int _repeat, float _speed) {
  // The sound plays in _group instead of its type's group, which StopGroup and PauseGroup then
  // match.
  return Start(_id, &_group, _balance, _volume, _priority, _repeat, _speed);
}

// Returns 0 for an empty or unknown id, a type that cannot play, or a failed Play; a failed start
// still uses up a play id.
u32 CAudioManager::Start(const std::string& _id, const std::string* _group, float _balance,
                         float _volume, int _priority, int _repeat, float _speed) {
  CSoundType* type = FindItem(_id);
  if (!type || !type->CanPlay()) return 0;
  const u32 playId = ++m_LastPlayId;
  // The CSound is built in place from the type, and the map node keeps its address stable for
  // FindSound.
  auto inserted = m_PlayingAudioRepository.try_emplace(playId, type).first;
  CSound& sound = inserted->second;
  if (_group) sound.SetGroup(*_group);
  if (!sound.Play(_balance, _volume, _priority, _repeat, _speed)) {
    // Removing the failed sound keeps the repository holding only sounds that started.
    m_PlayingAudioRepository.erase(inserted);
    return 0;
  }
  // Started while the audio timers are paused: silent until they are resumed, once for
  // each paused group on the way up.
  for (const CGroupTimer* group = m_GroupTimer.Get(); group; group = group->GetParent())
    if (group->IsPaused()) sound.Pause();

  // operator[] creates the entry if needed. When the count goes from 0 to 1 and the priority has
  // an attenuation, lower-priority sounds reapply their volume: with attenuation 30 at priority 5,
  // the first sound at 5 makes sounds at 0 to 4 recompute.
  PriorityEntry& entry = m_Priorities[sound.GetPriority()];
  if (++entry.count == 1 && entry.attenuation != 0) ApplyVolumesBelow(sound.GetPriority());
  return playId;
}

// A fade of zero, below zero or NaN fails the test and stops at once; otherwise the volume ramps
// to 0 over the fade while the stop takes the same time.
bool CAudioManager::Stop(u32 _playId, float _fade) {
  CSound* sound = FindSound(_playId);
  if (!sound) return false;
  const bool fades = _fade > 0;
  sound->SetVolume(0.f, fades ? _fade : 0.f, 0.f);
  sound->Stop(fades ? _fade : 0.f);
  return true;
}

// Returns true for any known id, even with nothing playing; Stop(u32) does not erase, so the loop
// can run over the map.
bool CAudioManager::Stop(const std::string& _id, float _fade) {
  const CSoundType* type = FindItem(_id);
  if (!type) return false;
  for (auto& entry : m_PlayingAudioRepository)
    if (entry.second.m_Parent == type) Stop(entry.first, _fade);
  return true;
}

void CAudioManager::StopAll(float _fade) {
  // Stopped sounds stay in the repository until the next Update removes them.
  for (auto& entry : m_PlayingAudioRepository) Stop(entry.first, _fade);
}

void CAudioManager::StopGroup(const std::string& _group, float _fade) {
  // Unlike Stop(u32), no volume ramp is set first; the fade goes straight to the sound's Stop.
  for (auto& entry : m_PlayingAudioRepository)
    if (entry.second.GetGroup() == _group) entry.second.Stop(_fade > 0 ? _fade : 0.f);
}

bool CAudioManager::Pause(u32 _playId, bool _pause) {
  CSound* sound = FindSound(_playId);
  if (!sound) return false;
  if (_pause)
    sound->Pause();
  else
    sound->Resume();
  return true;
}

void CAudioManager::PauseAll(bool _pause) {
  for (auto& entry : m_PlayingAudioRepository) Pause(entry.first, _pause);
}

// Only sounds whose paused state differs are touched, so a second call does not pause a sound
// twice, while PauseAll calls Pause or Resume on every sound.
void CAudioManager::PauseGroup(const std::string& _group, bool _pause) {
  for (auto& entry : m_PlayingAudioRepository) {
    CSound& sound = entry.second;
    if (sound.GetGroup() != _group) continue;
    if (_pause && !sound.IsPaused())
      sound.Pause();
    else if (!_pause && sound.IsPaused())
      sound.Resume();
  }
}

bool CAudioManager::IsSound(const std::string& _id) const { return FindItem(_id) != nullptr; }
bool CAudioManager::IsSound(u32 _playId) const { return FindSound(_playId) != nullptr; }

// Counts every sound of the type still in the repository, including ones stopped since the last
// Update.
u32 CAudioManager::GetPlayingCount(const std::string& _id) const {
  const CSoundType* type = FindItem(_id);
  if (!type) return 0;
  u32 count = 0;
  for (const auto& entry : m_PlayingAudioRepository)
    if (entry.second.m_Parent == type) ++count;
  return count;
}

void CAudioManager::SetGlobalVolume(float _volume) {
  // The value is clamped to 0..100, and every playing sound then reapplies its volume.
  m_MasterVolume = sound::ClampSoundValue(_volume, 0.f, 100.f);
  ApplyAllVolumes();
}

void CAudioManager::SetGroupVolume(const std::string& _group, float _volume) {
  // An unknown group is created by this call.
  m_Groups[_group] = sound::ClampSoundValue(_volume, 0.f, 100.f);
  ApplyAllVolumes();
}

float CAudioManager::GetGroupVolume(const std::string& _group) const {
  const auto it = m_Groups.find(_group);
  // A group never registered reads as full volume, 100.
  return it == m_Groups.end() ? 100.f : it->second;
}

bool CAudioManager::SetVolume(u32 _playId, float _volume, float _time, float _delay) {
  CSound* sound = FindSound(_playId);
  if (sound) sound->SetVolume(_volume, _time, _delay);
  return sound != nullptr;
}

bool CAudioManager::SetVolume(const std::string& _id, float _volume, float _time, float _delay) {
  CSoundType* type = FindItem(_id);
  // Changes the type's own volume, which GetMaxVolume reads for its sounds.
  if (type) type->SetVolume(_volume, _time, _delay);
  return type != nullptr;
}

bool CAudioManager::ChangeVolume(u32 _playId, float _delta, float _time, float _delay) {
  CSound* sound = FindSound(_playId);
  if (sound) sound->ChangeVolume(_delta, _time, _delay);
  return sound != nullptr;
}

bool CAudioManager::ChangeVolume(const std::string& _id, float _delta, float _time,
                                 float _delay) {
  CSoundType* type = FindItem(_id);
  if (type) type->ChangeVolume(_delta, _time, _delay);
  return type != nullptr;
}

float CAudioManager::GetVolume(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  return sound ? sound->GetVolume() : 0.f;
}

float CAudioManager::GetVolume(const std::string& _id) const {
  const CSoundType* type = FindItem(_id);
  return type ? type->GetVolume() : 0.f;
}

float CAudioManager::GetMaxVolume(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  if (!sound) return 0.f;
  VQ_ASSERT_TEXT(sound->m_Parent, "i->second.m_Parent");
  // The volume of the sound's type, not the sound's current volume.
  return sound->m_Parent ? sound->m_Parent->GetVolume() : 0.f;
}

bool CAudioManager::SetPriority(u32 _playId, int _priority) {
  CSound* sound = FindSound(_playId);
  if (!sound) return false;
  // The priority is read back after setting because the sound may hold a value other than the one
  // asked for; counts move only on a real change.
  const int before = sound->GetPriority();
  sound->SetPriority(_priority);
  const int after = sound->GetPriority();
  if (after != before) {
    PriorityEntry& old = m_Priorities[before];
    // The guard keeps the unsigned count from wrapping below zero.
    if (old.count > 0) --old.count;
    ++m_Priorities[after].count;
  }
  return true;
}

bool CAudioManager::SetPriority(const std::string& _id, int _priority) {
  CSoundType* type = FindItem(_id);
  if (type) type->SetPriority(_priority);
  return type != nullptr;
}

int CAudioManager::GetPriority(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  return sound ? sound->GetPriority() : 0;
}

int CAudioManager::GetPriority(const std::string& _id) const {
  const CSoundType* type = FindItem(_id);
  return type ? type->GetPriority() : 0;
}

bool CAudioManager::SetRepeatCount(u32 _playId, int _count) {
  CSound* sound = FindSound(_playId);
  if (sound) sound->SetRepeatCount(_count);
  return sound != nullptr;
}

bool CAudioManager::SetRepeatCount(const std::string& _id, int _count) {
  CSoundType* type = FindItem(_id);
  if (type) type->SetRepeatCount(_count);
  return type != nullptr;
}

int CAudioManager::GetRepeatCount(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  return sound ? sound->GetRepeatCount() : 0;
}

int CAudioManager::GetRepeatCount(const std::string& _id) const {
  const CSoundType* type = FindItem(_id);
  return type ? type->GetRepeatCount() : 0;
}

bool CAudioManager::SetBalance(u32 _playId, float _balance, float _time, float _delay) {
  CSound* sound = FindSound(_playId);
  if (sound) sound->SetBalance(_balance, _time, _delay);
  return sound != nullptr;
}

bool CAudioManager::SetBalance(const std::string& _id, float _balance, float _time,
                               float _delay) {
  CSoundType* type = FindItem(_id);
  if (type) type->SetBalance(_balance, _time, _delay);
  return type != nullptr;
}

float CAudioManager::GetBalance(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  return sound ? sound->GetBalance() : 0.f;
}

float CAudioManager::GetBalance(const std::string& _id) const {
  const CSoundType* type = FindItem(_id);
  return type ? type->GetBalance() : 0.f;
}

bool CAudioManager::SetSpeed(u32 _playId, float _speed) {
  CSound* sound = FindSound(_playId);
  if (sound) sound->SetSpeed(_speed);
  return sound != nullptr;
}

bool CAudioManager::SetSpeed(const std::string& _id, float _speed) {
  CSoundType* type = FindItem(_id);
  if (type) type->SetSpeed(_speed);
  return type != nullptr;
}

float CAudioManager::GetSpeed(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  return sound ? sound->GetSpeed() : 0.f;
}

float CAudioManager::GetSpeed(const std::string& _id) const {
  const CSoundType* type = FindItem(_id);
  return type ? type->GetSpeed() : 0.f;
}

bool CAudioManager::SetPlayDelay(const std::string& _id, float _delay) {
  CSoundType* type = FindItem(_id);
  if (type) type->SetPlayDelay(_delay);
  return type != nullptr;
}

double CAudioManager::GetLength(const std::string& _id) const {
  const CSoundType* type = FindItem(_id);
  return type ? type->GetLength() : 0.0;
}

double CAudioManager::GetLength(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  return sound ? sound->GetLength() : 0.0;
}

bool CAudioManager::SetPosition(u32 _playId, float _seconds) {
  CSound* sound = FindSound(_playId);
  if (sound) sound->SetPosition(_seconds);
  return sound != nullptr;
}

float CAudioManager::GetPosition(u32 _playId) const {
  const CSound* sound = FindSound(_playId);
  return sound ? static_cast<float>(sound->GetPosition()) : 0.f;
}

void CAudioManager::SetPriorityAttenuation(int _priority, float _attenuation) {
  // NaN becomes 0, so it cannot be stored or compared unequal forever.
  if (std::isnan(_attenuation)) _attenuation = 0.f;
  auto it = m_Priorities.find(_priority);
  if (it == m_Priorities.end()) {
    // A new priority with no attenuation only gets an entry; no volume can change, so nothing is
    // reapplied.
    if (_attenuation == 0) {
      m_Priorities.emplace(_priority, PriorityEntry{});
      return;
    }
    it = m_Priorities.emplace(_priority, PriorityEntry{}).first;
  } else if (it->second.attenuation == _attenuation) {
    // An unchanged value returns early and spares the volume pass.
    return;
  }
  it->second.attenuation = _attenuation;
  ApplyVolumesBelow(_priority);
}

// Sums the attenuations of all strictly higher priorities that have a nonzero count. With 3:{count
// 2, 10}, 5:{count 0, 20} and 7:{count 1, 15}, priority 2 gets 10 + 15 = 25 and priority 3 gets
// 15.
float CAudioManager::GetPriorityAttenuation(int _priority) const {
  float sum = 0.f;
  for (auto it = m_Priorities.upper_bound(_priority); it != m_Priorities.end(); ++it)
    if (it->second.count != 0) sum += it->second.attenuation;
  return sum;
}

void CAudioManager::UnloadAllOnDemandSounds() {
  for (auto& item : m_Items) item.second.UnloadOnDemand();
}

// Linear scan; returns null for a type this manager does not own.
const char* CAudioManager::GetItemName(const CSoundType* _type) const {
  for (const auto& item : m_Items)
    if (&item.second == _type) return item.first.c_str();
  return nullptr;
}

void CAudioManager::Update() {
  for (auto it = m_PlayingAudioRepository.begin(); it != m_PlayingAudioRepository.end();) {
    // Erasing first keeps Update from being called on a finished sound.
    if (it->second.IsStopped()) {
      it = m_PlayingAudioRepository.erase(it);  // gives its source back to the pool
    } else {
      it->second.Update();
      ++it;
    }
  }
#ifdef VQ_DEV
  // Every sound that still holds a source holds exactly one open source of the pool.
  u32 holding = 0;
  for (const auto& entry : m_PlayingAudioRepository) holding += entry.second.HasSource() ? 1 : 0;
  const u32 running = sound::CAlSourcePool::HasInstance()
                          ? sound::CAlSourcePool::Instance().GetRunningSourcesCount()
                          : 0;
  VQ_ASSERT_TEXT(holding == running,
                 "m_PlayingAudioRepository.size() == "
                 "vq::sound::CAlSourcePool::Instance().GetRunningSourcesCount()");
#endif
  // The first call at this level only records the time; later calls write once more than
  // StatisticsPeriodMs has passed. Unsigned subtraction survives a tick wrap: from 0xFFFFFF00 to
  // 0x100 the difference is 0x200, that is 512.
  if (m_DebugLevel >= StatisticsDebugLevel) {
    const u32 now = g_TickSource();
    if (!m_StatisticsTimed) {
      m_StatisticsTimed = true;
      m_StatisticsTime = now;
    } else if (now - m_StatisticsTime > StatisticsPeriodMs) {
      m_StatisticsTime = now;
      WriteStatistics();
    }
  }
}

// "sound_stat_A" to "sound_stat_Z", then numbered on ("sound_stat_27", ...): a letter past
// 'Z' would give punctuation or a path separator in the name.
void CAudioManager::WriteStatistics() {
  // Index 0 gives "sound_stat_A" and 25 gives "sound_stat_Z"; index 26 gives "sound_stat_27". The
  // name is relative, so it lands in the current directory, and "w" overwrites an older file.
  const u32 index = m_StatisticsFiles++;
  const std::string name = index < 26 ? std::string("sound_stat_") + char('A' + index)
                                      : "sound_stat_" + std::to_string(index + 1);
  std::FILE* file = std::fopen(name.c_str(), "w");
  if (!file) return;
  // Lists each type with at least one sound in the repository, its id right-aligned in 20 columns.
  for (const auto& item : m_Items) {
    int playing = 0;
    for (const auto& entry : m_PlayingAudioRepository)
      playing += entry.second.m_Parent == &item.second ? 1 : 0;
    if (playing > 0) std::fprintf(file, "%20s %i\n", item.first.c_str(), playing);
  }
  std::fclose(file);
}

void CAudioManager::ApplyAllVolumes() {
  for (auto& entry : m_PlayingAudioRepository) entry.second.ApplyVolume();
}

// Only strictly lower priorities, matching the upper_bound in GetPriorityAttenuation.
void CAudioManager::ApplyVolumesBelow(int _priority) {
  for (auto& entry : m_PlayingAudioRepository)
    if (entry.second.GetPriority() < _priority) entry.second.ApplyVolume();
}

CSound* CAudioManager::FindSound(u32 _playId) {
  const auto it = m_PlayingAudioRepository.find(_playId);
  return it == m_PlayingAudioRepository.end() ? nullptr : &it->second;
}

const CSound* CAudioManager::FindSound(u32 _playId) const {
  const auto it = m_PlayingAudioRepository.find(_playId);
  return it == m_PlayingAudioRepository.end() ? nullptr : &it->second;
}

CSoundType* CAudioManager::FindItem(const std::string& _id) {
  // An empty id is refused before the lookup.
  if (_id.empty()) return nullptr;
  const auto it = m_Items.find(_id);
  return it == m_Items.end() ? nullptr : &it->second;
}

const CSoundType* CAudioManager::FindItem(const std::string& _id) const {
  if (_id.empty()) return nullptr;
  const auto it = m_Items.find(_id);
  return it == m_Items.end() ? nullptr : &it->second;
}

}  // namespace vq::core
