// What the tests of buttons, scroll bars, lists and combo boxes share: the window fixture
// (application, widget manager, recording renderer, stepped clock, real audio manager) with
// the controls' sounds declared, a main window that logs the events reaching it, and a log of
// the sounds that started.
#pragma once
#include <string>
#include <vector>

#include "vq/core/AudioManager.h"
#include "vq/gui/window/WindowTestSupport.h"

namespace k47test {

// The sounds the controls' templates name.
inline const std::vector<std::string>& ControlSounds() {
  static const std::vector<std::string> s_Ids = {"click", "over", "denied", "open_list", "select",
                                                 "drag",  "step", "page",   "pick"};
  return s_Ids;
}

// A main window whose children's events are logged as "<child id> <event>" ("-" for a child
// without id), then handled as any window handles them.
class CEventWindow : public CWindow {
 public:
  void OnChildAction(const char* _event, CWidget* _child) override {
    const std::string id = _child && !_child->GetId().empty() ? _child->GetId().c_str() : "-";
    Events.push_back(id + " " + _event);
    CWindow::OnChildAction(_event, _child);
  }
  std::vector<std::string> Events;
};
using CEventWindowPtrT = boost::intrusive_ptr<CEventWindow>;

// The sounds that started since the last Take, by name, in the order of ControlSounds (the
// real audio manager counts the playing sounds of each declaration).
class CSoundLog {
 public:
  CSoundLog() { Take(); }
  std::vector<std::string> Take() {
    std::vector<std::string> started;
    vq::core::CAudioManager& audio = *vq::core::CAudioManager::Instance();
    for (std::size_t i = 0; i < ControlSounds().size(); ++i) {
      const vq::u32 count = audio.GetPlayingCount(ControlSounds()[i]);
      if (i < m_Counts.size())
        for (vq::u32 n = m_Counts[i]; n < count; ++n) started.push_back(ControlSounds()[i]);
      if (i < m_Counts.size())
        m_Counts[i] = count;
      else
        m_Counts.push_back(count);
    }
    return started;
  }

 private:
  std::vector<vq::u32> m_Counts;
};

class ControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    std::string sounds;
    for (const std::string& id : ControlSounds()) sounds += "<sound id='" + id + "' file='sounds/tone.ogg'/>";
    ASSERT_NO_FATAL_FAILURE(StartAudio(sounds));
    m_Sounds = CSoundLog();
  }

  // A 1024 x 768 main window (that does not move when dragged) holding the widgets of the XML (window children) with the GUI
  // templates (children of "GUITemplates"), open after one frame.
  // The window is also kept as m_Window.
  CEventWindowPtrT Show(const std::string& _children, const std::string& _templates = "") {
    const CXmlSettings settings("<window id='main' width='1024' height='768' moveable='false'>" + _children + "</window>");
    const CXmlSettings templates("<GUITemplates>" + _templates + "</GUITemplates>");
    m_Window = new CEventWindow();
    m_Window->Load(settings.Node(), templates.Node());
    MakeMain(m_Window);
    return m_Window;
  }
  // Show with one widget element, and the widget of that id.
  template <class W>
  boost::intrusive_ptr<W> ShowWidget(const char* _id, const std::string& _element, const std::string& _templates) {
    return Find<W>(Show(_element, _templates), _id);
  }
  template <class W>
  static boost::intrusive_ptr<W> Find(const CWindowPtrT& _window, const char* _id) {
    const vq::gui::WidgetPtrT widget = _window->GetWidget(_id, true);
    EXPECT_NE(widget, nullptr) << _id;
    return boost::intrusive_ptr<W>(dynamic_cast<W*>(widget.get()));
  }

  // Input through the widget manager, both passes, in main window coordinates.
  void Move(int _x, int _y) { Manager().OnMouseMove(Vector<int>(_x, _y), 0); }
  void Press(int _x, int _y, CBaseWidget::MouseButtons _button = CBaseWidget::LeftButton) {
    Manager().OnMouseDown(Vector<int>(_x, _y), _button, 0);
  }
  void Release(int _x, int _y, CBaseWidget::MouseButtons _button = CBaseWidget::LeftButton) {
    Manager().OnMouseUp(Vector<int>(_x, _y), _button, 0);
  }
  void Click(int _x, int _y, CBaseWidget::MouseButtons _button = CBaseWidget::LeftButton) {
    Press(_x, _y, _button);
    Release(_x, _y, _button);
  }
  void Wheel(int _x, int _y, int _steps) { Manager().OnMouseWheel(Vector<int>(_x, _y), _steps, 0); }

  CSoundLog m_Sounds;
  CEventWindowPtrT m_Window;
};

}  // namespace k47test
