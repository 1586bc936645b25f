/*
 * Runs the engine's program. The constructor builds the settings, renderer and widget manager,
 * reads game.xml and prepares the user data folder. Init then needs a system integration adapter:
 * it checks for a single instance, opens the log and starts the adapter. The adapter's loop drives
 * Update and DoRender and hands window messages to OnSystemEvent, which tracks focus and
 * minimizing. UpdateActiveState turns those into pausing time and media and releasing capture and
 * the cursor clip. Screen mode changes pick a resolution, fit a window to the work area and the
 * source aspect, then reapply the clip. DoShutdown runs once, from a request in Update or from the
 * destructor.
 */
#include "vq/core/Application.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "vq/core/AudioManager.h"
#include "vq/core/SystemInput.h"
#include "vq/core/FrameTimer.h"
#include "vq/core/Settings.h"
#include "vq/core/SystemIntegration.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/core/WindowMessages.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Flash.h"
#include "vq/graphics/FontManager.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/ResourceDeclarations.h"
#include "vq/graphics/VideoPlayer.h"
#include "vq/gui/Cursor.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/gui/WidgetManager.h"
#include "vq/lua/Lua.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/FileSystem.h"
#include "vq/misc/sys/Thread.h"
#include "vq/misc/sys/UserFolders.h"
#include "vq/replay/Playback.h"
#include "vq/replay/Record.h"

