/*
 * Registers the game with the main state through the host, and with any further state through the
 * global "__QEBindGame" that a script calls. Each registration does its work between BeginBinding
 * and EndBinding. Both use DeclareOptionsConstants, so every state gets the same difficulty
 * constants. Only the main state also gets the options' methods, the record table, the
 * achievements and the font viewer. The script-facing achievement wrappers check their input and
 * throw standard exceptions before the store's own assertions are reached.
 */
#include "game/GameLuaBind.h"

#include <boost/intrusive_ptr.hpp>
#include <stdexcept>

#include "game/Achievements.h"
#include "game/FontViewerWindow.h"
#include "game/GameOptions.h"
#include "game/GameScriptFunctions.h"
#include "game/Profile.h"
#include "game/ProfilesLuaBind.h"
#include "game/RecordTable.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProtectedBinding.h"
#include "vq/lua/vexbind/IteratorAdapters.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/sys/Guid.h"

// The game's singletons live until the process ends.
VEXBIND_LIVES_WITH_PROCESS(k47::CAchievements);
VEXBIND_LIVES_WITH_PROCESS(k47::CGameOptions);
VEXBIND_LIVES_WITH_PROCESS(k47::CRecordTable);

namespace k47 {

namespace {

using vexbind::Class;
using vexbind::Function;
using vexbind::Namespace;

// Declares only the difficulty constants, as ints; both registrations use it.
Class<CGameOptions> DeclareOptionsConstants() {
  Class<CGameOptions> options("CGameOptions");
  options.Constant("DificultyLevelNoirmal", int(DificultyLevelNoirmal))
      .Constant("DificultyLevelHard", int(DificultyLevelHard));
  return options;
}

Class<CGameOptions> DeclareOptions() {
  // The methods are added on top of the constants class, so the main state's CGameOptions has
  // both.
  Class<CGameOptions> options = DeclareOptionsConstants();
  options.Method("UpdateLocalSettings", &CGameOptions::UpdateLocalSettings)
      .Method("Save", &CGameOptions::Save)
      .Method("RestoreOptions", &CGameOptions::RestoreOptions)
      .Method("RestoreResolution", &CGameOptions::RestoreResolution)
      .Method("GetDificultyLevel", &CGameOptions::GetDificultyLevel)
      .Method("SetDificultyLevel", &CGameOptions::SetDificultyLevel)
      .Method("GetSoundVolume", &CGameOptions::GetSoundVolume)
      .Method("SetSoundVolume", &CGameOptions::SetSoundVolume)
      .Method("GetMusicVolume", &CGameOptions::GetMusicVolume)
      .Method("SetMusicVolume", &CGameOptions::SetMusicVolume)
      .Method("GetVoiceVolume", &CGameOptions::GetVoiceVolume)
      .Method("SetVoiceVolume", &CGameOptions::SetVoiceVolume)
      .Method("GetBrightness", &CGameOptions::GetBrightness)
      .Method("SetBrightness", &CGameOptions::SetBrightness)
      .Method("GetScreenMode", &CGameOptions::GetScreenMode)
      .Method("SetScreenMode", &CGameOptions::SetScreenMode)
      .Method("GetFullScreenMode", &CGameOptions::GetFullScreenMode)
      .Method("SetFullScreenMode", &CGameOptions::SetFullScreenMode)
      .Method("ApplyOptionsChanges", &CGameOptions::ApplyOptionsChanges)
      .Method("ApplyMusicChanges", &CGameOptions::ApplyMusicChanges);
  return options;
}

// The window a holder holds; null for an empty holder.
CFontViewerWindow* HeldViewer(CFontViewerWindowPtrT* _holder) { return _holder->get(); }

// The definitions are read once: a second reading would define every achievement again, which
// the store reports as a damaged file (a development assertion).
// An id that no definition has is the script's mistake (the engine asserts it).
int AddAchievementProgress(CProfileAchievements& _achievements, const std::string& _id, int _amount) {
  // An id counts as defined when the profile's progress map contains it.
  if (!_achievements.GetProgress().count(_id)) throw std::invalid_argument("no achievement \"" + _id + "\" is defined");
  return _achievements.AddProgress(_id, _amount);
}

void LoadAchievementSettings(CAchievements& _achievements) {
  // Non-empty definitions mean they were read before, so a second call throws instead of loading.
  if (!_achievements.GetAllSettings().empty()) throw std::logic_error("the achievements' definitions are read already");
  _achievements.LoadSettings();
}

// As the engine's holders: the holder counts the window beside the count its script value
// holds, so it lives while either does, and a holder made from a holder strands nothing.
Class<CFontViewerWindowPtrT> DeclareViewerHolder() {
  Class<CFontViewerWindowPtrT> holder("CFontViewerWindowPtrT");
  // The holder converts to its window through HeldViewer, is built from a raw window pointer, and
  // gives that pointer back through get.
  holder.UpCast(&HeldViewer)
      .Constructor<CFontViewerWindow*>()
      .Method("get", &CFontViewerWindowPtrT::get)
      .HolderSwap();
  return holder;
}

// The store and its per-profile entries are never destroyed and entries are never removed,
// so a script may keep a profile's achievements as long as it likes, as with the other
// singletons' members.
void AddAchievements(Namespace& _k47) {
  // AddProgress and LoadSettings are bound to the checking wrappers above, which take the object
  // as their first argument, instead of to the classes' own methods.
  _k47.AddClass(Class<CProfileAchievements>("CProfileAchievements")
                    .Method("AddProgress", &AddAchievementProgress)
                    .Method("GetScore", &CProfileAchievements::GetScore))
      .AddClass(Class<CAchievements>("CAchievements")
                    .Method("LoadSettings", &LoadAchievementSettings)
                    .Method("GetProfileAchievements", &CAchievements::GetProfileAchievements)
                    .Method("Save", &CAchievements::Save))
      .AddNamespace(Namespace("g_Achievements").AddFunction(Function("Instance", &g_Achievements::Instance)));
}

// A script calls this with a state; BindGameToState's registration of that state runs through
// BindProtected with the label "the game".
void QEBindGame(vq::lua::CLua& _lua) { vq::lua::BindProtected(_lua, "the game", &BindGameToState); }

}  // namespace

void BindGame(vexbind::CHost& _host) {
  _host.BeginBinding();
  _host.BindFunction(Function("__QEBindGame", &QEBindGame));
  BindProfiles(_host);

  Namespace k47("k47");
  // The iterator class for the records' container goes into its own table, named "CRecordTable".
  Namespace records("CRecordTable");
  records.AddClass(vexbind::i::DeclareGenericIterator<CRecordTable::RecordsT>("RecordsIteratorT"));
  k47.AddFunction(Function("CharToInt", &CharToInt))
      .AddNamespace(Namespace("misc")
                        .AddFunction(Function("ExecuteFile", &misc::ExecuteFile))
                        .AddFunction(Function("CreateGUIDString", &vq::misc::CreateGUIDString)))
      .AddClass(DeclareOptions())
      .AddNamespace(Namespace("g_GameOptions").AddFunction(Function("Instance", &g_GameOptions::Instance)))
      .AddClass(Class<RecordInfo>("RecordInfo").Member("Name", &RecordInfo::Name).Member("Score", &RecordInfo::Score))
      .AddClass(Class<CRecordTable>("CRecordTable")
                    .Method("GetRecords", &CRecordTable::GetRecords)
                    .Method("Clear", &CRecordTable::Clear)
                    .Method("GetLastRecordPos", &CRecordTable::GetLastRecordPos)
                    .Method("AddRecord", &CRecordTable::AddRecord)
                    .Method("Save", &CRecordTable::Save))
      .AddNamespace(records)
      .AddNamespace(Namespace("g_RecordTable").AddFunction(Function("Instance", &g_RecordTable::Instance)))
      .AddClass(Class<CFontViewerWindow>("CFontViewerWindow").Base<vq::gui::CWindow>().Constructor<>())
      .AddClass(DeclareViewerHolder());
  // The achievements join the same k47 table before that table is bound.
  AddAchievements(k47);
  _host.Bind(k47);
  _host.EndBinding();
}

void BindGameToState(vq::lua::CLua& _lua) {
  _lua.BeginBinding();
  BindProfiles(_lua);
  Namespace k47("k47");
  // In this state the difficulty and the volumes are free functions, not methods of an options
  // object.
  k47.AddFunction(Function("GetDificultyLevel", &GetDificultyLevel))
      .AddFunction(Function("SetDificultyLevel", &SetDificultyLevel))
      .AddFunction(Function("GetSoundVolume", &GetSoundVolume))
      .AddFunction(Function("GetMusicVolume", &GetMusicVolume))
      .AddFunction(Function("AddEffectToWidget", &AddEffectToWidget))
      .AddFunction(Function("AddRemoveEffectToWidget", &AddRemoveEffectToWidget))
      .AddClass(DeclareOptionsConstants())
      .AddNamespace(Namespace("misc")
                        .AddFunction(Function("GetString", &misc::GetString))
                        .AddFunction(Function("RenderBorderedClip", &misc::RenderBorderedClip)));
  _lua.Bind(k47);
  _lua.EndBinding();
}

}  // namespace k47
