#include "vq/core/sdl/StandaloneApplicationWindows.h"

#include <cstdlib>
#include <cstring>

#include "vq/core/Application.h"
#include "vq/core/WindowMessages.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/Utf.h"
#include "vq/misc/sys/QuitSignals.h"

namespace vq::core {

using namespace win;

CStandaloneApplicationWindows* g_Me = nullptr;

namespace {

// Without a display SDL falls back to a video driver that draws nowhere, and the game would
// run unseen; a driver chosen through SDL_VIDEODRIVER was asked for and says nothing.
void ReportInvisibleWindow() {
  static bool s_Reported = false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  if (s_Reported || !driver || (chosen && *chosen)) return;
  if (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return;
  s_Reported = true;
  diag::CLog::Instance()->Report("app",
                                 "no display found (DISPLAY and WAYLAND_DISPLAY are not usable): SDL chose its "
                                 "\"%s\" video driver, and the window cannot be seen",
                                 driver);
}

bool EnsureVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // The program reads its quit signals itself; SDL's handlers would only stand in the way.
  if (misc::sys::CQuitSignals::Active()) SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
    ReportInvisibleWindow();
    return true;
  }
  VQ_LOG("app", diag::LogError, "SDL video initialisation failed: %s", SDL_GetError());
  return false;
}

}  // namespace

CStandaloneApplicationWindows::CStandaloneApplicationWindows(bool _resizable) : m_Resizable(_resizable) {
  VQ_ASSERT(g_Me == 0);
  g_Me = this;
  ReadDisplayMode();
}

CStandaloneApplicationWindows::~CStandaloneApplicationWindows() {
  if (g_Me == this) g_Me = nullptr;
}

void CStandaloneApplicationWindows::ReadDisplayMode() {
  m_DisplayMode = SDL_DisplayMode{};
  if (EnsureVideo()) SDL_GetDesktopDisplayMode(0, &m_DisplayMode);
}

bool CStandaloneApplicationWindows::Init() {
  const bool success = EnsureVideo();
  VQ_ASSERT_TEXT(success, "success && L\"Cannot register VQMainWindow class\"");
  return success;
}

void CStandaloneApplicationWindows::Run() { MessageLoop(); }
void CStandaloneApplicationWindows::RunNested() { MessageLoop(); }
void CStandaloneApplicationWindows::Stop() { m_Quit = true; }
void CStandaloneApplicationWindows::BreakNested() { m_BreakNested = true; }

void CStandaloneApplicationWindows::MessageLoop() {
  while (!m_BreakNested) {
    SDL_Event event;
    while (!m_Quit && SDL_PollEvent(&event)) {
      m_Pending.clear();
      m_Translator.Translate(event, m_Pending);
      for (const auto& message : std::vector<sdl::TranslatedMessage>(m_Pending))
        WindowProc(message.message, message.wParam, message.lParam);
    }
    PollNotifications();
    PollQuitSignals();
    if (m_Quit) break;
    UpdateApplication();
    RenderApplication();
  }
  m_BreakNested = false;
}

void CStandaloneApplicationWindows::PollNotifications() {
  if (m_NotifyMessage != 0 && m_Mutex.PollNotify()) WindowProc(m_NotifyMessage, 0, 0);
}

void CStandaloneApplicationWindows::PollQuitSignals() {
  // A quit signal is what SDL makes of one where it handles them: a quit message.
  misc::sys::CQuitSignals* signals = misc::sys::CQuitSignals::Active();
  if (signals && signals->Take()) WindowProc(WM_QUIT, 0, 0);
}

void CStandaloneApplicationWindows::Shutdown() {
  VQ_ASSERT(m_EventsIndex == 0);
  if (!m_Wnd) return;
  for (SDL_Cursor*& cursor : m_Cursors) {
    if (cursor) SDL_FreeCursor(cursor);
    cursor = nullptr;
  }
  SDL_DestroyWindow(m_Wnd);
  m_Wnd = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  m_Mutex.Release();
}

bool CStandaloneApplicationWindows::CheckSingleInstance() {
  const std::u16string& product = g_Application->GetProduct();
  if (product.empty()) return true;
  m_NotifyMessage = WM_APP_REGISTERED;
  const std::string folder =
      misc::sys::RuntimeFolder(misc::Utf16ToUtf8(g_Application->GetAppDataFolder()));
  return m_Mutex.Acquire(folder, misc::Utf16ToUtf8(product));
}