namespace vq::core {

// Set by the constructor; the destructor clears it only while it still names this application.
CApplication* g_Application = nullptr;

namespace {

constexpr u32 kLetterboxColor = 0xFF000000;
constexpr const char* kGameXml = "game.xml";
constexpr const char16_t* kLogFile = u"/log.vqlog";
// Below the user data root, for a game that names neither its company nor its product.
constexpr const char16_t* kEngineDataFolder = u"/k47";
// An inactive program idles this long per pass instead of running frames.
constexpr unsigned kInactiveSleepMs = 50;
// Larger than any work area, far below int's range.
constexpr unsigned kLargestWindowSide = 1u << 20;

// A client side that leaves the window's frame and a margin inside the work area. The work
// area is whatever the video driver reports (a virtual display reports any mode a script
// set), so the sum is taken wide and the side kept between 1 and the largest window.
unsigned FitToWorkArea(int _work, int _window, unsigned _client) {
  // Example: a work area of 1000 and a window of 1030 around a client of 1000 give a frame of 30,
  // and the client fits at 1000 - 30 - 15 = 955.
  const long long frame = static_cast<long long>(_window) - _client;
  const long long fitted = static_cast<long long>(_work) - frame - 15;
  return static_cast<unsigned>(std::clamp<long long>(fitted, 1, kLargestWindowSide));
}

std::u16string FormattedSetting(const CSettingsGroup& _group, const char* _key) {
  return misc::g_StringTable::Instance().FormatByStringsID(_group.GetValue(_key).c_str());
}

// The engine cursor follows the system cursor only while it is over the window.
bool IsPointerInClientArea(CSystemIntegration& _adapter) {
  // Without a window the pointer counts as outside, so the engine cursor is not updated.
  if (!_adapter.GetWnd()) return false;
  misc::Vector<int> pointer;
  _adapter.GetCursorPos(pointer);
  _adapter.ScreenToClient(pointer);
  misc::Rect<int> client;
  _adapter.GetClientRect(client);
  // Right and bottom edges are exclusive: a pointer at x equal to the client width is outside.
  return pointer.x >= client.X && pointer.x < client.X + client.Width && pointer.y >= client.Y &&
         pointer.y < client.Y + client.Height;
}

bool IsReplayHotkey(const EventRecord& _event) {
  const u32 held = GetHeldModifierKeys();
  // Alt and Control must both be held; other held modifiers do not stop the match, and P works in
  // either case.
  return _event.message == win::WM_KEYDOWN && (held & HeldAlt) && (held & HeldControl) &&
         (_event.wParam == 'P' || _event.wParam == 'p');
}

}  // namespace

std::u16string CApplication::DefaultWindowTitle(const std::u16string& _product, u32 _version,
                                                const std::u16string& _fullVersion) {
  // A full version string wins. Otherwise the number is split at hundreds: 102 gives "1.2" and 150
  // gives "1.50".
  if (!_fullVersion.empty()) return _product + u" " + _fullVersion;
  return _product + u" " + misc::FormatW(u"%i", _version / 100) + u"." +
         misc::FormatW(u"%i", _version % 100);
}

std::u16string CApplication::BuildAppDataFolder(const std::u16string& _company,
                                                const std::u16string& _product) {
  std::u16string folder = misc::Utf8ToUtf16(misc::sys::GetUserDataRoot());
  // Without either name (no usable game.xml) the engine's own folder, never the data root
  // that every program shares.
  if (_company.empty() && _product.empty()) return folder + kEngineDataFolder;
  // The names come from game.xml: each stays one folder level below the data root.
  for (const std::u16string* name : {&_company, &_product})
    if (!name->empty()) folder += u"/" + misc::sys::SafeFolderName(*name);
  return folder;
}

// The managers exist before LinkRenderer hands the renderer callbacks that call into them.
CApplication::CApplication() {
  m_Settings = new CSettings();
  m_ResourceDeclarations = new CResourceDeclarations();
  m_Renderer = new graphics::CRenderer();
  m_WidgetManager = new gui::CWidgetManager();
  LinkRenderer();

  CTimeManager* time = CTimeManager::Instance();
  // The C random generator is seeded from the time manager's current time.
  std::srand(static_cast<unsigned>(time->GetTime()));
  g_Application = this;

  misc::g_StringTable::Instance().Load();
  // Company and product must be read before the data folder name is built from them.
  ReadGameSettings();

  m_AppDataFolder = BuildAppDataFolder(m_Company, m_Product);
  // The user's own rights only: the folder holds the player's saves and the log.
  m_AppDataFolderReady = misc::sys::CreateFolder(m_AppDataFolder.c_str());
  if (!m_AppDataFolderReady) {
    // errno is copied before the Report call, whose own work may overwrite it.
    const int error = errno;
    diag::CLog::Instance()->Report("app", "cannot create the user data folder \"%s\": %s; no log is written",
                                   misc::Utf16ToUtf8(m_AppDataFolder), std::strerror(error));
  }
  // The log itself opens once Init knows that no other instance owns this folder.
  if (m_AppDataFolderReady && m_Company.empty() && m_Product.empty()) {
    diag::CLog::Instance()->Report("app", "%s names no company or product: the log is written to \"%s%s\"", kGameXml,
                                   misc::Utf16ToUtf8(m_AppDataFolder), misc::Utf16ToUtf8(kLogFile));
  }
  VQ_LOG("app", diag::LogInfo, "app created");
}

void CApplication::ReadGameSettings() {
  // A missing or unreadable game.xml is reported but is not fatal. The game pack tells the two
  // cases apart for the message.
  if (!CSettings::LoadXml(*m_Settings, kGameXml)) {
    std::u16string folder;
    misc::sys::GetCurrentFolder(folder);
    const bool present = misc::g_GamePack::Instance().Access(kGameXml);
    diag::CLog::Instance()->Report("app", "%s %s in the working folder \"%s\"; the game runs without its settings",
                                   kGameXml, present ? "is not a readable XML file" : "is missing",
                                   misc::Utf16ToUtf8(folder));
  }
  const CSettingsGroup& settings = m_Settings->GetChild("settings");
  m_DebugLevel = settings.GetUInt("debug");
  m_Company = FormattedSetting(settings, "company");
  m_Product = FormattedSetting(settings, "product");
  m_Version = settings.GetUInt("version");
  m_FullVersion = misc::Utf8ToUtf16(settings.GetValue("full_version"));
  m_WindowTitle = FormattedSetting(settings, "window_title");
  // Without a window_title, the title is built from the product and version.
  if (m_WindowTitle.empty()) m_WindowTitle = DefaultWindowTitle(m_Product, m_Version, m_FullVersion);
}

CApplication::~CApplication() {
  // In the destructor the derived part is already gone, so this is CApplication's own DoShutdown.
  // It returns at once if shutdown already ran.
  CApplication::DoShutdown();
  VQ_LOG("app", diag::LogInfo, "app destroyed");
  diag::CLog::Instance()->Flush();
  if (g_Application == this) g_Application = nullptr;
}

void CApplication::LinkRenderer() {
  graphics::RendererLinks links;
  // Each link reads the adapter only when called, so these links answer null or false until an
  // adapter with a window is set.
  links.MainWindow = [this]() -> void* {
    return m_SystemIntegration ? m_SystemIntegration->GetWnd() : nullptr;
  };
  links.ClientSize = [this](u32& _width, u32& _height) {
    if (!m_SystemIntegration || !m_SystemIntegration->GetWnd()) return false;
    misc::Rect<int> client;
    m_SystemIntegration->GetClientRect(client);
    _width = static_cast<u32>(client.Width);
    _height = static_cast<u32>(client.Height);
    return true;
  };
  links.ChangeScreenMode = [this](bool _fullscreen, bool _bpp32, u32 _width, u32 _height) {
    ChangeScreenMode(_fullscreen, _bpp32, _width, _height);
  };
  links.SourceResolution = [this]() {
    return misc::Vector<int>(static_cast<int>(m_SourceWidth), static_cast<int>(m_SourceHeight));
  };
  links.ReleaseSurfaces = [this](bool _defaultPoolOnly) {
    if (_defaultPoolOnly)
      GetTextureManager()->ReleaseDefaultPoolSurfaces();
    else
      GetTextureManager()->ReleaseAllSurfaces();
  };
  links.ScreenTransformChanged = [this](const misc::Rect<float>& _active, const misc::Vector<float>& _scale) {
    m_WidgetManager->SetScreenTransform(_active, _scale);
  };
  m_Renderer->SetLinks(std::move(links));
}

CTimeManager* CApplication::GetTimeManager() const { return CTimeManager::Instance(); }
CAudioManager* CApplication::GetAudioManager() const { return CAudioManager::Instance(); }
CTextureManager* CApplication::GetTextureManager() const { return CTextureManager::Instance(); }
CFontManager* CApplication::GetFontManager() const { return CFontManager::Instance(); }

void CApplication::SetDebugLevel(u32 _level) {
  m_DebugLevel = _level;
  // Only a manager that exists: the level must not open the audio device on its own.
  if (CAudioManager::HasInstance()) GetAudioManager()->SetDebugLevel(int(_level));
}

bool CApplication::Init() {
  VQ_LOG("app", diag::LogInfo, "app init...");
  VQ_ASSERT_TEXT(m_SystemIntegration != 0,
                 "m_SystemIntegration != 0 && L\"System Integration Adapter should be set before CApplication::Init()\"");
  // Without an adapter, Init fails right after the assert and sets nothing else up.
  if (!m_SystemIntegration) return false;
  m_Renderer->EnumerateResolutions();
  gui::RegisterStandardWidgetTypes();
  bool allOnDemand = true;
  // Starts true and is changed only by an all_on_demand setting.
  m_Settings->GetChild("settings").ReadBool("all_on_demand", allOnDemand);
  if (!m_SystemIntegration->CheckSingleInstance()) {
    // The running instance owns the log: this start leaves it alone.
    diag::CLog::Instance()->Report("app", "\"%s\" is already running: it was asked to bring its window to the front",
                                   misc::Utf16ToUtf8(m_Product));
    diag::CLog::Instance()->StayClosed();
    return false;
  }
  // The log opens only here, after the single-instance check. If the data folder could not be
  // made, the log stays closed for the run.
  if (m_AppDataFolderReady)
    diag::CLog::Instance()->Open((m_AppDataFolder + kLogFile).c_str());
  else
    diag::CLog::Instance()->StayClosed();
  if (!m_SystemIntegration->Init()) {
    VQ_LOG("app", diag::LogError, "error in m_SystemIntegration->Init");
    return false;
  }
  // Loading modes and the audio debug level are applied only after the adapter's Init succeeded.
  GetTextureManager()->SetAllOnDemand(allOnDemand);
  GetAudioManager()->SetLoadAllOnDemand(allOnDemand);
  GetAudioManager()->SetDebugLevel(m_DebugLevel);
  VQ_LOG("app", diag::LogInfo, "app init complete...");
  return true;
}

void CApplication::DoLoad() {
  VQ_LOG("app", diag::LogTrace, "CApplication::DoLoad() start");
  VQ_LOG("app", diag::LogTrace, "CApplication::DoLoad() end");
}

void CApplication::Load() {
  VQ_LOG("app", diag::LogInfo, "loading...");
  m_LoadState = LoadStateLoading;
  DoLoad();
  // If a shutdown happens during DoLoad, the state stays at shutdown instead of becoming loaded.
  if (m_LoadState != LoadStateShutdown) m_LoadState = LoadStateLoaded;
  VQ_LOG("app", diag::LogInfo, "loading complete");
}

void CApplication::Run() {
  if (m_SystemIntegration) m_SystemIntegration->Run();
}

void CApplication::Stop() {
  OnStop();
  if (m_SystemIntegration) m_SystemIntegration->Stop();
}

void CApplication::LimitFPS(unsigned _fps) { g_FrameTimer.Start(_fps); }

void CApplication::SetMainWindow(const boost::intrusive_ptr<gui::CBaseWindow>& _window) {
  m_WidgetManager->SetMainWindow(_window);
}

boost::intrusive_ptr<gui::CBaseWindow> CApplication::GetMainWindow() const {
  return m_WidgetManager->GetMainWindow();
}

boost::intrusive_ptr<gui::CBaseWindow> CApplication::GetTopWindow() const {
  boost::intrusive_ptr<gui::CBaseWindow> window = GetMainWindow();
  while (window && window->GetChildWindow()) window = window->GetChildWindow();
  return window;
}

bool CApplication::CanChangeScreenMode(bool, bool, unsigned, unsigned) { return true; }

bool CApplication::ChangeScreenMode(bool _fullscreen, bool _bpp32, unsigned _width, unsigned _height) {
  const u32 oldWidth = m_Renderer->GetWidth();
  const u32 oldHeight = m_Renderer->GetHeight();
  const bool old32 = m_Renderer->Is32BPP();
  const bool oldFullscreen = m_Renderer->IsFullscreen();

  // A zero side means the screen's own size, full screen and 32 bpp.
  if (_width == 0 || _height == 0) {
    m_SystemIntegration->GetScreenSize(_width, _height);
    _fullscreen = true;
    _bpp32 = true;
  }
  if (_fullscreen) {
    graphics::CRenderer::ResolutionsT resolutions;
    m_Renderer->GetAvailableResolutions(resolutions);
    bool sizeMatched = false;
    bool exact = false;
    for (const auto& r : resolutions) {
      // A resolution matches in either orientation: 768x1024 matches a request for 1024x768.
      const bool sameSize = (r.Width == _width && r.Height == _height) ||
                            (r.Width == _height && r.Height == _width);
      if (!sameSize) continue;
      sizeMatched = true;
      if (r.Bpp32 == _bpp32) {
        exact = true;
        break;
      }
    }
    // If no size matched, the first listed resolution is taken whole. If the size matched but not
    // the depth, the other depth is used, since that size offers it.
    if (!sizeMatched && !resolutions.empty()) {
      _width = resolutions.front().Width;
      _height = resolutions.front().Height;
      _bpp32 = resolutions.front().Bpp32;
    } else if (sizeMatched && !exact) {
      _bpp32 = !_bpp32;
    }
  }

  // Time stays paused while the mode changes and resumes below whether or not the change worked.
  GetTimeManager()->Pause(true);
  // Leaving full screen: the device's default-pool resources go before the device is
  // re-created windowed by InitWindow below.
  if (oldFullscreen && !_fullscreen) m_Renderer->ReleaseGraphics(true);
  if (!_fullscreen) {
    // A window larger than the work area is shrunk to it below; sizes past int's range (a
    // script may ask for any) would overflow on the way.
    _width = std::min(_width, kLargestWindowSide);
    _height = std::min(_height, kLargestWindowSide);
    // ClientToWindowRect grows the rect by the window frame, so the window-minus-client difference
    // that FitToWorkArea treats as the frame comes from here.
    misc::Rect<int> window(0, 0, static_cast<int>(_width), static_cast<int>(_height));
    m_SystemIntegration->ClientToWindowRect(window);
    // SDL sizes windows in the desktop's logical units, so the display scale is 1 here.
    misc::Rect<int> work;
    m_SystemIntegration->GetWorkArea(work);
    if (window.Width > work.Width || window.Height > work.Height) {
      _width = FitToWorkArea(work.Width, window.Width, _width);
      _height = FitToWorkArea(work.Height, window.Height, _height);
    }
    VQ_ASSERT_TEXT(_width && _height, "res.Width && res.Height");
    VQ_ASSERT_TEXT(m_SourceWidth && m_SourceHeight, "source_res.X && source_res.Y");
    // Example: 1600x900 with a 1024x768 source gives a of about 1.78 and s of about 1.33. The
    // width becomes 1600 * 1.33 / 1.78 = 1200, so the window is 1200x900.
    if (_width && _height && m_SourceWidth && m_SourceHeight) {
      const float a = static_cast<float>(_width) / static_cast<float>(_height);
      const float s = static_cast<float>(m_SourceWidth) / static_cast<float>(m_SourceHeight);
      // A side never reaches 0, however narrow the work area made the other.
      if (a - s > 0.01f)
        _width = std::max(1u, static_cast<unsigned>(static_cast<float>(_width) * s / a));
      else if (a - s < 0.01f)
        _height = std::max(1u, static_cast<unsigned>(static_cast<float>(_height) * a / s));
    }
  }

  VQ_LOG("app", diag::LogInfo, "change screen mode...");
  // Steps run in order: the CanChangeScreenMode hook, then the adapter, then the renderer; a
  // failing step skips the rest.
  bool result = CanChangeScreenMode(_fullscreen, _bpp32, _width, _height) &&
                m_SystemIntegration->SetScreenMode(_fullscreen, _bpp32, _width, _height) &&
                m_Renderer->InitWindow(_fullscreen, _bpp32, _width, _height);
  if (result) {
    // True only when something actually changed, so asking for the current mode returns false.
    result = m_Renderer->GetWidth() != oldWidth || m_Renderer->GetHeight() != oldHeight ||
             m_Renderer->Is32BPP() != old32 || m_Renderer->IsFullscreen() != oldFullscreen;
    if (result) VQ_LOG("app", diag::LogInfo, "screen mode changed");
  }
  GetTimeManager()->Pause(false);
  // Marked not minimized after a mode change; UpdateActiveState may then resume time and media.
  m_IsMinimized = false;
  UpdateActiveState();
  ApplyCursorClip();
  VQ_LOG("app", diag::LogInfo, "change screen mode complete");
  return result;
}

void CApplication::SetCursorClip(bool _enable, const misc::Rect<int>& _rect) {
  // The rect is kept in source coordinates even when clipping is disabled, so ApplyCursorClip can
  // map it again after moves and mode changes.
  m_ClipCursor = _enable;
  m_CursorClipRect = _rect;
  if (_enable)
    ApplyCursorClip();
  else
    ClipSystemCursor(nullptr);
}

void CApplication::ApplyCursorClip() {
  if (!m_ClipCursor || !m_SystemIntegration) return;
  const misc::Rect<float> active = m_Renderer->GetActiveRect();
  const misc::Vector<float> scale = m_Renderer->GetScale();
  // Source coordinates become client pixels: x 100 with scale 2 and active.X 80 gives 280. Both
  // corners then go to screen coordinates.
  misc::Vector<int> a(static_cast<int>(m_CursorClipRect.X * scale.x + active.X),
                      static_cast<int>(m_CursorClipRect.Y * scale.y + active.Y));
  misc::Vector<int> b(static_cast<int>((m_CursorClipRect.X + m_CursorClipRect.Width) * scale.x + active.X),
                      static_cast<int>((m_CursorClipRect.Y + m_CursorClipRect.Height) * scale.y + active.Y));
  m_SystemIntegration->ClientToScreen(a);
  m_SystemIntegration->ClientToScreen(b);
  const misc::Rect<int> screen(a.x, a.y, b.x - a.x, b.y - a.y);
  ClipSystemCursor(&screen);
}

void CApplication::DoShutdown() {
  // Runs once: after a requested shutdown, the destructor's call returns here.
  if (m_IsShutdown) return;
  VQ_LOG("app", diag::LogTrace, "shutdown...");
  m_LoadState = LoadStateShutdown;
  m_WidgetManager->Clear();
  m_Renderer->ReleaseGraphics(false);
  if (m_SystemIntegration) m_SystemIntegration->Shutdown();
  ClipSystemCursor(nullptr);
  g_FrameTimer.Stop();
  // The video worker reads files of the data pack and writes to the log: it ends first.
  graphics::CVideoPlayer::StopDecoding();
  m_IsShutdown = true;
  VQ_LOG("app", diag::LogInfo, "shutdown complete...");
}

void CApplication::Render(graphics::CRenderer& _renderer) { m_WidgetManager->Draw(_renderer); }

void CApplication::Update() {
  // Someone following the log sees the lines of a quiet game too.
  diag::CLog::Instance()->FlushIfDue();
  if (!IsActive()) {
    misc::sys::Sleep(kInactiveSleepMs);
    if (m_LoadState != LoadStateLoading && m_LoadState != LoadStateSuspended) return;
  }
  g_FrameTimer.Wait();
  replay::g_Playback::Instance().Update(*m_WidgetManager, *m_Renderer, m_SystemIntegration);
  lua::CLua::Tick();
  m_WidgetManager->Update();
  GetTimeManager()->Tick();
  GetAudioManager()->Update();
  GetTextureManager()->Update();
  OnUpdate();
  if (m_SystemIntegration && IsPointerInClientArea(*m_SystemIntegration)) gui::CCursor::Instance()->Update();
  // A requested shutdown takes effect at the end of a pass, never partway through an update.
  if (m_ShutdownRequested) DoShutdown();
}

void CApplication::DoRender() {
  // A pending screen mode request is processed even while inactive, but not while minimized.
  if (!m_IsMinimized) m_Renderer->ProcessScreenModeRequest();
  if (m_IsShutdown || m_IsMinimized || !m_IsActive) return;
  if (!m_Renderer->BeginScene()) return;
  Render(*m_Renderer);
  replay::g_Playback::Instance().DrawMark(*m_Renderer);
  replay::g_Record::Instance().DrawMark(*m_Renderer);
  gui::CCursor::Instance()->Draw(m_Renderer);
  // Drawn last, the bars cover anything that reached the margins, the cursor included.
  DrawLetterboxBars();
  m_Renderer->EndScene();
}

void CApplication::DrawLetterboxBars() {
  const misc::Rect<float> active = m_Renderer->GetActiveRect();
  const misc::Vector<float> scale = m_Renderer->GetScale();
  const misc::Vector<int> source = m_Renderer->GetSourceResolution();
  const float W = static_cast<float>(source.x);
  const float H = static_cast<float>(source.y);
  auto bar = [&](float _x, float _y, float _width, float _height) {
    m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(_x, _y, _width, _height)), kLetterboxColor);
  };
  // Bars lie in source coordinates outside 0..W or 0..H. With active.X 160 and scale 2, k is 80
  // and the bars span -80..0 and W..W+80. Side bars take precedence over top and bottom ones.
  if (active.X > 0) {
    const float k = active.X / scale.x;
    bar(-k, 0, k, H);
    bar(W, 0, k, H);
  } else if (active.Y > 0) {
    const float k = active.Y / scale.y;
    bar(0, -k, W, k);
    bar(0, H, W, k);
  }
}

