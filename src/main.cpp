// Program entry of k47_dev and k47_release. Until the game's application object exists the
// program only starts, writes its log in the user data folder and exits.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "vq/diag/Log.h"
#include "vq/misc/Utf.h"

namespace {

std::string UserDataFolder() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : ".") + "/.local/share";
  }
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(base) / "k47";
  std::error_code ec;
  fs::create_directories(folder, ec);
  fs::permissions(folder, fs::perms::owner_all, ec);
  return folder.string();
}

}  // namespace

int main() {
  const std::string log = UserDataFolder() + "/log.vqlog";
  vq::diag::CLog::Instance()->Open(vq::misc::Utf8ToUtf16(log).c_str());
#ifdef VQ_DEV
  VQ_LOG("app", vq::diag::LogInfo, "k47 development build started");
#else
  VQ_LOG("app", vq::diag::LogInfo, "k47 release build started");
#endif
  VQ_LOG("app", vq::diag::LogInfo, "shutdown");
  vq::diag::CLog::Instance()->Flush();
  return 0;
}
