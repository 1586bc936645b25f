// vq.sound for scripts: declared empty, so it installs no table.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::sound {

void BindSound(vexbind::CHost& _host);

}  // namespace vq::sound