void CApplication::PauseMedia(bool _pause, bool _video) {
  // Audio and Flash always; the current video only when _video is set, which a plain minimize does
  // not do.
  GetAudioManager()->PauseAll(_pause);
  graphics::CFlash::PauseAll(_pause);
  if (!_video) return;
  if (_pause)
    graphics::CVideoPlayer::PauseCurrent();
  else
    graphics::CVideoPlayer::ResumeCurrent();
}

void CApplication::UpdateActiveState() {
  // Acts only when the running state flips, so repeated activate or size messages do nothing.
  const bool running = m_IsActive && !m_IsMinimized;
  if (running == m_IsRunning) return;
  m_IsRunning = running;
  // While loading, losing focus does not pause time; regaining it always resumes time.
  if (running || m_LoadState != LoadStateLoading) GetTimeManager()->Pause(!running);
  if (running) {
    // Frames were not drawn meanwhile: the first one back is presented whatever it holds.
    m_Renderer->GetRenderDevice().InvalidateShownFrame();
    // A load marked suspended by a full-screen focus loss goes back to loading.
    if (m_LoadState == LoadStateSuspended) m_LoadState = LoadStateLoading;
    ApplyCursorClip();
    if (m_MediaPaused) {
      PauseMedia(false, true);
      m_MediaPaused = false;
    }
  } else {
    // Only a full-screen load is marked suspended; Update still runs passes for both states.
    if (m_Renderer->IsFullscreen() && m_LoadState == LoadStateLoading) m_LoadState = LoadStateSuspended;
    // While not running, the mouse capture, the cursor clip and a hidden system cursor are all
    // released.
    m_WidgetManager->ReleaseMouseCapture();
    ClipSystemCursor(nullptr);
    if (m_SystemIntegration) m_SystemIntegration->ShowCursor(true);
    if (!m_MediaPaused) {
      PauseMedia(true, true);
      m_MediaPaused = true;
    }
  }
  OnActivate(running);
}

