// The one application object: reads game.xml, owns the settings tree, the renderer and the
// widget manager, builds the user data folder and opens the log there, and drives start-up,
// the per-frame update and render, activation and the orderly shutdown. It reaches the
// operating system only through its system-integration adapter.
#pragma once
#include <boost/intrusive_ptr.hpp>
#include <string>

#include "vq/misc/Geometry.h"
#include "vq/misc/Types.h"

namespace vexbind {
class CHost;
}
namespace vq::graphics {
class CRenderer;
}  // namespace vq::graphics
namespace vq::gui {
class CWidgetManager;
class CBaseWindow;
}  // namespace vq::gui

namespace vq::core {

class CSettings;
class CResourceDeclarations;
class CFontManager;
class CSystemIntegration;
class CTimeManager;
class CAudioManager;
class CTextureManager;

enum LoadState {
  LoadStateNone = 0,
  LoadStateLoading = 1,
  LoadStateSuspended = 2,
  LoadStateLoaded = 3,
  LoadStateShutdown = 4,
};

enum DebugLevel { DebugNone = 0, DebugCheats = 1, DebugLight = 2, DebugHeavy = 3 };

class CApplication {
 public:
  CApplication();
  virtual ~CApplication();
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  virtual bool Init();
  virtual void DoShutdown();
  virtual void OnStop() {}
  virtual void OnSystemEvent();
  virtual void OnBind(vexbind::CHost& /*_host*/) {}
  virtual bool CanChangeScreenMode(bool _fullscreen, bool _bpp32, unsigned _width, unsigned _height);
  virtual void OnActivate(bool /*_running*/) {}
  virtual void Render(graphics::CRenderer& _renderer);
  virtual void OnUpdate() {}
  virtual void DoLoad();

  void SetSystemIntegration(CSystemIntegration* _adapter) { m_SystemIntegration = _adapter; }
  CSystemIntegration* GetSystemIntegration() const { return m_SystemIntegration; }
  CSettings& GetSettings() { return *m_Settings; }
  const CSettings& GetSettings() const { return *m_Settings; }
  graphics::CRenderer* GetRenderer() const { return m_Renderer; }
  gui::CWidgetManager* GetWidgetManager() const { return m_WidgetManager; }
  CResourceDeclarations& GetResourceDeclarations() { return *m_ResourceDeclarations; }
  const CResourceDeclarations& GetResourceDeclarations() const { return *m_ResourceDeclarations; }
  const std::u16string& GetAppDataFolder() const { return m_AppDataFolder; }
  u32 GetDebugLevel() const { return m_DebugLevel; }
  // Reaches the audio statistics too (a manager made later takes the level at Init).
  void SetDebugLevel(u32 _level);
  const std::u16string& GetWindowTitle() const { return m_WindowTitle; }
  const std::u16string& GetProduct() const { return m_Product; }
  const std::u16string& GetCompany() const { return m_Company; }
  u32 GetVersion() const { return m_Version; }
  LoadState GetLoadState() const { return m_LoadState; }

  CTimeManager* GetTimeManager() const;
  CAudioManager* GetAudioManager() const;
  CTextureManager* GetTextureManager() const;
  CFontManager* GetFontManager() const;

  void GetSourceResolution(unsigned& _width, unsigned& _height) const {
    _width = m_SourceWidth;
    _height = m_SourceHeight;
  }

  void Load();
  void Run();
  void Stop();
  void Shutdown() { m_ShutdownRequested = true; }
  void LimitFPS(unsigned _fps);
  void SetMainWindow(const boost::intrusive_ptr<gui::CBaseWindow>& _window);
  boost::intrusive_ptr<gui::CBaseWindow> GetMainWindow() const;
  boost::intrusive_ptr<gui::CBaseWindow> GetTopWindow() const;
  bool ChangeScreenMode(bool _fullscreen, bool _bpp32, unsigned _width, unsigned _height);
  void SetCursorClip(bool _enable, const misc::Rect<int>& _rect);
  bool IsActive() const { return m_IsActive && !m_IsMinimized; }
  bool IsShutdown() const { return m_IsShutdown; }

  // One frame of logic, one frame of drawing, and the reaction to activation changes.
  void Update();
  void DoRender();
  void UpdateActiveState();

  // Flags the adapter reports (activation and minimising); each re-evaluates the state.
  void SetActive(bool _active);
  void SetMinimized(bool _minimized);

  // The folder below the user's data folder that holds the log and the player's data:
  // $XDG_DATA_HOME (else ~/.local/share) / company / product.
  static std::u16string BuildAppDataFolder(const std::u16string& _company, const std::u16string& _product);
  // The title used when game.xml names none: "product major.minor" or "product full_version".
  static std::u16string DefaultWindowTitle(const std::u16string& _product, u32 _version,
                                           const std::u16string& _fullVersion);

 private:
  void ReadGameSettings();
  void LinkRenderer();
  void ApplyCursorClip();
  void PauseMedia(bool _pause, bool _video);
  void DrawLetterboxBars();

  LoadState m_LoadState = LoadStateNone;
  std::u16string m_Company;
  std::u16string m_Product;
  u32 m_Version = 0;
  std::u16string m_FullVersion;
  std::u16string m_WindowTitle;
  CSettings* m_Settings = nullptr;
  CResourceDeclarations* m_ResourceDeclarations = nullptr;
  CSystemIntegration* m_SystemIntegration = nullptr;
  graphics::CRenderer* m_Renderer = nullptr;
  gui::CWidgetManager* m_WidgetManager = nullptr;
  bool m_IsMinimized = false;
  bool m_IsActive = true;
  bool m_IsRunning = true;
  bool m_MediaPaused = false;
  u32 m_DebugLevel = 0;
  misc::Rect<int> m_CursorClipRect;
  bool m_ClipCursor = false;
  bool m_IsShutdown = false;
  bool m_ShutdownRequested = false;
  std::u16string m_AppDataFolder;
  bool m_AppDataFolderReady = false;
  u32 m_SourceWidth = 1024;
  u32 m_SourceHeight = 768;
};

extern CApplication* g_Application;

}  // namespace vq::core
