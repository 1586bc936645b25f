// The application's only road to the operating system: window, message loop, single
// instance, screen mode and the system cursor.
#pragma once
#include "vq/core/EventRecord.h"
#include "vq/misc/Geometry.h"

namespace vq::core {

class CSystemIntegration {
 public:
  virtual ~CSystemIntegration() = default;

  virtual bool Init() = 0;
  virtual void Run() = 0;
  virtual void Stop() = 0;
  virtual void Shutdown() = 0;
  virtual bool CheckSingleInstance() = 0;
  virtual void RunNested() = 0;
  virtual void BreakNested() = 0;
  virtual bool SetScreenMode(bool _fullscreen, bool _bpp32, unsigned _width, unsigned _height) = 0;
  virtual bool GetScreenSize(unsigned& _width, unsigned& _height) = 0;
  virtual EventRecord& GetCurrentEvent() = 0;
  virtual void DefaultEventHandler() = 0;
  virtual void GetClientRect(misc::Rect<int>& _rect) = 0;
  virtual void ClientToWindowRect(misc::Rect<int>& _rect) = 0;
  virtual void GetWorkArea(misc::Rect<int>& _rect) = 0;
  virtual void ScreenToClient(misc::Vector<int>& _point) = 0;
  virtual void ClientToScreen(misc::Vector<int>& _point) = 0;
  virtual void SetCursorPos(const misc::Vector<int>& _point) = 0;
  virtual void GetCursorPos(misc::Vector<int>& _point) = 0;
  virtual void SetCursorType(int _type, bool _apply) = 0;
  virtual int GetCursorType() = 0;
  virtual void ShowCursor(bool _show) = 0;
  virtual bool IsCursorShown() = 0;
  // The main window, for the device layer to draw into; null before the first screen mode.
  virtual WindowHandle GetWnd() const = 0;

 protected:
  // What an adapter may do to the application object: run a frame, and report activation
  // and minimising (which re-evaluates the application's active state on a change).
  static void UpdateApplication();
  static void RenderApplication();
  static void SetApplicationActive(bool _active);
  static void SetApplicationMinimized(bool _minimized);
};

// A process-wide option the game sets before it installs its adapter. The SDL adapter has no
// use for it: it is kept so the game's start-up reads as its own, and for an adapter that has.
void SetAdapterOption(bool _option);
bool GetAdapterOption();

}  // namespace vq::core
