/*
 * Implements the scriptable GUI window on top of the window base. Loading reads the window
 * template first (sounds, effects, tile step, insets, tool tip), then the window's own keys, then
 * builds the background and hands the rest to the widget base. Each input handler first asks the
 * Lua overload table through AskScript; only a boolean answer replaces the base handler, and the
 * Super methods reach the base directly. Dragging is driven from OnMouseDown, OnMouseMove and
 * OnMouseUp through m_Dragging and m_DragAnchor. The tool tip label and its optional background
 * are positioned by ShowToolTip, kept in step by DoUpdate and drawn last by DoDraw.
 */
#include "vq/gui/Window.h"

#include <algorithm>

#include "vq/core/Application.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/EffectFactory.h"
#include "vq/misc/HeldDuringCall.h"
#include "vq/gui/TileStep.h"
#include "vq/gui/WidgetSettings.h"
#include "vq/gui/WidgetSound.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/CallLuaFunction.h"

namespace vq::gui {

namespace {

// What a table's input handler answered: only a boolean counts.
struct ScriptAnswer {
  // Set only when the script's result was a boolean; Value means nothing otherwise.
  bool Given = false;
  bool Value = false;
};

}  // namespace
}  // namespace vq::gui

namespace vexbind::i {

// Lets CallLuaFunction turn the value on top of the Lua stack into a ScriptAnswer; a result of any
// other type returns false and leaves _result untouched.
template <>
struct CallResult<vq::gui::ScriptAnswer> {
  static bool Convert(lua_State* _state, vq::gui::ScriptAnswer& _result) {
    if (lua_type(_state, -1) != LUA_TBOOLEAN) return false;
    _result.Given = true;
    _result.Value = lua_toboolean(_state, -1) != 0;
    return true;
  }
};

}  // namespace vexbind::i

