// vq.replay: the recorder and the player, reached through their singletons only (scripts
// never own them).
#include "vq/lua/ReplayLuaBind.h"

#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"

namespace vq::replay {

void BindReplay(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.Bind(vexbind::Namespace("vq").AddNamespace(
      vexbind::Namespace("replay")
          .AddClass(vexbind::Class<CRecord>("CRecord")
                        .Method("Start", &CRecord::Start)
                        .Method("IsRecording", &CRecord::IsRecording)
                        .Method("Stop", &CRecord::Stop)
                        .Method("SaveEvents", &CRecord::SaveEvents))
          .AddNamespace(vexbind::Namespace("g_Record").AddFunction(vexbind::Function("Instance", &g_Record::Instance)))
          .AddClass(vexbind::Class<CPlayback>("CPlayback")
                        .Method("Start", &CPlayback::Start)
                        .Method("IsPlaying", &CPlayback::IsPlaying)
                        .Method("Stop", &CPlayback::Stop)
                        .Method("LoadEvents", &CPlayback::LoadEvents))
          .AddNamespace(
              vexbind::Namespace("g_Playback").AddFunction(vexbind::Function("Instance", &g_Playback::Instance)))));
  _host.EndBinding();
}

}  // namespace vq::replay
