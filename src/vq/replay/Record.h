// The input recorder: collects input events in memory, stamped with application time since
// Start, and writes them as an event file; draws its mark (a red square in the top-left
// corner) while it records. The engine's own input road does not feed it: the capture
// operations are for code that wants its input recorded.
#pragma once
#include <loki/Singleton.h>

#include <vector>

#include "vq/replay/EventFile.h"

namespace vq::graphics {
class CRenderer;
}

namespace vq::replay {

class CRecord {
 public:
  static constexpr u32 MarkColor = 0xFFFF0000;
  static constexpr float MarkSize = 50.0f;

  CRecord() = default;
  CRecord(const CRecord&) = delete;
  CRecord& operator=(const CRecord&) = delete;

  // Starts (again) from the application time of now; earlier events are kept.
  void Start();
  void Stop();
  bool IsRecording() const { return m_IsRecording; }
  // False when the file cannot be created or written.
  bool SaveEvents(const char16_t* _path) const;

  // Each appends one event while recording and does nothing otherwise.
  void CaptureMouseDown(const misc::Vector<int>& _pos, int _button, int _modifiers);
  void CaptureMouseUp(const misc::Vector<int>& _pos, int _button, int _modifiers);
  void CaptureMouseWheel(const misc::Vector<int>& _pos, int _delta, int _modifiers);
  void CaptureMouseMove(const misc::Vector<int>& _pos, int _modifiers);
  void CaptureDoubleClick(const misc::Vector<int>& _pos, int _modifiers);
  void CaptureKeyDown(int _key, int _modifiers, u32 _value);
  void CaptureKeyUp(int _key, int _modifiers, u32 _value);
  void CaptureChar(char16_t _char, int _modifiers, u32 _value);

  void DrawMark(graphics::CRenderer& _renderer) const;

  const EventRecords& GetEvents() const { return m_Events; }

 private:
  s32 Elapsed() const;
  void CaptureMouse(EventKind _kind, const misc::Vector<int>& _pos, int _code, int _modifiers);
  void CaptureKey(EventKind _kind, int _code, int _modifiers, u32 _value);

  bool m_IsRecording = false;
  int m_StartTime = 0;
  EventRecords m_Events;
};

using g_Record = Loki::SingletonHolder<CRecord>;

}  // namespace vq::replay