namespace vq::gui {

namespace {

// Starts the named effect when one is registered; true when the name was known.
bool StartEffect(CBaseWidget& _widget, const std::u16string& _name) {
  CEffectFactory& factory = g_EffectFactory::Instance();
  // An unknown name starts nothing and reports false, so the caller can decide whether to keep the
  // name.
  if (!factory.IsRegistered(_name)) return false;
  _widget.AddEffect(EffectPtrT(factory.CreateObject(_name)));
  return true;
}

// Each word independently: "top,left" and "left top" both mean left and top; nothing found
// centres.
void ParseToolTipJustification(const std::string& _text, CLabelWidget::JustificationH& _horizontal,
                               CLabelWidget::JustificationV& _vertical) {
  // Plain substring search, so "left" and "right" together give left, and "top" beats "bottom";
  // e.g. "bottomright" gives right and bottom.
  auto has = [&](const char* _word) { return _text.find(_word) != std::string::npos; };
  _horizontal = has("left") ? CLabelWidget::JustifyLeft
                            : has("right") ? CLabelWidget::JustifyRight : CLabelWidget::JustifyCenterH;
  _vertical = has("top") ? CLabelWidget::JustifyTop
                         : has("bottom") ? CLabelWidget::JustifyBottom : CLabelWidget::JustifyCenterV;
}

}  // namespace

CWindow::CWindow() : CBaseWindow(IdT()) {}

CWindow::CWindow(const graphics::CImage& _background, const IdT& _id) : CBaseWindow(_id) {
  // The image widget goes through SetBackgroundWidget, which sizes the window to the image.
  SetBackgroundWidget(CImageWidgetPtrT(new CImageWidget(_background, IdT(), CWidget::LayerTop, 0)));
}

CWindow::~CWindow() = default;

void CWindow::SetBackgroundWidget(const CImageWidgetPtrT& _background) {
  // A window loaded again must not keep drawing its former background under the new one.
  if (m_Background && RemoveWidget(m_Background)) DetachDeadChildren();
  m_Background = _background;
  // The window first takes the background's size; the background is then stretched to the window's
  // actual size.
  const misc::Vector<float>& size = m_Background->GetSize();
  SetSize(size.x, size.y);
  // GetSize is read back instead of reusing size, because CWindow::SetSize may have grown the
  // window to the tile step.
  m_Background->SetSize(GetSize().x, GetSize().y);
  // All anchors keep the background covering the window when it is resized later.
  m_Background->SetAnchors(CWidget::AllAnchors);
  m_Background->DrawAsBox();
  AddWidget(m_Background);
}

void CWindow::Load(const core::CSettingsGroup& _settings, const core::CSettingsGroup& _templates) {
  // The template supplies the sounds, effects, tile step, insets, background and tool tip; the
  // window's own settings supply the script hooks and "moveable".
  const core::CSettingsGroup& windowTemplate = FindWidgetTemplate(_settings, _templates, "window_template");
  m_OpenSound = windowTemplate.GetValue("open_sound").c_str();
  m_CloseSound = windowTemplate.GetValue("close_sound").c_str();
  windowTemplate.ReadWString("show_effect", m_ShowEffect);
  windowTemplate.ReadWString("hide_effect", m_HideEffect);
  // The tile step must be known before SetBackgroundWidget, whose SetSize call fits the size to
  // it.
  ReadTileStep(windowTemplate, "tile_step_x", m_TileStep.x);
  ReadTileStep(windowTemplate, "tile_step_y", m_TileStep.y);

  m_Overloads.SetLua(lua::CLuaWeakRef::ByName(_settings.GetValue("lua")));
  _settings.ReadString("on_action_script", m_ActionScript);
  SetLuaOverloadTable(_settings.GetValue("lua_overload_table"));

  // Only the template's "insets" group is read; sides it does not give keep the defaults of
  // Insets<float>().
  SetInsets(ReadInsets(windowTemplate.GetNamedChild("insets"), Insets<float>()));
  _settings.ReadBool("moveable", m_Moveable);

  const CImageWidgetPtrT background(
      new CImageWidget(IdT(windowTemplate.GetValue("background").c_str()), IdT(), CWidget::LayerTop, 0));
  // The window template is passed as the label's own settings, so its "label_template" key selects
  // the label's template.
  if (!windowTemplate.GetValue("label_template").empty()) LoadToolTip(windowTemplate, _templates);
  SetBackgroundWidget(background);

  // Runs after the background has been added, so the background is the first widget this window
  // gets.
  CBaseWidget::Load(_settings, _templates);
}

void CWindow::LoadToolTip(const core::CSettingsGroup& _template, const core::CSettingsGroup& _templates) {
  m_ToolTipLabel = new CLabelWidget();
  m_ToolTipLabel->Load(_template, _templates);
  // Centre and top are the justifications unless a tool tip background is configured, whose branch
  // reads "label_justification".
  m_ToolTipLabel->SetJustifications(CLabelWidget::JustifyCenterH, CLabelWidget::JustifyTop);
  // The label stays hidden until ShowToolTip clears its flags.
  m_ToolTipLabel->SetFlags(FlagHidden);
  m_ToolTipLabel->SetInsets(Insets<float>());
  m_ToolTipLabel->SetDrawFrame(false);

  // Cleared so that reloading with no "tool_tip_background" drops a background from an earlier
  // load.
  m_ToolTipBackground = nullptr;
  const std::string& backgroundId = _template.GetValue("tool_tip_background");
  if (!backgroundId.empty()) {
    m_ToolTipBackground = new CImageWidget(IdT(backgroundId.c_str()), IdT(), CWidget::LayerTop, 0);
    graphics::CImage& image = m_ToolTipBackground->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage);
    const Insets<float> insets = ReadInsets(_template.GetNamedChild("tool_tip_background_insets"), Insets<float>());
    // Each inset is truncated toward zero, e.g. 3.7 becomes 3.
    m_ToolTipInsets.Left = static_cast<int>(insets.Left);
    m_ToolTipInsets.Top = static_cast<int>(insets.Top);
    m_ToolTipInsets.Right = static_cast<int>(insets.Right);
    m_ToolTipInsets.Bottom = static_cast<int>(insets.Bottom);
    CLabelWidget::JustificationH horizontal;
    CLabelWidget::JustificationV vertical;
    ParseToolTipJustification(_template.GetValue("label_justification"), horizontal, vertical);
    m_ToolTipLabel->SetJustifications(horizontal, vertical);
    bool wordBreak = false;
    _template.ReadBool("multi_string_flag", wordBreak);
    m_ToolTipLabel->SetWordBreak(wordBreak);
    // With word break, the label's width comes from "label_width" (0 when absent) and its height
    // is left at 0.
    if (wordBreak) {
      float width = 0.0f;
      ReadFiniteFloat(_template, "label_width", width);
      m_ToolTipLabel->SetSize(width, 0.0f);
    }
  }
  // Colours are set only when the key is present, leaving the label's own colours otherwise.
  if (!_template.GetValue("tool_tip_color").empty()) m_ToolTipLabel->SetColor(_template.GetColor("tool_tip_color"));
  if (!_template.GetValue("tool_tip_bkcolor").empty())
    m_ToolTipLabel->SetBackColor(_template.GetColor("tool_tip_bkcolor"));
}

