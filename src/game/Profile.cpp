/*
 * Writes and reads one profile as the attributes of a saves-file element. Saving writes every
 * field. Loading replaces only the values the element holds, so a missing attribute keeps the
 * current value, and a guid is taken only when IsGuidText accepts it. The save file name joins the
 * profile manager's saves folder with the guid.
 */
#include "game/Profile.h"

#include "game/PlayerFiles.h"
#include "game/ProfileManager.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/misc/Path.h"
#include "vq/misc/sys/Guid.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlWriter.h"

namespace k47 {

CProfile::CProfile() = default;

// The guid is made at construction, so a profile created with a name has one before it is ever
// saved or loaded.
CProfile::CProfile(const std::u16string& _name) : m_Name(_name), m_Guid(vq::misc::CreateGUIDString()) {}

std::u16string CProfile::GetSaveFileName() const {
  return vq::misc::AppendPath(g_ProfileManager::Instance().GetSavesFolder(), vq::misc::AnsiToUnicode(m_Guid) + u".sav");
}

void CProfile::Save(vq::misc::CXmlElement& _element) const {
  // The name goes through the wide attribute writer; the narrow texts go through AttrEscaped.
  _element.AttrW("name", m_Name.c_str());
  AttrEscaped(_element, "guid", m_Guid);
  AttrEscaped(_element, "game_guid", m_GameGuid);
  AttrEscaped(_element, "step", m_Step);
  _element.AttrInt("points_count", m_PointsCount);
  _element.AttrInt("hints_count", m_HintsCount);
  _element.AttrInt("thermometer_points", m_ThermometerPoints);
  _element.AttrInt("alpha_thermometer_points", m_AlphaThermometerPoints);
  _element.AttrInt("step_type", m_StepType);
  _element.AttrInt("level_state", m_LevelState);
  _element.AttrInt("hints_use_count", m_HintsUseCount);
  _element.AttrInt("hints_use_flag", m_HintsUseFlag);
}

void CProfile::Load(const vq::core::CSettingsGroup& _element) {
  const std::string& guid = _element.GetValue("guid");
  // An absent guid also keeps the current one, with no warning; for a profile the manager creates
  // from a name, that is the fresh guid from the constructor.
  if (IsGuidText(guid)) {
    m_Guid = guid;
  } else if (!guid.empty()) {
    // The guid names the player's files: one of another form could name a path anywhere.
    VQ_LOG("profiles", vq::diag::LogWarning, "Profile guid \"%s\" is not valid; the profile gets the guid %s", guid, m_Guid);
  }
  const std::string& step = _element.GetValue("step");
  // An empty step keeps the current value rather than clearing it.
  if (!step.empty()) m_Step = step;
  ReadPresentInt(_element, "points_count", m_PointsCount);
  ReadPresentInt(_element, "hints_count", m_HintsCount);
  ReadPresentInt(_element, "thermometer_points", m_ThermometerPoints);
  ReadPresentInt(_element, "alpha_thermometer_points", m_AlphaThermometerPoints);
  ReadPresentInt(_element, "step_type", m_StepType);
  ReadPresentInt(_element, "level_state", m_LevelState);
  ReadPresentInt(_element, "hints_use_count", m_HintsUseCount);
  ReadPresentInt(_element, "hints_use_flag", m_HintsUseFlag);
  _element.ReadString("game_guid", m_GameGuid);
}

}  // namespace k47
