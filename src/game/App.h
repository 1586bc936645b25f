// The game's application: starts the whole game in a fixed order (engine frame, settings
// files, the main Lua state and its bindings, player data, the main script, the resource
// declarations, the quest data), adds the game's own keys and per-frame work to the engine's
// application, and hands the game to the scripts once loading has ended.
#pragma once
#include <memory>
#include <string>

#include "vq/core/Application.h"
#include "vq/core/TimerWrapper.h"
#include "vq/misc/FileWatcher.h"

namespace vq::lua {
class CLua;
}

namespace k47 {

class CFrameCounter;

class CApp : public vq::core::CApplication {
 public:
  // Frame-rate limits the debug keys move between, in steps.
  static constexpr unsigned kDefaultFps = 50;
  static constexpr unsigned kMinFps = 5;
  static constexpr unsigned kFpsStep = 5;
  // The Lua memory arena of every state.
  static constexpr vq::u32 kLuaArenaSize = 10485760;
  // The logical screen the game is drawn on.
  static constexpr unsigned kLogicalWidth = 1024;
  static constexpr unsigned kLogicalHeight = 768;
  // How often the settings watcher looks at its files.
  static constexpr vq::u32 kSettingsWatchIntervalMs = 1000;

  CApp();
  ~CApp() override;

  // The start-up. False only when the engine's own start failed (another instance runs, no
  // window system): nothing after that step has run then.
  bool Init() override;
  // The scripts save what they must ("quest.OnClose") before the loop ends.
  void OnStop() override;
  void OnSystemEvent() override;
  // The widget tree, then the frame counter in debug settings.
  void Render(vq::graphics::CRenderer& _renderer) override;
  // Reloads changed scripts, runs the script threads before the scene effects they may have
  // started, then takes in the settings files changed on disk.
  void OnUpdate() override;

  // Called once by the loading window when loading has ended: custom cursors on and loaded,
  // then the scripts' "Run" takes the game over.
  void OnLoaded();

  void SetStartupFolder(const std::u16string& _folder) { m_StartupFolder = _folder; }
  const std::u16string& GetStartupFolder() const { return m_StartupFolder; }
  // The main Lua state "main"; null before Init made it.
  vq::lua::CLua* GetLua() const { return m_Lua.get(); }
  unsigned GetFrameLimit() const { return m_FrameLimit; }

  // The frame counter's state, kept for the whole process.
  static CFrameCounter& GetFrameCounter();

 private:
  void LoadSettingsFiles();
  void CreateMainLua();
  void PrepareSaves(const std::u16string& _saves);
  void LoadPlayerData(const std::u16string& _saves);
  void RunMainScript();
  bool MainScriptDefines(const char* _function);
  void LoadResourceDeclarations();
  void ReloadChangedSettings();

  vq::core::CGroupTimerWrapper m_MainTimer;
  std::unique_ptr<vq::lua::CLua> m_Lua;
  bool m_MainScriptFailed = false;
  vq::misc::CFileWatcher m_SettingsWatcher;
  std::u16string m_StartupFolder;
  unsigned m_FrameLimit = kDefaultFps;
};

}  // namespace k47
