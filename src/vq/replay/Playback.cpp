#include "vq/replay/Playback.h"

#include "vq/core/SystemIntegration.h"
#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/WidgetManager.h"
#include "vq/misc/Poly.h"
#include "vq/misc/ScalarCast.h"

namespace vq::replay {

namespace {

// The box the engine has always shown for a damaged event file ("Error"; "Cannot load the
// data file! The file is damaged or was saved by another version of the engine").
const char* const kDamagedCaption = "Ошибка";
const char* const kDamagedText =
    "Невозможно загрузить файл с данными!\n Файл испорчен либо сохранен другой версией движка";

// The mark: a triangle pointing right from the top-left corner.
const misc::Vector<float> kMarkTop(0.f, 0.f);
const misc::Vector<float> kMarkTip(40.f, 25.f);
const misc::Vector<float> kMarkBottom(0.f, 50.f);

int AppTime() { return core::CTimeManager::Instance()->GetAppTime(); }

// The system cursor follows replayed moves: GUI position to window pixels to the screen.
void MoveSystemCursor(const misc::Vector<int>& _pos, const graphics::CRenderer& _renderer,
                      core::CSystemIntegration* _adapter) {
  if (!_adapter) return;
  const misc::Vector<float>& scale = _renderer.GetScale();
  const misc::Rect<float> active = _renderer.GetActiveRect();
  misc::Vector<int> point(misc::ScalarCast<int>(static_cast<float>(_pos.x) * scale.x) + misc::ScalarCast<int>(active.X),
                          misc::ScalarCast<int>(static_cast<float>(_pos.y) * scale.y) + misc::ScalarCast<int>(active.Y));
  _adapter->ClientToScreen(point);
  _adapter->SetCursorPos(point);
}

}  // namespace

bool CPlayback::LoadEvents(const char16_t* _path) {
  if (!_path) return false;
  const std::string path = EventFilePath(_path);
  EventRecords events;
  switch (ReadEventFile(path, events)) {
    case EventFileError::CannotOpen:
      VQ_ASSERT_TEXT(false, "event_file");
      VQ_LOG("replay", diag::LogWarning, "cannot open event file %s", path.c_str());
      return false;
    case EventFileError::Damaged:
      m_Events.clear();
      VQ_LOG("replay", diag::LogError, "damaged event file %s", path.c_str());
      diag::message::ShowA(kDamagedCaption, kDamagedText);
      return false;
    case EventFileError::None:
      break;
  }
  m_Events = std::move(events);
  return true;
}

void CPlayback::Start() {
  VQ_ASSERT(!m_IsPlaying);
  m_IsPlaying = true;
  m_StartTime = static_cast<float>(AppTime());
  m_Index = 0;
}

void CPlayback::Stop() {
  VQ_ASSERT(m_IsPlaying);
  m_IsPlaying = false;
}

void CPlayback::Toggle() {
  if (m_IsPlaying) {
    Stop();
    return;
  }
  LoadEvents(HotkeyFile);
  Start();
}

void CPlayback::Update(gui::CWidgetManager& _widgets, const graphics::CRenderer& _renderer,
                       core::CSystemIntegration* _adapter) {
  if (!m_IsPlaying) return;
  const int elapsed = misc::ScalarCast<int>(static_cast<float>(AppTime()) - m_StartTime);
  // A handler may stop playback or load other records: every step reads both again.
  while (m_IsPlaying && m_Index < m_Events.size() && m_Events[m_Index].Time < elapsed) {
    const EventRecord event = m_Events[m_Index++];
    Dispatch(event, _widgets, _renderer, _adapter);
  }
  if (m_IsPlaying && m_Index >= m_Events.size()) Stop();
}

void CPlayback::Dispatch(const EventRecord& _event, gui::CWidgetManager& _widgets,
                         const graphics::CRenderer& _renderer, core::CSystemIntegration* _adapter) {
  const int modifiers = _event.Modifiers();
  const misc::Vector<int> pos = _event.Position();
  const int value = static_cast<int>(_event.Value());
  switch (_event.Kind()) {
    case EventMouseDown:
    case EventMouseUp: {
      // Only the three buttons the widgets know; any other code is no button at all.
      if (_event.Code > gui::CBaseWidget::MiddleButton) return;
      const auto button = static_cast<gui::CBaseWidget::MouseButtons>(_event.Code);
      if (_event.Kind() == EventMouseDown)
        _widgets.OnMouseDown(pos, button, modifiers);
      else
        _widgets.OnMouseUp(pos, button, modifiers);
      break;
    }
    case EventMouseMove:
      _widgets.MovePointer(pos, modifiers);
      MoveSystemCursor(pos, _renderer, _adapter);
      break;
    case EventDoubleClick:
      _widgets.OnDoubleClick(pos, modifiers);
      break;
    case EventMouseWheel:
      // Wheel deltas are signed: a turn towards the user stays negative.
      _widgets.OnMouseWheel(pos, static_cast<s16>(_event.Code), modifiers);
      break;
    case EventKeyDown:
      _widgets.OnKeyDown(_event.Code, modifiers, value);
      break;
    case EventKeyUp:
      _widgets.OnKeyUp(_event.Code, modifiers, value);
      break;
    case EventChar:
      _widgets.OnChar(static_cast<char16_t>(_event.Code), modifiers, value);
      break;
    default:
      VQ_ASSERT_TEXT(false, "false");
      break;
  }
}

void CPlayback::DrawMark(graphics::CRenderer& _renderer) const {
  if (m_IsPlaying) _renderer.RenderFilledPoly4(misc::Poly4FromPoints(kMarkTop, kMarkTip, kMarkTip, kMarkBottom), MarkColor);
}

}  // namespace vq::replay
