/*
 * Keeps the list of profiles, which one is current, and the saves file that lists them. Load reads
 * the file, recreates each "profile" element through CreateProfile and CProfile::Load, then
 * selects the stored current name. Save writes the profiles back in list order. Making a profile
 * current also passes its guid to the game options, so the options follow the player. Load and
 * Save build the file path from the folder that SetSavesFolder stores.
 */
#include "game/ProfileManager.h"

#include <algorithm>
#include <iterator>

#include "game/GameOptions.h"
#include "game/PlayerFiles.h"
#include "vq/core/Settings.h"
#include "vq/misc/CharClass.h"
#include "vq/misc/Path.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/XmlWriter.h"

namespace k47 {
namespace {

constexpr const char16_t* kFileName = u"saves.xml";

template <class Profiles>
auto FindByName(Profiles& _profiles, const std::u16string& _name) {
  // The name is compared exactly, through CProfile::operator==; when names repeat, the first match
  // in list order wins.
  return std::find_if(_profiles.begin(), _profiles.end(), [&](const ProfilePtrT& _p) { return *_p == _name; });
}

}  // namespace

CProfileManager::CProfileManager(CGameOptions& _options)
    : m_Options(_options), m_Settings(new vq::core::CSettingsGroup()) {}

CProfileManager::~CProfileManager() = default;

bool CProfileManager::SetSavesFolder(const std::u16string& _folder) {
  // The folder is stored even when it cannot be prepared, so later loads and saves still build
  // their paths from it.
  m_SavesFolder = _folder;
  return PrepareSavesFolder(_folder);
}

void CProfileManager::Load() {
  // The settings tree is replaced, so the parsed tree holds only this file.
  m_Settings.reset(new vq::core::CSettingsGroup());
  // The result is not checked: a missing or damaged file leaves the tree empty, so no profiles are
  // added.
  LoadPlayerFile(vq::misc::AppendPath(m_SavesFolder, kFileName), *m_Settings);
  const vq::core::CSettingsGroup& root = m_Settings->GetChild("Profiles");
  for (const vq::core::SettingsGroupPtrT& element : root.GetChildren()) {
    if (!IsElement(*element, "profile")) continue;
    // Profiles are not made current here; each keeps its fresh guid unless the element holds a
    // valid one.
    CreateProfile(vq::misc::Utf8ToUnicode(element->GetValue("name")), false)->Load(*element);
  }
  // A name that matches no profile, including an empty one, leaves the current profile as it was.
  SetCurrentProfile(vq::misc::Utf8ToUnicode(root.GetValue("current_profile_name")));
}

void CProfileManager::Save() const {
  vq::misc::CXmlWriter writer(true);
  {
    vq::misc::CXmlElement root(writer, "Profiles");
    // With no current profile an empty name is written, which the next Load matches to no profile.
    root.AttrW("current_profile_name", m_CurrentProfile ? m_CurrentProfile->GetName().c_str() : u"");
    for (const ProfilePtrT& profile : m_Profiles) {
      vq::misc::CXmlElement element(root, "profile");
      profile->Save(element);
    }
  }
  SavePlayerFile(writer, vq::misc::AppendPath(m_SavesFolder, kFileName));
}

CProfile* CProfileManager::CreateProfile(const std::u16string& _name, bool _makeCurrent) {
  m_Profiles.emplace_back(new CProfile(_name));
  CProfile* created = m_Profiles.back().get();
  if (_makeCurrent) SetCurrentProfile(EnumProfiles() - 1);
  return created;
}

std::list<ProfilePtrT>::iterator CProfileManager::Find(const std::u16string& _name) {
  return FindByName(m_Profiles, _name);
}

void CProfileManager::DeleteProfile(const std::u16string& _name) {
  const auto found = Find(_name);
  if (found == m_Profiles.end()) return;
  // By name, as the scripts expect: a later profile of the same name that is current stops
  // being current too.
  if (m_CurrentProfile && m_CurrentProfile->GetName() == (*found)->GetName()) m_CurrentProfile = nullptr;
  m_Profiles.erase(found);
}

void CProfileManager::Rename(const std::u16string& _oldName, const std::u16string& _newName) {
  const auto found = Find(_oldName);
  // Only the first profile with the old name is renamed, and the new name is not checked against
  // the other profiles.
  if (found != m_Profiles.end()) (*found)->SetName(_newName);
}

const CProfile* CProfileManager::GetProfile(vq::u32 _index) const {
  // An index past the end gives nullptr; the list is walked from its front, so the cost grows with
  // the index.
  if (_index >= m_Profiles.size()) return nullptr;
  return std::next(m_Profiles.begin(), _index)->get();
}

const CProfile* CProfileManager::GetProfile(const std::u16string& _name) const {
  const auto found = FindByName(m_Profiles, _name);
  return found == m_Profiles.end() ? nullptr : found->get();
}

void CProfileManager::SetCurrentProfile(const std::u16string& _name) {
  const auto found = Find(_name);
  if (found != m_Profiles.end()) MakeCurrent(**found);
}

void CProfileManager::SetCurrentProfile(vq::u32 _index) {
  if (_index < m_Profiles.size()) MakeCurrent(**std::next(m_Profiles.begin(), _index));
}

void CProfileManager::MakeCurrent(CProfile& _profile) {
  m_CurrentProfile = &_profile;
  // The options are keyed by the guid, so switching profiles switches the options entry as well.
  m_Options.SetCurrentProfile(std::string(_profile.GetGUID()));
}

bool CProfileManager::CompareWithoutCase(const std::u16string& _a, const std::u16string& _b) {
  return vq::misc::EqualsWithoutCase(_a, _b);
}

CProfileManager& g_ProfileManager::Instance() {
  static CProfileManager* manager = new CProfileManager(g_GameOptions::Instance());  // never destroyed
  return *manager;
}

}  // namespace k47
