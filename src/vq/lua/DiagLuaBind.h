// vq.diag for scripts: log lines and message boxes.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::diag {

void BindDiag(vexbind::CHost& _host);

}  // namespace vq::diag
