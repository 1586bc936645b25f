// The input player: plays an event file back through the widget manager's input entry
// points as if the user acted, frame by frame on application time, and draws its mark (a
// green triangle in the top-left corner) while it plays.
#pragma once
#include <loki/Singleton.h>

#include <vector>

#include "vq/replay/EventFile.h"

namespace vq::core {
class CSystemIntegration;
}
namespace vq::graphics {
class CRenderer;
}
namespace vq::gui {
class CWidgetManager;
}

namespace vq::replay {

class CPlayback {
 public:
  // The event file that Alt+Ctrl+P plays, in the working folder.
  static constexpr const char16_t* HotkeyFile = u"replay";
  static constexpr u32 MarkColor = 0xFF00FF00;

  CPlayback() = default;
  CPlayback(const CPlayback&) = delete;
  CPlayback& operator=(const CPlayback&) = delete;

  // False when the file does not open (the loaded records stay) or is damaged (after the
  // error box; no records stay).
  bool LoadEvents(const char16_t* _path);
  void Start();
  void Stop();
  bool IsPlaying() const { return m_IsPlaying; }
  // Alt+Ctrl+P: stops playback, or loads the hotkey file and starts (even when loading
  // failed: with no records, playback then ends at the next frame).
  void Toggle();

  // Once per frame: hands the records that are due to the widget manager, in file order; a
  // mouse move also moves the system cursor there (through the adapter, when there is one).
  void Update(gui::CWidgetManager& _widgets, const graphics::CRenderer& _renderer,
              core::CSystemIntegration* _adapter);
  void DrawMark(graphics::CRenderer& _renderer) const;

  u32 GetCount() const { return static_cast<u32>(m_Events.size()); }
  const EventRecord& GetEvent(u32 _index) const { return m_Events[_index]; }

 private:
  void Dispatch(const EventRecord& _event, gui::CWidgetManager& _widgets, const graphics::CRenderer& _renderer,
                core::CSystemIntegration* _adapter);

  bool m_IsPlaying = false;
  EventRecords m_Events;
  u32 m_Index = 0;
  float m_StartTime = 0.0f;
};

using g_Playback = Loki::SingletonHolder<CPlayback>;

}  // namespace vq::replay
