// vq.replay: the recorder and the player, reached through their singletons only (scripts
// never own them).
#include "vq/lua/ReplayLuaBind.h"

#include <stdexcept>

#include "vq/diag/Log.h"
#include "vq/lua/ScriptPathChecks.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/replay/EventFile.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"

namespace vq::replay {

namespace {

// What the recorder and the player assert (starting twice, stopping what does not run, saving
// while recording or nothing recorded, a file that cannot be written) is refused here with a
// Lua error; a missing event file answers false, as one that cannot be read does.
void StartRecording(CRecord& _record) {
  if (_record.IsRecording()) throw std::logic_error("the recorder is recording already");
  _record.Start();
}
void StopRecording(CRecord& _record) {
  if (!_record.IsRecording()) throw std::logic_error("the recorder is not recording");
  _record.Stop();
}
bool SaveEvents(const CRecord& _record, const char16_t* _path) {
  if (!_path) return false;
  if (_record.IsRecording()) throw std::logic_error("the recorder is still recording");
  if (_record.GetEvents().empty()) throw std::logic_error("nothing was recorded");
  lua::RequireWritableFile(EventFilePath(_path));
  return _record.SaveEvents(_path);
}
void StartPlaying(CPlayback& _playback) {
  if (_playback.IsPlaying()) throw std::logic_error("the player is playing already");
  _playback.Start();
}
void StopPlaying(CPlayback& _playback) {
  if (!_playback.IsPlaying()) throw std::logic_error("the player is not playing");
  _playback.Stop();
}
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
                        .Method("Start", &StartPlaying)
                        .Method("IsPlaying", &CPlayback::IsPlaying)
                        .Method("Stop", &StopPlaying)
                        .Method("LoadEvents", &LoadEvents))
          .AddNamespace(
              vexbind::Namespace("g_Playback").AddFunction(vexbind::Function("Instance", &g_Playback::Instance)))));
  _host.EndBinding();
}

}  // namespace vq::replay
