// Widgets for the GUI tests: a probe widget that logs what reaches it and answers input as
// told, settings trees built from XML text, and the factory type "probe_widget".
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/TextFlags.h"
#include "vq/gui/BaseWindow.h"
#include "vq/gui/Widget.h"
#include "vq/gui/WidgetFactory.h"
#include "vq/misc/Geometry.h"

namespace k47test {

using vq::gui::CBaseWidget;
using vq::gui::CWidget;
using vq::misc::Vector;

// Lines such as "front down 5,5" or "back move 1,2 broadcast".
using EventLog = std::vector<std::string>;

class CProbeWidget : public CWidget {
 public:
  explicit CProbeWidget(const char* _id = "", vq::u32 _mask = 0, EventLog* _log = nullptr)
      : CWidget(_id, LayerTop, _mask), m_Log(_log ? _log : s_FactoryLog) {}

  // What the mouse handlers answer of their own (the children's answer is OR-ed in).
  bool Takes = false;
  int Updates = 0;
  Vector<float> Preferred;
  // When not 0, DoDraw fills the widget's rectangle with this colour before the children.
  vq::u32 Fill = 0;

  // The log of widgets the factory makes (probes in layouts).
  static EventLog* s_FactoryLog;

  Vector<float> GetPreferredSize() const override { return Preferred; }
  void DoUpdate() override { ++Updates; }
  void DoDraw(vq::graphics::CRenderer* _renderer) const override {
    if (Fill)
      _renderer->RenderFilledPoly4(vq::misc::Poly4FromRect(vq::misc::Rect<float>(0, 0, GetSize().x, GetSize().y)),
                                   Fill);
    CWidget::DoDraw(_renderer);
  }

  bool OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) override {
    Record("char " + std::to_string(static_cast<int>(_char)), _broadcast, _modifiers);
    return CWidget::OnChar(_char, _modifiers, _keyData, _broadcast);
  }
  bool OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) override {
    Record("keydown " + std::to_string(_key), _broadcast, _modifiers);
    return CWidget::OnKeyDown(_key, _modifiers, _keyData, _broadcast) || Takes;
  }
  bool OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) override {
    Record("keyup " + std::to_string(_key), _broadcast, _modifiers);
    return CWidget::OnKeyUp(_key, _modifiers, _keyData, _broadcast);
  }
  bool OnMouseMove(const Vector<int>& _pos, int _modifiers, bool _broadcast) override {
    Record("move " + Text(_pos), _broadcast, _modifiers);
    return CWidget::OnMouseMove(_pos, _modifiers, _broadcast) || Takes;
  }
  bool OnMouseDown(const Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override {
    Record("down" + std::to_string(_button) + " " + Text(_pos), _broadcast, _modifiers);
    return CWidget::OnMouseDown(_pos, _button, _modifiers, _broadcast) || Takes;
  }
  bool OnMouseUp(const Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) override {
    Record("up" + std::to_string(_button) + " " + Text(_pos), _broadcast, _modifiers);
    return CWidget::OnMouseUp(_pos, _button, _modifiers, _broadcast) || Takes;
  }
  bool OnDoubleClick(const Vector<int>& _pos, int _modifiers, bool _broadcast) override {
    Record("double " + Text(_pos), _broadcast, _modifiers);
    return CWidget::OnDoubleClick(_pos, _modifiers, _broadcast) || Takes;
  }
  bool OnMouseWheel(const Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) override {
    Record("wheel" + std::to_string(_delta) + " " + Text(_pos), _broadcast, _modifiers);
    return CWidget::OnMouseWheel(_pos, _delta, _modifiers, _broadcast) || Takes;
  }

  static std::string Text(const Vector<int>& _pos) { return std::to_string(_pos.x) + "," + std::to_string(_pos.y); }

 private:
  void Record(const std::string& _what, bool _broadcast, int _modifiers) {
    if (!m_Log) return;
    std::string line = std::string(GetId().c_str()) + " " + _what;
    if (_broadcast) line += " broadcast";
    if (_modifiers) line += " mods" + std::to_string(_modifiers);
    m_Log->push_back(line);
  }

  EventLog* m_Log;
};

inline EventLog* CProbeWidget::s_FactoryLog = nullptr;

// A probe at a place and size, for building trees by hand.
inline boost::intrusive_ptr<CProbeWidget> Probe(const char* _id, float _x, float _y, float _w, float _h,
                                                vq::u32 _mask = 0, EventLog* _log = nullptr) {
  boost::intrusive_ptr<CProbeWidget> probe(new CProbeWidget(_id, _mask, _log));
  probe->SetOffset(_x, _y);
  probe->SetSize(_w, _h);
  return probe;
}

// Text alignment flags, short for the tables of justification cases.
namespace align {
constexpr vq::u32 Left = vq::graphics::TextFlags::TextAlignLeft;
constexpr vq::u32 CenterH = vq::graphics::TextFlags::TextAlignCenterH;
constexpr vq::u32 Right = vq::graphics::TextFlags::TextAlignRight;
constexpr vq::u32 Top = vq::graphics::TextFlags::TextAlignTop;
constexpr vq::u32 CenterV = vq::graphics::TextFlags::TextAlignCenterV;
constexpr vq::u32 Bottom = vq::graphics::TextFlags::TextAlignBottom;
}  // namespace align

// Registers "probe_widget" (and leaves it for the rest of the program).
inline void RegisterProbeType() {
  vq::gui::g_WidgetFactory::Instance().Register(vq::String<char, 88>("probe_widget"),
                                                []() -> CWidget* { return new CProbeWidget(); });
}

// A settings tree read from the text of an XML element; Node() is that element.
class CXmlSettings {
 public:
  explicit CXmlSettings(const std::string& _element) {
    const std::string xml = "<?xml version='1.0' encoding='utf-8'?>" + _element;
    EXPECT_TRUE(vq::core::CSettings::ParseXml(m_Root, xml.data(), xml.size())) << xml;
  }
  const vq::core::CSettingsGroup& Node() const {
    const vq::core::CSettingsGroup* node = m_Root.GetFirstChildRef();
    return node ? *node : vq::core::CSettingsGroup::Empty();
  }

 private:
  vq::core::CSettingsGroup m_Root;
};

}  // namespace k47test