void CWindow::SetLuaOverloadTable(const std::string& _table) { m_Overloads.SetTable(_table); }

template <class... A>
std::optional<bool> CWindow::AskScript(CScriptOverloads::Handler _handler, A... _arguments) {
  // No handler for this event means no answer, and the caller falls back on the window base.
  lua::CLua* lua = m_Overloads.Find(_handler);
  if (!lua) return std::nullopt;
  const ScriptAnswer answer =
      vexbind::CallLuaFunction<ScriptAnswer>(*lua, m_Overloads.GetPath(_handler), this, _arguments...);
  if (!answer.Given) return std::nullopt;
  return answer.Value;
}

template <class Self, class... A>
void CWindow::CallScript(CScriptOverloads::Handler _handler, Self* _self, A... _arguments) const {
  // The handler's return value is ignored; no handler means nothing happens.
  lua::CLua* lua = m_Overloads.Find(_handler);
  if (!lua) return;
  vexbind::CallLuaFunction<void>(*lua, m_Overloads.GetPath(_handler), _self, _arguments...);
}

bool CWindow::OnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  // The script gets the character code, which it can hand on to SuperOnChar as it came.
  if (const auto answer =
          AskScript(CScriptOverloads::HandlerOnChar, static_cast<int>(_char), _modifiers, _keyData, _broadcast))
    return *answer;
  // Reached when the table has no OnChar or its answer was not a boolean.
  return CBaseWindow::OnChar(_char, _modifiers, _keyData, _broadcast);
}

bool CWindow::OnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  if (const auto answer = AskScript(CScriptOverloads::HandlerOnKeyDown, _key, _modifiers, _keyData, _broadcast))
    return *answer;
  return CBaseWindow::OnKeyDown(_key, _modifiers, _keyData, _broadcast);
}

bool CWindow::OnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  if (const auto answer = AskScript(CScriptOverloads::HandlerOnKeyUp, _key, _modifiers, _keyData, _broadcast))
    return *answer;
  return CBaseWindow::OnKeyUp(_key, _modifiers, _keyData, _broadcast);
}

bool CWindow::OnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  // While a drag runs, every move is taken here; neither the script nor the widgets see it.
  if (m_Dragging) {
    // Both passes of a move carry the same position; the main window has moved after the
    // first, so a second step would move it as far again.
    if (!_broadcast) DragTo(_pos);
    return true;
  }
  if (const auto answer = AskScript(CScriptOverloads::HandlerOnMouseMove, _pos, _modifiers, _broadcast)) return *answer;
  return CBaseWindow::OnMouseMove(_pos, _modifiers, _broadcast);
}

