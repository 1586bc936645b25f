// The system-integration adapter of a stand-alone program on SDL2: one window, the message
// loop (with nested loops for modal windows), display modes, the system cursor and the
// single-instance check. SDL events reach the application as Windows-shaped messages.
#pragma once
#include <SDL.h>

#include <array>
#include <vector>

#include "vq/core/SystemIntegration.h"
#include "vq/core/sdl/SdlEventTranslator.h"
#include "vq/misc/sys/SingleInstanceLock.h"

namespace vq::core {

class CStandaloneApplicationWindows : public CSystemIntegration {
 public:
  explicit CStandaloneApplicationWindows(bool _resizable);
  // The program never deletes its adapter; a test that does frees the global with it.
  ~CStandaloneApplicationWindows() override;

  bool Init() override;
  void Run() override;
  void Stop() override;
  void Shutdown() override;
  bool CheckSingleInstance() override;
  void RunNested() override;
  void BreakNested() override;
  bool SetScreenMode(bool _fullscreen, bool _bpp32, unsigned _width, unsigned _height) override;
  bool GetScreenSize(unsigned& _width, unsigned& _height) override;
  EventRecord& GetCurrentEvent() override;
  void DefaultEventHandler() override;
  void GetClientRect(misc::Rect<int>& _rect) override;
  void ClientToWindowRect(misc::Rect<int>& _rect) override;
  void GetWorkArea(misc::Rect<int>& _rect) override;
  void ScreenToClient(misc::Vector<int>& _point) override;
  void ClientToScreen(misc::Vector<int>& _point) override;
  void SetCursorPos(const misc::Vector<int>& _point) override;
  void GetCursorPos(misc::Vector<int>& _point) override;
  void SetCursorType(int _type, bool _apply) override;
  int GetCursorType() override;
  void ShowCursor(bool _show) override;
  bool IsCursorShown() override;

  virtual void MessageLoop();

  WindowHandle GetWnd() const override { return m_Wnd; }
  // Handles one message as the window procedure does; returns the record's result.
  s32 WindowProc(u32 _message, u32 _wParam, u32 _lParam);
  // The message number a second instance sends; 0 when single-instance is not in use.
  u32 GetNotifyMessage() const { return m_NotifyMessage; }

 private:
  static constexpr int kEventRecords = 256;
  // Cursor types of SetCursorType: arrow, hand, text beam, wait.
  static constexpr int kCursorTypes = 4;

  void ReadDisplayMode();
  void HandleMainWindowMessage(EventRecord& _record);
  void PollNotifications();
  void PollQuitSignals();

  SDL_Window* m_Wnd = nullptr;
  bool m_Quit = false;
  bool m_BreakNested = false;
  u32 m_NotifyMessage = 0;
  misc::sys::CSingleInstanceLock m_Mutex;
  SDL_DisplayMode m_DisplayMode{};
  int m_CursorType = 0;
  bool m_CursorShown = true;
  bool m_Resizable;
  std::array<EventRecord, kEventRecords> m_Events{};
  int m_EventsIndex = 0;
  std::array<SDL_Cursor*, kCursorTypes> m_Cursors{};
  sdl::CSdlEventTranslator m_Translator;
  std::vector<sdl::TranslatedMessage> m_Pending;
};

// The one adapter; the message loop reaches the object through it.
extern CStandaloneApplicationWindows* g_Me;

}  // namespace vq::core
