// A stand-in for the system-integration adapter that keeps the system cursor in memory and
// logs the cursor calls ("type 1 apply", "show 0", "pos 10,20"): for tests of the engine
// cursor and the input player, which reach the platform only through these calls. The
// client area starts at ClientOrigin on the screen.
#pragma once
#include <string>
#include <vector>

#include "vq/core/SystemIntegration.h"

namespace k47test {

class CRecordingAdapter : public vq::core::CSystemIntegration {
 public:
  std::vector<std::string> Calls;
  vq::misc::Vector<int> ClientOrigin{0, 0};
  // The system cursor on the screen, as GetCursorPos reports it.
  vq::misc::Vector<int> Pointer{0, 0};
  int CursorType = 0;
  bool CursorShown = true;
  // What GetWnd reports: any non-null value stands for an open window.
  vq::core::WindowHandle Window = reinterpret_cast<vq::core::WindowHandle>(1);

  // Puts the system cursor at a point of the client area.
  void PointAt(int _x, int _y) { Pointer = vq::misc::Vector<int>(_x + ClientOrigin.x, _y + ClientOrigin.y); }

  bool Init() override { return true; }
  void Run() override {}
  void Stop() override {}
  void Shutdown() override {}
  bool CheckSingleInstance() override { return true; }
  void RunNested() override {}
  void BreakNested() override {}
  bool SetScreenMode(bool, bool, unsigned, unsigned) override { return true; }
  bool GetScreenSize(unsigned& _width, unsigned& _height) override {
    _width = 1024;
    _height = 768;
    return true;
  }
  vq::core::EventRecord& GetCurrentEvent() override { return m_Event; }
  void DefaultEventHandler() override {}
  void GetClientRect(vq::misc::Rect<int>& _rect) override { _rect = vq::misc::Rect<int>(0, 0, 1024, 768); }
  void ClientToWindowRect(vq::misc::Rect<int>&) override {}
  void GetWorkArea(vq::misc::Rect<int>& _rect) override { _rect = vq::misc::Rect<int>(0, 0, 1024, 768); }
  void ScreenToClient(vq::misc::Vector<int>& _point) override {
    _point.x -= ClientOrigin.x;
    _point.y -= ClientOrigin.y;
  }
  void ClientToScreen(vq::misc::Vector<int>& _point) override {
    _point.x += ClientOrigin.x;
    _point.y += ClientOrigin.y;
  }
  void SetCursorPos(const vq::misc::Vector<int>& _point) override {
    Pointer = _point;
    Calls.push_back("pos " + std::to_string(_point.x) + "," + std::to_string(_point.y));
  }
  void GetCursorPos(vq::misc::Vector<int>& _point) override { _point = Pointer; }
  void SetCursorType(int _type, bool _apply) override {
    CursorType = _type;
    Calls.push_back("type " + std::to_string(_type) + (_apply ? " apply" : ""));
    if (_apply) CursorShown = true;
  }
  int GetCursorType() override { return CursorType; }
  void ShowCursor(bool _show) override {
    CursorShown = _show;
    Calls.push_back(std::string("show ") + (_show ? "1" : "0"));
  }
  bool IsCursorShown() override { return CursorShown; }
  vq::core::WindowHandle GetWnd() const override { return Window; }

 private:
  vq::core::EventRecord m_Event;
};

}  // namespace k47test