void CApplication::SetActive(bool _active) {
  if (m_IsActive == _active) return;
  m_IsActive = _active;
  UpdateActiveState();
}

void CApplication::SetMinimized(bool _minimized) {
  if (m_IsMinimized == _minimized) return;
  m_IsMinimized = _minimized;
  UpdateActiveState();
}

void CApplication::OnSystemEvent() {
  using namespace win;
  EventRecord& event = m_SystemIntegration->GetCurrentEvent();
  // After shutdown, every message gets only the default handling.
  if (m_IsShutdown) {
    m_SystemIntegration->DefaultEventHandler();
    return;
  }
  switch (event.message) {
    case WM_MOVE:
      if (!m_Renderer->IsFullscreen()) ApplyCursorClip();
      break;
    case WM_SIZE: {
      m_Renderer->GetRenderDevice().InvalidateShownFrame();
      // Minimizing pauses audio and Flash but not video. m_MediaPaused is shared with
      // UpdateActiveState, so media is never paused or resumed twice.
      const bool minimized = event.wParam == SIZE_MINIMIZED;
      if (minimized != m_IsMinimized) {
        m_IsMinimized = minimized;
        if (minimized && !m_MediaPaused) {
          PauseMedia(true, false);
          m_MediaPaused = true;
        } else if (!minimized && m_MediaPaused) {
          PauseMedia(false, false);
          m_MediaPaused = false;
        }
      }
      UpdateActiveState();
      break;
    }
    case WM_CLOSE:
    case WM_QUIT:
    case WM_ENDSESSION:
      Stop();
      break;
    case WM_ACTIVATEAPP:
      // Sets the flag directly, unlike SetActive, then recomputes the running state.
      m_IsActive = event.wParam != 0;
      UpdateActiveState();
      break;
    case WM_SETCURSOR:
      gui::CCursor::Instance()->Update();
      break;
    case WM_KEYDOWN:
      // The replay key is the engine's own: it reaches neither the widgets nor the system.
      if (IsReplayHotkey(event)) {
        replay::g_Playback::Instance().Toggle();
        event.result = 1;
        return;
      }
      break;
    default:
      break;
  }
  // Widgets get messages only while the program is active; every message except the replay key
  // also reaches the default handler.
  if (IsActive()) m_WidgetManager->ProcessMessage(event.hwnd, event.message, event.wParam, event.lParam);
  m_SystemIntegration->DefaultEventHandler();
}

}  // namespace vq::core
