/*
 * Reloads one settings file into the live tree: the old top-level group is swapped for the file's
 * groups, and the outcome is logged.
 */
#include "game/SettingsReload.h"

#include <vector>

#include "vq/core/Settings.h"
#include "vq/diag/Log.h"

namespace k47 {

void ReloadSettingsFile(vq::core::CSettings& _settings, const std::string& _path) {
  vq::core::CSettingsGroup loaded;
  if (!vq::core::CSettings::LoadXml(loaded, _path.c_str())) {
    VQ_LOG("app", vq::diag::LogWarning, "%s changed but cannot be read: its settings stay as they were", _path);
    return;
  }
  // Only the first group's id picks what is removed. An empty file changes nothing.
  const vq::core::CSettingsGroup* first = loaded.GetFirstChildRef();
  if (!first) return;
  if (const vq::core::CSettingsGroup* old = _settings.GetChildRef(first->GetId(), false)) _settings.RemoveChild(old);
  // The children are copied first, because removing each one from loaded changes loaded's own list
  // during the loop.
  const std::vector<vq::core::SettingsGroupPtrT> groups = loaded.GetChildren();
  for (const vq::core::SettingsGroupPtrT& group : groups) {
    loaded.RemoveChild(group.get());
    _settings.AddChild(group);
  }
  VQ_LOG("app", vq::diag::LogInfo, "settings reloaded from %s", _path);
}

}  // namespace k47
