// The one object through which the game plays sounds: the declared sounds by identifier,
// the playing ones by play id, sound groups with their volumes and the master volume.
// Main thread only; the OpenAL update thread never touches these collections.
#pragma once
#include <map>
#include <string>

#include "vq/core/TimeManager.h"
#include "vq/misc/Types.h"
#include "vq/sound/Sound.h"

namespace vq::sound {
class CSoundDeclarations;
}

namespace vq::core {

class CAudioManager {
 public:
  static constexpr u32 StatisticsPeriodMs = 5000;
  static constexpr int StatisticsDebugLevel = 3;

  // Created on first use, with OpenAL initialised (or the silent pool without a device).
  static CAudioManager* Instance();
  // Whether Instance has created the manager (and DestroyInstance has not ended it).
  static bool HasInstance();
  // The millisecond tick count the statistics are paced by (the system's unless another is
  // given); the audio timers hang under the process-wide time manager.
  using TickSource = u32 (*)();
  static void SetTickSource(TickSource _source);
  // Stops every sound at once, drops them and the declarations, and shuts OpenAL down.
  // Registered as an exit handler when the manager is made, so every program that makes
  // it closes the device, however the process ends.
  static void DestroyInstance();

  void SetLoadAllOnDemand(bool _all) { m_LoadAllOnDemand = _all; }
  // The application's debug level; statistics files are written from level 3 on.
  void SetDebugLevel(int _level) { m_DebugLevel = _level; }
  void AddItem(const sound::CSoundDeclarations& _declarations);
  void Update();

  bool IsAudioAvailable() const { return m_AudioAvailable; }
  u32 Play(const std::string& _id, float _balance, float _volume, int _priority, int _repeat,
           float _speed);
  u32 PlayInGroup(const std::string& _id, const std::string& _group, float _balance,
                  float _volume, int _priority, int _repeat, float _speed);
  bool Stop(u32 _playId, float _fade);
  bool Stop(const std::string& _id, float _fade);
  void StopAll(float _fade);
  void StopGroup(const std::string& _group, float _fade);
  bool Pause(u32 _playId, bool _pause);
  void PauseAll(bool _pause);
  void PauseGroup(const std::string& _group, bool _pause);
  bool IsSound(const std::string& _id) const;
  bool IsSound(u32 _playId) const;

  void SetGlobalVolume(float _volume);
  float GetGlobalVolume() const { return m_MasterVolume; }
  void SetGroupVolume(const std::string& _group, float _volume);
  float GetGroupVolume(const std::string& _group) const;

  bool SetVolume(u32 _playId, float _volume, float _time, float _delay);
  bool SetVolume(const std::string& _id, float _volume, float _time, float _delay);
  bool ChangeVolume(u32 _playId, float _delta, float _time, float _delay);
  bool ChangeVolume(const std::string& _id, float _delta, float _time, float _delay);
  float GetVolume(u32 _playId) const;
  float GetVolume(const std::string& _id) const;
  float GetMaxVolume(u32 _playId) const;
  bool SetPriority(u32 _playId, int _priority);
  bool SetPriority(const std::string& _id, int _priority);
  int GetPriority(u32 _playId) const;
  int GetPriority(const std::string& _id) const;
  bool SetRepeatCount(u32 _playId, int _count);
  bool SetRepeatCount(const std::string& _id, int _count);
  int GetRepeatCount(u32 _playId) const;
  int GetRepeatCount(const std::string& _id) const;
  bool SetBalance(u32 _playId, float _balance, float _time, float _delay);
  bool SetBalance(const std::string& _id, float _balance, float _time, float _delay);
  float GetBalance(u32 _playId) const;
  float GetBalance(const std::string& _id) const;
  bool SetSpeed(u32 _playId, float _speed);
  bool SetSpeed(const std::string& _id, float _speed);
  float GetSpeed(u32 _playId) const;
  float GetSpeed(const std::string& _id) const;
  bool SetPlayDelay(const std::string& _id, float _delay);
  double GetLength(const std::string& _id) const;
  double GetLength(u32 _playId) const;
  // Seconds in, milliseconds out: both are bound to scripts that way.
  bool SetPosition(u32 _playId, float _seconds);
  float GetPosition(u32 _playId) const;
  void SetPriorityAttenuation(int _priority, float _attenuation);
  float GetPriorityAttenuation(int _priority) const;
  void UnloadAllOnDemandSounds();
  u32 GetPlayingCount() const { return static_cast<u32>(m_PlayingAudioRepository.size()); }
  // How many sounds of that declaration are playing.
  u32 GetPlayingCount(const std::string& _id) const;
  const char* GetItemName(const sound::CSoundType* _type) const;
  // The group "AudioManager" under the time manager's root: every audio timer hangs here.
  CGroupTimer* GetGroupTimer() { return m_GroupTimer.Get(); }

 private:
  struct PriorityEntry {
    int count = 0;
    float attenuation = 0.f;
  };

  CAudioManager();
  ~CAudioManager();
  u32 Start(const std::string& _id, const std::string* _group, float _balance, float _volume,
            int _priority, int _repeat, float _speed);
  sound::CSound* FindSound(u32 _playId);
  const sound::CSound* FindSound(u32 _playId) const;
  sound::CSoundType* FindItem(const std::string& _id);
  const sound::CSoundType* FindItem(const std::string& _id) const;
  void ApplyAllVolumes();
  void ApplyVolumesBelow(int _priority);
  void WriteStatistics();

  bool m_AudioAvailable = false;
  float m_MasterVolume = 100.f;
  CGroupTimerWrapper m_GroupTimer;
  std::map<u32, sound::CSound> m_PlayingAudioRepository;
  std::map<int, PriorityEntry> m_Priorities;
  std::map<std::string, float> m_Groups;
  u32 m_LastPlayId = 0;
  std::map<std::string, sound::CSoundType> m_Items;
  bool m_LoadAllOnDemand = true;
  int m_DebugLevel = 0;
  bool m_StatisticsTimed = false;
  u32 m_StatisticsTime = 0;
  u32 m_StatisticsFiles = 0;
};

}  // namespace vq::core
