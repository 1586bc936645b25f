// The core binder: the application, its texture, font and audio managers, settings trees,
// timers and the platform constants, published to scripts under vq.core.
#pragma once

namespace vexbind {
class CHost;
}

namespace vq::lua {

// The platforms a script can ask about through vq.core.g_VQPlatform.
enum VQ_Platform { VQ_Unknown = 0, VQ_Windows = 1, VQ_MacOSX = 2, VQ_iPhone = 3 };

// What this build reports: the game's scripts were written for the Windows build and branch
// on it, and the engine behaves as that build does.
constexpr VQ_Platform g_VQPlatform = VQ_Windows;

}  // namespace vq::lua

namespace vq::core {

// Binds vq.core into _host, opening and closing a binding of its own. vq.core.g_Application
// is the application object that exists now, so the application must be made first.
void BindCore(vexbind::CHost& _host);

}  // namespace vq::core