bool CWindow::OnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  // A script answer of true ends the event, and false skips the base handler but still lets a drag
  // start; with no answer the base handler decides.
  if (const auto answer = AskScript(CScriptOverloads::HandlerOnMouseDown, _pos, _button, _modifiers, _broadcast)) {
    if (*answer) return true;
  } else if (CBaseWindow::OnMouseDown(_pos, _button, _modifiers, _broadcast)) {
    return true;
  }
  // Only the direct pass of a press can start a drag, never the broadcast pass.
  if (_broadcast) return false;
  const misc::Rect<float> own(0.0f, 0.0f, GetSize().x, GetSize().y);
  // _pos is in window coordinates, so the press must fall inside (0, 0) to the window's size.
  if (m_Moveable && own.IsContains(static_cast<float>(_pos.x), static_cast<float>(_pos.y))) {
    m_Dragging = true;
    // The pointer's place within the window is kept; DragTo moves the window so that the pointer
    // stays over this same point.
    m_DragAnchor = misc::Vector<float>(_pos);
  }
  return m_Dragging;
}

bool CWindow::OnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  // Any release ends a drag before the script is asked, so a script that takes the release cannot
  // leave a drag running.
  m_Dragging = false;
  if (const auto answer = AskScript(CScriptOverloads::HandlerOnMouseUp, _pos, _button, _modifiers, _broadcast))
    return *answer;
  return CBaseWindow::OnMouseUp(_pos, _button, _modifiers, _broadcast);
}

bool CWindow::OnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  if (const auto answer = AskScript(CScriptOverloads::HandlerOnDoubleClick, _pos, _modifiers, _broadcast))
    return *answer;
  return CBaseWindow::OnDoubleClick(_pos, _modifiers, _broadcast);
}

bool CWindow::OnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  if (const auto answer = AskScript(CScriptOverloads::HandlerOnMouseWheel, _pos, _delta, _modifiers, _broadcast))
    return *answer;
  return CBaseWindow::OnMouseWheel(_pos, _delta, _modifiers, _broadcast);
}

void CWindow::OnChildAction(const char* _event, CWidget* _child) {
  const misc::CHeldDuringCall<const CWindow> self(this);
  const misc::CHeldDuringCall<CWidget> child(_child);
  CBaseWindow::OnChildAction(_event, _child);
  // Without a script state, neither the table nor the action script is called.
  lua::CLua* lua = m_Overloads.GetLua();
  if (!lua) return;
  // A set table takes precedence even when it has no OnChildAction; in that case CallScript does
  // nothing and the action script is not used.
  if (!m_Overloads.GetTable().empty())
    CallScript(CScriptOverloads::HandlerOnChildAction, this, _event, _child);
  else if (!m_ActionScript.empty())
    vexbind::CallLuaFunction<void>(*lua, m_ActionScript, this, _event, _child);
}

// The Super methods go straight to the window base and skip the table, so an overload that falls
// back on them does not call itself again.
bool CWindow::SuperOnChar(char16_t _char, int _modifiers, int _keyData, bool _broadcast) {
  return CBaseWindow::OnChar(_char, _modifiers, _keyData, _broadcast);
}
bool CWindow::SuperOnKeyDown(int _key, int _modifiers, int _keyData, bool _broadcast) {
  return CBaseWindow::OnKeyDown(_key, _modifiers, _keyData, _broadcast);
}
bool CWindow::SuperOnKeyUp(int _key, int _modifiers, int _keyData, bool _broadcast) {
  return CBaseWindow::OnKeyUp(_key, _modifiers, _keyData, _broadcast);
}
bool CWindow::SuperOnMouseMove(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return CBaseWindow::OnMouseMove(_pos, _modifiers, _broadcast);
}
bool CWindow::SuperOnMouseDown(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  return CBaseWindow::OnMouseDown(_pos, _button, _modifiers, _broadcast);
}
bool CWindow::SuperOnMouseUp(const misc::Vector<int>& _pos, MouseButtons _button, int _modifiers, bool _broadcast) {
  return CBaseWindow::OnMouseUp(_pos, _button, _modifiers, _broadcast);
}
bool CWindow::SuperOnDoubleClick(const misc::Vector<int>& _pos, int _modifiers, bool _broadcast) {
  return CBaseWindow::OnDoubleClick(_pos, _modifiers, _broadcast);
}
bool CWindow::SuperOnMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers, bool _broadcast) {
  return CBaseWindow::OnMouseWheel(_pos, _delta, _modifiers, _broadcast);
}
void CWindow::SuperOnChildAction(const char* _event, CWidget* _child) { CBaseWindow::OnChildAction(_event, _child); }

