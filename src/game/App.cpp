#include "game/App.h"

#include <algorithm>
#include <cstdio>

#include "game/FrameCounter.h"
#include "game/GameLuaBind.h"
#include "game/GameOptions.h"
#include "game/PlayerFiles.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "game/SettingsReload.h"
#include "quest/LuaThreadManager.h"
#include "quest/QuestData.h"
#include "quest/QuestLuaBind.h"
#include "quest/SceneEffects.h"
#include "vq/core/AudioManager.h"
#include "vq/core/Settings.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/core/WindowMessages.h"
#include "vq/core/sdl/StandaloneApplicationWindows.h"
#include "vq/diag/Log.h"
#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/ResourceDeclarations.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/EditWidget.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"
#include "vq/misc/Path.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/animation/ClipsLoader.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/sound/SoundDeclarationsLoader.h"

namespace k47 {

namespace {

// Loaded into the settings tree in this order, and watched for changes while the game runs.
constexpr const char* kSettingsFiles[] = {"properties/constants.xml", "properties/effects.xml",
                                          "properties/guitemplates.xml", "properties/gui.xml"};
constexpr const char* kMainScript = "scripts/main.lua";
constexpr const char16_t* kSavesFolder = u"saves";

// The characters that edit widgets refuse to type.
constexpr char16_t kEditSymbols[] = {0x007E, 0x0060, 0x0021, 0x0040, 0x0023, 0x0024, 0x0025, 0x005E, 0x0026,
                                     0x002A, 0x0028, 0x0029, 0x005F, 0x002B, 0x003D, 0x002D, 0x003F, 0x002F,
                                     0x002E, 0x002C, 0x007C, 0x0022, 0x0027, 0x003A, 0x005B, 0x003B, 0x007B,
                                     0x005D, 0x007D, 0x005C, 0x003C, 0x003E, 0x0020, 0x0412, 0x00B1, 0x0412,
                                     0x00A7, 0x0432, 0x201E, 0x2013, 0x0000};
static_assert(sizeof(kEditSymbols) / sizeof(kEditSymbols[0]) == 41, "40 symbols and the terminator");

// One line per start-up step, so the log shows how far a start got and how long each took.
void LogStep(const char* _step) { VQ_LOG("app", vq::diag::LogInfo, "game init: %s", _step); }

}  // namespace

CApp::CApp() : m_SettingsWatcher(true, kSettingsWatchIntervalMs) {}

CApp::~CApp() {
  std::fflush(stdout);
  std::fflush(stderr);
}

CFrameCounter& CApp::GetFrameCounter() {
  static CFrameCounter* counter = new CFrameCounter();  // never destroyed, like the game's singletons
  return *counter;
}

bool CApp::Init() {
  LogStep("Lua arena");
  vexbind::CHost::SetArenaSize(kLuaArenaSize);
  vq::core::SetAdapterOption(false);
  LogStep("system integration adapter");
  // The adapter lives as long as the process: the message loop reaches it through g_Me.
  SetSystemIntegration(new vq::core::CStandaloneApplicationWindows(false));
  LogStep("frame limit");
  LimitFPS(kDefaultFps);
  if (!CApplication::Init()) return false;

  LogStep("main group timer");
  m_MainTimer.Reset(vq::core::CTimeManager::Instance()->AttachGroupTimer("main", nullptr));
  LoadSettingsFiles();
  CreateMainLua();
  const std::u16string saves = vq::misc::AppendPath(GetAppDataFolder(), kSavesFolder);
  PrepareSaves(saves);
  LogStep("logical screen 1024x768");
  GetRenderer()->SetSourceResolution(kLogicalWidth, kLogicalHeight);
  LoadPlayerData(saves);
  RunMainScript();
  LogStep("frame counter");
  GetFrameCounter().Configure(GetSettings().GetChild("settings"));
  LoadResourceDeclarations();
  LogStep("quest data");
  qe::g_QuestData::Instance().Load();
  LogStep("edit symbols");
  vq::gui::CEditWidget::SetSymbolsTable(kEditSymbols);
  LogStep("complete");
  return true;
}

void CApp::LoadSettingsFiles() {
  LogStep("settings files");
  for (const char* file : kSettingsFiles) {
    GetSettings().LoadXml(file);
    m_SettingsWatcher.WatchFile(vq::misc::AnsiToUnicode(file));
  }
}

void CApp::CreateMainLua() {
  LogStep("main Lua state");
  m_Lua.reset(new vq::lua::CLua("main", true));
  vq::lua::BindVQ(*m_Lua);
  BindGame(*m_Lua);
  qe::BindQE(*m_Lua);
}

void CApp::PrepareSaves(const std::u16string& _saves) {
  LogStep("saves folder");
  // An existing folder keeps its rights; a new one is the player's alone. A folder that cannot
  // be made is logged: the player files then fail to save, each with a line of its own.
  if (vq::misc::sys::AccessW(_saves.c_str(), 0) != 0 && PrepareSavesFolder(_saves))
    vq::misc::SetNamedFullAccess(_saves.c_str(), false);
}

void CApp::LoadPlayerData(const std::u16string& _saves) {
  LogStep("player data");
  CProfileManager& profiles = g_ProfileManager::Instance();
  CGameOptions& options = g_GameOptions::Instance();
  profiles.SetSavesFolder(_saves);
  options.SetSavesFolder(_saves);
  options.Load();
  // Selecting the current profile makes its options current and applies them.
  profiles.Load();
  // The screen mode once more (this opens the window when no profile did), then the volumes.
  options.ApplyOptionsChanges();
  options.ApplyMusicChanges();
  CRecordTable& records = g_RecordTable::Instance();
  records.SetSavesFolder(_saves);
  records.Load();
}

void CApp::RunMainScript() {
  LogStep("main script");
  m_MainScriptFailed = m_Lua->LoadScript(kMainScript) == vq::lua::CLua::ScriptLoad::Failed;
  if (MainScriptDefines("Init")) vexbind::CallLuaFunction<void>(*m_Lua, "Init");
}

// A main script that failed at start was reported then, with its file, line and reason: what
// it did not get to define is skipped, not reported missing at each call on top of that. A
// missing script is reported through the functions it lacks.
bool CApp::MainScriptDefines(const char* _function) {
  return !m_MainScriptFailed || m_Lua->IsLuaObjectExists(_function);
}

void CApp::LoadResourceDeclarations() {
  LogStep("resource declarations");
  vq::graphics::CParticlesLoader::Instance()->Load();
  vq::misc::anim::CClipsLoader::Instance()->Load();
  GetResourceDeclarations().Load("properties/fonts.xml", nullptr);
  vq::core::CTextureDeclarationsLoader* textures = vq::core::CTextureDeclarationsLoader::Instance();
  textures->LoadBindump();
  GetTextureManager()->CreateTextureInfo(textures);
  vq::graphics::CAlphaMasks::Instance()->Load();
  {
    // A game without sound declarations has nothing to add (and no data to ask for).
    vq::sound::CSoundDeclarations sounds;
    if (sounds.Load()) GetAudioManager()->AddItem(sounds);
    sounds.Release();
  }
  GetFontManager()->LoadResources(GetResourceDeclarations().GetFonts(), nullptr);
}

void CApp::OnStop() {
  if (m_Lua && MainScriptDefines("quest.OnClose")) vexbind::CallLuaFunction<bool>(*m_Lua, "quest.OnClose");
  CApplication::OnStop();
}

void CApp::OnLoaded() {
  vq::gui::CCursor* cursor = vq::gui::CCursor::Instance();
  cursor->EnableCustomCursors(true);
  cursor->LoadCustomCursors();
  if (m_Lua && MainScriptDefines("Run")) vexbind::CallLuaFunction<void>(*m_Lua, "Run");
}

void CApp::OnUpdate() {
  if (m_Lua) m_Lua->CheckFileChanges();
  qe::CLuaThreadManager::Instance().Update();
  qe::CEffectsList::Instance().Update();
  ReloadChangedSettings();
  CApplication::OnUpdate();
}

void CApp::ReloadChangedSettings() {
  if (!m_SettingsWatcher.IsFilesChanged()) return;
  for (const std::u16string& file : m_SettingsWatcher.GetChangedFiles())
    ReloadSettingsFile(GetSettings(), vq::misc::UnicodeToAnsi(file));
  m_SettingsWatcher.ResetChanges();
}

void CApp::Render(vq::graphics::CRenderer& _renderer) {
  CApplication::Render(_renderer);
  CFrameCounter& counter = GetFrameCounter();
  if (GetDebugLevel() > vq::core::DebugNone && counter.IsShown()) counter.Draw(_renderer);
}

void CApp::OnSystemEvent() {
  using namespace vq::core::win;
  const vq::core::EventRecord& event = GetSystemIntegration()->GetCurrentEvent();
  if (GetDebugLevel() >= vq::core::DebugLight && event.message == WM_KEYDOWN) {
    // The limit is applied on every press, also at either end, so a press restarts pacing
    // that something else switched off.
    if (event.wParam == static_cast<vq::u32>(VK_PRIOR)) {
      m_FrameLimit = std::min(m_FrameLimit + kFpsStep, kDefaultFps);
      LimitFPS(m_FrameLimit);
    } else if (event.wParam == static_cast<vq::u32>(VK_NEXT)) {
      m_FrameLimit = std::max(m_FrameLimit - kFpsStep, kMinFps);
      LimitFPS(m_FrameLimit);
    }
  }
  CApplication::OnSystemEvent();
}

}  // namespace k47
