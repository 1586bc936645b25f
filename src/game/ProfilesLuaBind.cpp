/*
 * Declares to the script host, under the table k47, the accessor g_ProfileManager.Instance, the
 * manager's methods and the profile class with its step and level-state constants. Scripts reach
 * the one manager through Instance, and reach profiles through the manager's getters, through
 * CreateProfile or through the profile's own constructor. Both classes are built first and then
 * handed to the namespace, which is bound in one call at the end.
 */
#include "game/ProfilesLuaBind.h"

#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "vq/lua/Lua.h"
#include "vq/lua/vexbind/VexBind.h"

VEXBIND_LIVES_WITH_PROCESS(k47::CProfileManager);

namespace k47 {

void BindProfiles(vexbind::CHost& _host) {
  using vexbind::Class;
  using vexbind::Function;
  using vexbind::Namespace;
  using Text = std::u16string;

  // Profiles reach scripts by pointer; those from GetProfile are const, so only the getters
  // apply to them. Each script object holds a count of its profile, so a profile deleted
  // from the manager stays usable, detached from the list, while a script keeps it.
  Class<CProfileManager> manager("CProfileManager");
  // SetCurrentProfile and GetProfile are overloaded, so an explicit member-pointer cast picks each
  // overload, and both overloads are registered under the same script name. GetCurrentProfile and
  // CreateProfile return non-const profiles, so scripts can use the setters on those.
  manager.Method("Save", &CProfileManager::Save)
      .Method("SetCurrentProfile", static_cast<void (CProfileManager::*)(const Text&)>(&CProfileManager::SetCurrentProfile))
      .Method("SetCurrentProfile", static_cast<void (CProfileManager::*)(vq::u32)>(&CProfileManager::SetCurrentProfile))
      .Method("EnumProfiles", &CProfileManager::EnumProfiles)
      .Method("GetProfile", static_cast<const CProfile* (CProfileManager::*)(vq::u32) const>(&CProfileManager::GetProfile),
              vexbind::HoldResult())
      .Method("GetProfile",
              static_cast<const CProfile* (CProfileManager::*)(const Text&) const>(&CProfileManager::GetProfile),
              vexbind::HoldResult())
      .Method("GetCurrentProfile", &CProfileManager::GetCurrentProfile, vexbind::HoldResult())
      .Method("Rename", &CProfileManager::Rename)
      .Method("DeleteProfile", &CProfileManager::DeleteProfile)
      .Method("CreateProfile", &CProfileManager::CreateProfile, vexbind::HoldResult())
      .Method("GetSavesFolder", &CProfileManager::GetSavesFolder)
      .Method("CompareWithoutCase", &CProfileManager::CompareWithoutCase);

  // The default constructor lets a script make a CProfile of its own, outside CreateProfile, so
  // that profile is not in the manager's list.
  Class<CProfile> profile("CProfile");
  profile.Constructor<>()
      .Constant("GameStepTypeLevel", CProfile::GameStepTypeLevel)
      .Constant("GameStepTypeComics", CProfile::GameStepTypeComics)
      .Constant("LevelStateTypeNew", CProfile::LevelStateTypeNew)
      .Constant("LevelStateTypeInGame", CProfile::LevelStateTypeInGame)
      .Constant("LevelStateTypeFinished", CProfile::LevelStateTypeFinished)
      .Method("GetName", &CProfile::GetName)
      .Method("SetName", &CProfile::SetName)
      .Method("GetGUID", &CProfile::GetGUID)
      .Method("GetGameGUID", &CProfile::GetGameGUID)
      .Method("SetGameGUID", &CProfile::SetGameGUID)
      .Method("GetStep", &CProfile::GetStep)
      .Method("SetStep", &CProfile::SetStep)
      .Method("GetStepType", &CProfile::GetStepType)
      .Method("GetPointsCount", &CProfile::GetPointsCount)
      .Method("GetHintsCount", &CProfile::GetHintsCount)
      .Method("GetThermometerPoints", &CProfile::GetThermometerPoints)
      .Method("GetAlphaThermometerPoints", &CProfile::GetAlphaThermometerPoints)
      .Method("GetLevelState", &CProfile::GetLevelState)
      .Method("GetHintsUseCount", &CProfile::GetHintsUseCount)
      .Method("GetHintsUseFlag", &CProfile::GetHintsUseFlag)
      .Method("SetStepType", &CProfile::SetStepType)
      .Method("SetPointsCount", &CProfile::SetPointsCount)
      .Method("SetHintsCount", &CProfile::SetHintsCount)
      .Method("SetThermometerPoints", &CProfile::SetThermometerPoints)
      .Method("SetAlphaThermometerPoints", &CProfile::SetAlphaThermometerPoints)
      .Method("SetLevelState", &CProfile::SetLevelState)
      .Method("SetHintsUseCount", &CProfile::SetHintsUseCount)
      .Method("SetHintsUseFlag", &CProfile::SetHintsUseFlag)
      .Method("GetSaveFileName", &CProfile::GetSaveFileName);

  // Instance is a free function in the nested namespace, so a script gets the manager with
  // k47.g_ProfileManager.Instance(). The manager and profile classes sit beside it in k47.
  Namespace k47("k47");
  k47.AddNamespace(Namespace("g_ProfileManager").AddFunction(Function("Instance", &g_ProfileManager::Instance)))
      .AddClass(manager)
      .AddClass(profile);
  // Bind comes last, after both classes are complete and added, so the host receives the whole
  // table at once.
  _host.Bind(k47);
}

}  // namespace k47