void CWindow::DragTo(const misc::Vector<int>& _pos) {
  // delta is how far the pointer has moved from the anchor within the window; adding it to the
  // absolute position gives the target.
  const misc::Vector<float> delta = misc::Vector<float>(_pos) - m_DragAnchor;
  const misc::Vector<float> screenPos = GetAbsPos(true);
  misc::Vector<float> target = screenPos + delta;
  // Without an application or a renderer, the target is not clamped.
  graphics::CRenderer* renderer = core::g_Application ? core::g_Application->GetRenderer() : nullptr;
  if (renderer) {
    // A window larger than the screen moves between its overhang and the screen's origin.
    // In floats: a script may make a window larger than any int.
    const misc::Vector<int> screen = renderer->GetSourceResolution();
    const float highX = static_cast<float>(screen.x) - GetSize().x;
    const float highY = static_cast<float>(screen.y) - GetSize().y;
    // For example, on an 800-wide screen a 300-wide window is held in [0, 500], while a 1000-wide
    // window gives highX = -200 and is held in [-200, 0].
    target.x = std::clamp(target.x, std::min(0.0f, highX), std::max(0.0f, highX));
    target.y = std::clamp(target.y, std::min(0.0f, highY), std::max(0.0f, highY));
  }
  // Only the clamped movement is added to the offset, because the offset is relative to the parent
  // and the target is absolute.
  const misc::Vector<float> offset = GetOffset() + (target - screenPos);
  SetOffset(offset.x, offset.y);
}

misc::Rect<int> CWindow::InsetToolTip(const misc::Rect<float>& _rect) const {
  // For example, a rectangle (10, 20, 100, 30) with insets left 4, top 2, right 6, bottom 3 gives
  // (14, 22, 90, 25).
  return misc::Rect<int>(
      static_cast<int>(_rect.X + static_cast<float>(m_ToolTipInsets.Left)),
      static_cast<int>(_rect.Y + static_cast<float>(m_ToolTipInsets.Top)),
      static_cast<int>(_rect.Width - static_cast<float>(m_ToolTipInsets.Left + m_ToolTipInsets.Right)),
      static_cast<int>(_rect.Height - static_cast<float>(m_ToolTipInsets.Top + m_ToolTipInsets.Bottom)));
}

void CWindow::DoDraw(graphics::CRenderer* _renderer) const {
  const misc::CHeldDuringCall<const CWindow> self(this);
  CallScript(CScriptOverloads::HandlerDoDraw, this, _renderer);
  CBaseWindow::DoDraw(_renderer);
  // The tool tip is drawn after the base, so it lies over every widget; a hidden label skips its
  // background as well.
  if (!m_ToolTipLabel || (m_ToolTipLabel->GetFlags() & FlagHidden)) return;
  if (m_ToolTipBackground) m_ToolTipBackground->Draw(_renderer);
  m_ToolTipLabel->Draw(_renderer);
}

