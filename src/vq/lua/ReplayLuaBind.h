// vq.replay for scripts: the input recorder and player.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::replay {

void BindReplay(vexbind::CHost& _host);

}  // namespace vq::replay