bool CStandaloneApplicationWindows::SetScreenMode(bool _fullscreen, bool, unsigned _width,
                                                  unsigned _height) {
  if (!EnsureVideo()) return false;
  const int width = static_cast<int>(_width);
  const int height = static_cast<int>(_height);
  misc::Rect<int> work;
  GetWorkArea(work);
  SDL_Rect usable{0, 0, work.Width, work.Height};
  SDL_GetDisplayUsableBounds(0, &usable);
  const int x = usable.x + usable.w / 2 - width / 2;
  const int y = usable.y + usable.h / 2 - height / 2;

  if (!m_Wnd) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    if (_fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    if (m_Resizable && !_fullscreen) flags |= SDL_WINDOW_RESIZABLE;
    const std::string title = misc::Utf16ToUtf8(g_Application->GetWindowTitle());
    m_Wnd = SDL_CreateWindow(title.c_str(), _fullscreen ? 0 : x, _fullscreen ? 0 : y, width, height, flags);
    if (!m_Wnd && _fullscreen) {
      // Drivers without mode switching (a virtual display) still offer the desktop's size.
      flags = (flags & ~SDL_WINDOW_FULLSCREEN) | SDL_WINDOW_FULLSCREEN_DESKTOP;
      m_Wnd = SDL_CreateWindow(title.c_str(), 0, 0, width, height, flags);
    }
    VQ_ASSERT_TEXT(m_Wnd != nullptr, "wnd != 0 && L\"CreateWindowEx failed\"");
    if (!m_Wnd) {
      VQ_LOG("app", diag::LogError, "SDL_CreateWindow failed: %s", SDL_GetError());
      return false;
    }
    if (_fullscreen) SDL_SetWindowAlwaysOnTop(m_Wnd, SDL_TRUE);
    SDL_StartTextInput();
    return true;
  }

  bool ok = true;
  if (_fullscreen) {
    SDL_DisplayMode mode = m_DisplayMode;
    mode.w = width;
    mode.h = height;
    SDL_SetWindowDisplayMode(m_Wnd, &mode);
    SDL_SetWindowSize(m_Wnd, width, height);
    if (SDL_SetWindowFullscreen(m_Wnd, SDL_WINDOW_FULLSCREEN) != 0)
      ok = SDL_SetWindowFullscreen(m_Wnd, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
  } else {
    const bool wasFullscreen = (SDL_GetWindowFlags(m_Wnd) & SDL_WINDOW_FULLSCREEN) != 0;
    int oldWidth = 0, oldHeight = 0;
    SDL_GetWindowSize(m_Wnd, &oldWidth, &oldHeight);
    ok = SDL_SetWindowFullscreen(m_Wnd, 0) == 0;
    // SDL's X11 driver sends a size, like a change of the border or of the sizing, with a move
    // to where it believes the frame is; under a window manager that publishes no frame extents
    // (twm) that is the window's own corner, and the window goes down by its title bar. SDL
    // itself leaves an unchanged border and sizing alone; an unchanged size is left alone here.
    SDL_SetWindowBordered(m_Wnd, SDL_TRUE);
    SDL_SetWindowResizable(m_Wnd, m_Resizable ? SDL_TRUE : SDL_FALSE);
    if (wasFullscreen || oldWidth != width || oldHeight != height) SDL_SetWindowSize(m_Wnd, width, height);
    // Only the way back from full screen moves the window; otherwise it stays where it is.
    if (wasFullscreen) SDL_SetWindowPosition(m_Wnd, x, y);
  }
  SDL_SetWindowAlwaysOnTop(m_Wnd, _fullscreen ? SDL_TRUE : SDL_FALSE);
  VQ_ASSERT_TEXT(ok, "resize_result");
  return ok;
}

bool CStandaloneApplicationWindows::GetScreenSize(unsigned& _width, unsigned& _height) {
  _width = static_cast<unsigned>(m_DisplayMode.w);
  _height = static_cast<unsigned>(m_DisplayMode.h);
  return true;
}

EventRecord& CStandaloneApplicationWindows::GetCurrentEvent() { return m_Events[m_EventsIndex]; }

void CStandaloneApplicationWindows::DefaultEventHandler() {
  EventRecord& record = m_Events[m_EventsIndex];
  record.result = 0;
  // The system's default answer to closing is to take the window away at once.
  if (record.message == WM_CLOSE && m_Wnd) SDL_HideWindow(m_Wnd);
}

void CStandaloneApplicationWindows::GetClientRect(misc::Rect<int>& _rect) {
  VQ_ASSERT(m_Wnd);
  int w = 0, h = 0;
  if (m_Wnd) SDL_GetWindowSize(m_Wnd, &w, &h);
  _rect = misc::Rect<int>(0, 0, w, h);
}

void CStandaloneApplicationWindows::ClientToWindowRect(misc::Rect<int>& _rect) {
  // The frame is only known once the window is shown; before that it counts as none.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (m_Wnd) SDL_GetWindowBordersSize(m_Wnd, &top, &left, &bottom, &right);
  _rect.Width += left + right;
  _rect.Height += top + bottom;
}

void CStandaloneApplicationWindows::GetWorkArea(misc::Rect<int>& _rect) {
  SDL_Rect usable{0, 0, m_DisplayMode.w, m_DisplayMode.h};
  if (EnsureVideo()) SDL_GetDisplayUsableBounds(0, &usable);
  _rect = misc::Rect<int>(0, 0, usable.w, usable.h);
}

void CStandaloneApplicationWindows::ScreenToClient(misc::Vector<int>& _point) {
  VQ_ASSERT(m_Wnd);
  int x = 0, y = 0;
  if (m_Wnd) SDL_GetWindowPosition(m_Wnd, &x, &y);
  _point.x -= x;
  _point.y -= y;
}

void CStandaloneApplicationWindows::ClientToScreen(misc::Vector<int>& _point) {
  VQ_ASSERT(m_Wnd);
  int x = 0, y = 0;
  if (m_Wnd) SDL_GetWindowPosition(m_Wnd, &x, &y);
  _point.x += x;
  _point.y += y;
}

void CStandaloneApplicationWindows::SetCursorPos(const misc::Vector<int>& _point) {
  SDL_WarpMouseGlobal(_point.x, _point.y);
}

void CStandaloneApplicationWindows::GetCursorPos(misc::Vector<int>& _point) {
  SDL_GetGlobalMouseState(&_point.x, &_point.y);
}

void CStandaloneApplicationWindows::SetCursorType(int _type, bool _apply) {
  m_CursorType = _type;
  if (_apply) ShowCursor(true);
}

int CStandaloneApplicationWindows::GetCursorType() { return m_CursorType; }

void CStandaloneApplicationWindows::ShowCursor(bool _show) {
  m_CursorShown = _show;
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
  // The cursor is asked for at every frame, and SDL sends each setting to the window system
  // at once (a request and a flush): only a change is passed on.
  const int wanted = _show ? SDL_ENABLE : SDL_DISABLE;
  if (!_show) {
    if (SDL_ShowCursor(SDL_QUERY) != wanted) SDL_ShowCursor(wanted);
    return;
  }
  static const SDL_SystemCursor kSystemCursors[kCursorTypes] = {
      SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND, SDL_SYSTEM_CURSOR_IBEAM, SDL_SYSTEM_CURSOR_WAIT};
  const bool known = m_CursorType >= 0 && m_CursorType < kCursorTypes;
  VQ_ASSERT(known);
  if (!known) return;
  SDL_Cursor*& cursor = m_Cursors[static_cast<size_t>(m_CursorType)];
  if (!cursor) cursor = SDL_CreateSystemCursor(kSystemCursors[m_CursorType]);
  if (cursor && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
  if (SDL_ShowCursor(SDL_QUERY) != wanted) SDL_ShowCursor(wanted);
}

bool CStandaloneApplicationWindows::IsCursorShown() { return m_CursorShown; }

s32 CStandaloneApplicationWindows::WindowProc(u32 _message, u32 _wParam, u32 _lParam) {
  // A message that arrives while another is handled gets a record of its own, so the outer
  // message finds its record as it left it.
  const bool nested = m_Events[static_cast<size_t>(m_EventsIndex)].inProgress;
  if (nested && m_EventsIndex + 1 < kEventRecords) ++m_EventsIndex;
  EventRecord& record = m_Events[m_EventsIndex];
  record = EventRecord{m_Wnd, _message, _wParam, _lParam, 0, true};

#ifdef VQ_DEV
  const SDL_Keymod mods = SDL_GetModState();
  if (_message == WM_KEYDOWN && (_wParam == 'R' || _wParam == 'r') && (mods & KMOD_SHIFT) &&
      (mods & KMOD_CTRL) && (mods & KMOD_ALT))
    g_Application->GetRenderer()->GetRenderDevice().RequestSnapshot();
#endif

  if (!m_Wnd)
    DefaultEventHandler();
  else
    HandleMainWindowMessage(record);

  record.inProgress = false;
  const s32 result = record.result;
  if (nested && m_EventsIndex > 0) --m_EventsIndex;
  return result;
}

void CStandaloneApplicationWindows::HandleMainWindowMessage(EventRecord& _record) {
  graphics::CRenderer* renderer = g_Application->GetRenderer();
  switch (_record.message) {
    case WM_GETMINMAXINFO:
      // Maximising keeps the window's size and place.
      SDL_RestoreWindow(m_Wnd);
      return;
    case WM_PAINT:
      // The window system asks for the content again: even a frame that draws nothing is sent.
      renderer->GetRenderDevice().InvalidateShownFrame();
      RenderApplication();
      return;
    case WM_ERASEBKGND:
      _record.result = 1;
      return;
    case WM_DISPLAYCHANGE: {
      ReadDisplayMode();
      const bool same = static_cast<int>(renderer->GetWidth()) == m_DisplayMode.w &&
                        static_cast<int>(renderer->GetHeight()) == m_DisplayMode.h &&
                        renderer->Is32BPP();
      if (!same) renderer->RequestScreenMode(true);
      _record.result = 1;
      return;
    }
    default:
      break;
  }
  if (m_NotifyMessage != 0 && _record.message == m_NotifyMessage) {
    SDL_RestoreWindow(m_Wnd);
    SDL_RaiseWindow(m_Wnd);
  }
  g_Application->OnSystemEvent();
}

}  // namespace vq::core
