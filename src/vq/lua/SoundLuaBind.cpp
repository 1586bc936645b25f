// vq.sound: the namespace has no entries yet; an empty namespace installs nothing, so
// scripts see no vq.sound.
#include "vq/lua/SoundLuaBind.h"

#include "vq/lua/vexbind/VexBind.h"

namespace vq::sound {

void BindSound(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.Bind(vexbind::Namespace("vq").AddNamespace(vexbind::Namespace("sound")));
  _host.EndBinding();
}

}  // namespace vq::sound
