// vq.replay: the recorder and the player, reached through their singletons only (scripts
// never own them); calls out of turn are refused.
#include "vq/lua/ReplayLuaBind.h"

#include <stdexcept>

#include "vq/diag/Log.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/ScriptPathChecks.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/replay/EventFile.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"

namespace vq::replay {

namespace {

// The recorder and the player start and stop in turn, and a recording is saved once it has
// stopped with events in it: a call out of turn is an error of the call.
void Require(bool _condition, const char* _what) {
  if (!_condition) throw std::invalid_argument(_what);
}

void StartRecording(CRecord& _record) {
  Require(!_record.IsRecording(), "the recorder is recording already");
  _record.Start();
}
void StopRecording(CRecord& _record) {
  Require(_record.IsRecording(), "the recorder is not recording");
  _record.Stop();
}
bool SaveEvents(const CRecord& _record, const char16_t* _path) {
  Require(!_record.IsRecording(), "the recorder is still recording");
  Require(!_record.GetEvents().empty(), "nothing was recorded");
  if (!_path) return false;
  lua::RequireWritableFile(EventFilePath(_path));
  return _record.SaveEvents(_path);
}

void StartPlayback(CPlayback& _playback) {
  Require(!_playback.IsPlaying(), "the player is playing already");
  _playback.Start();
}
void StopPlayback(CPlayback& _playback) {
  Require(_playback.IsPlaying(), "the player is not playing");
  _playback.Stop();
}
// A missing event file answers false, as one that cannot be read does (the player asserts it).
bool LoadEvents(CPlayback& _playback, const char16_t* _path) {
  if (!_path) return false;
  const std::string path = EventFilePath(_path);
  if (!misc::sys::IsFileExists(misc::Utf8ToUtf16(path).c_str())) {
    VQ_LOG("replay", diag::LogWarning, "cannot open event file %s", path.c_str());
    return false;
  }
  return _playback.LoadEvents(_path);
}

}  // namespace

void BindReplay(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.Bind(vexbind::Namespace("vq").AddNamespace(
      vexbind::Namespace("replay")
          .AddClass(vexbind::Class<CRecord>("CRecord")
                        .Method("Start", &StartRecording)
                        .Method("IsRecording", &CRecord::IsRecording)
                        .Method("Stop", &StopRecording)
                        .Method("SaveEvents", &SaveEvents))
          .AddNamespace(vexbind::Namespace("g_Record").AddFunction(vexbind::Function("Instance", &g_Record::Instance)))
          .AddClass(vexbind::Class<CPlayback>("CPlayback")
                        .Method("Start", &StartPlayback)
                        .Method("IsPlaying", &CPlayback::IsPlaying)
                        .Method("Stop", &StopPlayback)
                        .Method("LoadEvents", &LoadEvents))
          .AddNamespace(
              vexbind::Namespace("g_Playback").AddFunction(vexbind::Function("Instance", &g_Playback::Instance)))));
  _host.EndBinding();
}

}  // namespace vq::replay
