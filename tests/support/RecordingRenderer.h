// A renderer on the recording device layer, its window open at the logical 1024x768 and a
// frame begun: the base of every test that checks what a part of the engine draws (widgets,
// images, text, clips, particles) by its draw calls, without a GPU.
#pragma once
#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/graphics/Renderer.h"

namespace k47test {

// The smallest rectangle around a draw's vertices, in logical coordinates (the renderer's
// half-pixel shift taken back).
inline vq::misc::Rect<float> DrawBounds(const RecordedDraw& _draw) {
  if (_draw.Vertices.empty()) return vq::misc::Rect<float>();
  float left = _draw.Vertices.front().x, right = left;
  float top = _draw.Vertices.front().y, bottom = top;
  for (const vq::graphics::ScreenVertex& v : _draw.Vertices) {
    left = std::min(left, v.x);
    right = std::max(right, v.x);
    top = std::min(top, v.y);
    bottom = std::max(bottom, v.y);
  }
  return vq::misc::Rect<float>(left + 0.5f, top + 0.5f, right - left, bottom - top);
}

// The corners of drawn vertices in logical pixels at a scale of 1 (the device gets them half
// a pixel up and left, on pixel centres).
inline std::set<std::pair<float, float>> DrawnCorners(const std::vector<vq::graphics::ScreenVertex>& _vertices) {
  std::set<std::pair<float, float>> corners;
  for (const auto& v : _vertices) corners.insert({v.x + 0.5f, v.y + 0.5f});
  return corners;
}

class CRecordingRenderer {
 public:
  explicit CRecordingRenderer(vq::u32 _width = 1024, vq::u32 _height = 768) {
    m_Renderer->SetLinks(FixedWindowLinks(nullptr, _width, _height));
    m_Renderer->SetSourceResolution(1024, 768);
    Open(_width, _height);
  }
  CRecordingRenderer(const CRecordingRenderer&) = delete;
  CRecordingRenderer& operator=(const CRecordingRenderer&) = delete;

  vq::graphics::CRenderer& Renderer() { return *m_Renderer; }
  CRecordingDevice& Device() { return *m_Scope.Device(); }
  RecordingBehaviour& Behaviour() { return m_Scope.Behaviour; }

  // Everything drawn since the last ClearDraws (the renderer's batch is flushed first).
  const std::vector<RecordedDraw>& Draws() {
    m_Renderer->Flush();
    return Device().Draws;
  }
  std::vector<vq::graphics::ScreenVertex> Vertices() {
    std::vector<vq::graphics::ScreenVertex> all;
    for (const RecordedDraw& d : Draws()) all.insert(all.end(), d.Vertices.begin(), d.Vertices.end());
    return all;
  }
  // Empties the device's log of calls and draws (after flushing what was batched).
  void ClearDraws() {
    m_Renderer->Flush();
    Device().ClearLog();
  }
  // Ends the frame and begins the next with an empty log, as the application's render does.
  void NextFrame() {
    m_Renderer->EndScene();
    EXPECT_TRUE(m_Renderer->BeginScene());
    Device().ClearLog();
  }

 private:
  void Open(vq::u32 _width, vq::u32 _height) {
    ASSERT_TRUE(m_Renderer->InitWindow(false, true, _width, _height));
    ASSERT_TRUE(m_Renderer->BeginScene());
    Device().ClearLog();
  }

  RecordingDeviceScope m_Scope;
  std::unique_ptr<vq::graphics::CRenderer> m_Renderer = std::make_unique<vq::graphics::CRenderer>();
};

}  // namespace k47test