void CWindow::DoUpdate() {
  const misc::CHeldDuringCall<const CWindow> self(this);
  CallScript(CScriptOverloads::HandlerDoUpdate, this);
  if (m_ToolTipBackground && m_ToolTipLabel) {
    // Recomputed each update because ShowToolTip may have moved or resized the label since the
    // last frame.
    const misc::Rect<int> area = InsetToolTip(m_ToolTipLabel->GetPoly().GetBoundingRect());
    m_ToolTipBackground->SetOffset(static_cast<float>(area.X), static_cast<float>(area.Y));
    m_ToolTipBackground->SetSize(static_cast<float>(area.Width), static_cast<float>(area.Height));
  }
  CBaseWindow::DoUpdate();
}

void CWindow::ShowToolTip(const misc::Vector<int>& _position, const std::u16string& _text) {
  if (!m_ToolTipLabel) return;
  CLabelWidget& label = *m_ToolTipLabel;
  label.SetText(_text);
  // Clearing every flag also clears FlagHidden, which shows the label.
  label.SetFlags(0);
  // The label is resized to its text before it is centred, since centring uses its width.
  label.ResizeToFitText(true);
  // For example, position (100, 50) with a label 40 wide gives offset (80, 50).
  label.SetOffset(static_cast<float>(_position.x) - label.GetSize().x / 2, static_cast<float>(_position.y));
  misc::Rect<float> area(label.GetOffset().x, label.GetOffset().y, label.GetSize().x, label.GetSize().y);
  if (m_ToolTipBackground) area = misc::Rect<float>(InsetToolTip(area));
  const misc::Vector<float>& size = GetSize();
  // A balloon wider than the window ends up at X = 0, because the left-edge test is made first.
  if (area.X < 0)
    area.X = 0;
  else if (area.X + area.Width > size.x)
    area.X = size.x - area.Width;
  if (area.Y < 0)
    area.Y = 0;
  else if (area.Y + area.Height > size.y)
    area.Y = size.y - area.Height;
  // The clamped rectangle is the inset one, so the left and top insets are taken back off to get
  // the label's own offset.
  if (m_ToolTipBackground) {
    area.X -= static_cast<float>(m_ToolTipInsets.Left);
    area.Y -= static_cast<float>(m_ToolTipInsets.Top);
  }
  label.SetOffset(area.X, area.Y);
}

void CWindow::HideToolTip() {
  // Only the hidden flag is set; the text stays until the next ShowToolTip.
  if (m_ToolTipLabel) m_ToolTipLabel->SetFlags(FlagHidden);
}

void CWindow::SetSize(float _width, float _height) {
  CBaseWindow::SetSize(_width, _height);
  // Before a background exists (during construction or before Load), there is nothing to fit the
  // size to.
  if (!m_Background) return;
  // The background is drawn as a box of its texture split in thirds.
  misc::Vector<float> tiled;
  // Whenever FitToTileStep returns true, SetSize runs again with the fitted size.
  if (FitToTileStep(GetSize(), m_Background->GetImage().GetTextureSize(), m_TileStep, tiled))
    SetSize(tiled.x, tiled.y);
}

misc::Vector<float> CWindow::GetPreferredSize() const {
  // Without a background, the preferred size is a default vector.
  if (!m_Background) return misc::Vector<float>();
  return misc::Vector<float>(m_Background->GetImage().GetTextureSize());
}

void CWindow::AddChildWindow(const CBaseWindowPtrT& _window) { CBaseWindow::AddChildWindow(_window); }

void CWindow::RemoveChildWindow() { CBaseWindow::RemoveChildWindow(); }

void CWindow::OnOpen() {
  PlayWidgetSound(m_OpenSound);
  if (m_ShowEffect.empty()) return;
  // The effect name is cleared whether or not it was registered, so it is tried only on the first
  // open.
  StartEffect(*this, m_ShowEffect);
  m_ShowEffect.clear();
}

bool CWindow::OnClose() {
  PlayWidgetSound(m_CloseSound);
  // The hide effect is cleared only when it actually started, so an unknown name is tried again on
  // every close.
  if (!m_HideEffect.empty() && StartEffect(*this, m_HideEffect)) m_HideEffect.clear();
  return true;
}

}  // namespace vq::gui
