/*
 * Records input events in memory and writes them as an event file. Start stamps the application
 * time, and each public Capture method forwards to CaptureMouse or CaptureKey. Those append an
 * EventRecord stamped with Elapsed(), but only while recording. The expected order is Start,
 * captures, Stop, then SaveEvents, which asserts that recording has stopped and that there are
 * events.
 */
#include "vq/replay/Record.h"

#include "vq/core/TimeManager.h"
#include "vq/diag/Assert.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/Poly.h"

namespace vq::replay {

void CRecord::Start() {
  VQ_ASSERT(!m_IsRecording);
  m_IsRecording = true;
  // A new Start restarts the stamps from zero while the events recorded earlier stay in the list.
  m_StartTime = core::CTimeManager::Instance()->GetAppTime();
}

void CRecord::Stop() {
  VQ_ASSERT(m_IsRecording);
  m_IsRecording = false;
}

bool CRecord::SaveEvents(const char16_t* _path) const {
  VQ_ASSERT(!m_IsRecording);
  VQ_ASSERT(!m_Events.empty());
  // A null path returns false before anything is written; the asserts above still fire first.
  if (!_path) return false;
  const bool saved = WriteEventFile(EventFilePath(_path), m_Events);
  VQ_ASSERT_TEXT(saved, "event_file");
  return saved;
}

// The difference of two application-time readings since the last Start.
s32 CRecord::Elapsed() const { return core::CTimeManager::Instance()->GetAppTime() - m_StartTime; }

void CRecord::CaptureMouse(EventKind _kind, const misc::Vector<int>& _pos, int _code, int _modifiers) {
  // The code is cut to u16: a wheel delta of -120 is stored as 65416.
  if (m_IsRecording) m_Events.push_back(EventRecord::Mouse(Elapsed(), _kind, _pos, static_cast<u16>(_code), _modifiers));
}

void CRecord::CaptureKey(EventKind _kind, int _code, int _modifiers, u32 _value) {
  if (m_IsRecording) m_Events.push_back(EventRecord::Key(Elapsed(), _kind, static_cast<u16>(_code), _value, _modifiers));
}

void CRecord::CaptureMouseDown(const misc::Vector<int>& _pos, int _button, int _modifiers) {
  CaptureMouse(EventMouseDown, _pos, _button, _modifiers);
}
void CRecord::CaptureMouseUp(const misc::Vector<int>& _pos, int _button, int _modifiers) {
  CaptureMouse(EventMouseUp, _pos, _button, _modifiers);
}
void CRecord::CaptureMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers) {
  CaptureMouse(EventMouseWheel, _pos, _delta, _modifiers);
}
void CRecord::CaptureMouseMove(const misc::Vector<int>& _pos, int _modifiers) {
  // Moves and double clicks carry code 0.
  CaptureMouse(EventMouseMove, _pos, 0, _modifiers);
}
void CRecord::CaptureDoubleClick(const misc::Vector<int>& _pos, int _modifiers) {
  CaptureMouse(EventDoubleClick, _pos, 0, _modifiers);
}
void CRecord::CaptureKeyDown(int _key, int _modifiers, u32 _value) { CaptureKey(EventKeyDown, _key, _modifiers, _value); }
void CRecord::CaptureKeyUp(int _key, int _modifiers, u32 _value) { CaptureKey(EventKeyUp, _key, _modifiers, _value); }
void CRecord::CaptureChar(char16_t _char, int _modifiers, u32 _value) {
  // A char16_t always fits the u16 code, so characters keep their value.
  CaptureKey(EventChar, _char, _modifiers, _value);
}

void CRecord::DrawMark(graphics::CRenderer& _renderer) const {
  // A MarkSize square at the origin, drawn only while recording.
  if (m_IsRecording)
    _renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0, 0, MarkSize, MarkSize)), MarkColor);
}

}  // namespace vq::replay
