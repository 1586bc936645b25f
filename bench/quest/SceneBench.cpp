// Hit tests on image objects against the same tests written by hand over plain arrays (both
// with the pixel copies and with the alpha masks), and a scene's game drawing of 200 images
// against 200 direct image draws, on a hidden OpenGL window.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "QuestBenchTextures.h"
#include "quest/ImageObject.h"
#include "quest/Scene.h"
#include "support/HiddenWindowRenderer.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/AlphaMaskBuilder.h"
#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/Image.h"
#include "vq/graphics/Surface.h"
#include "vq/misc/GeometryFunctions.h"

namespace {

using namespace vq;
using misc::Vector;

constexpr u32 ScreenWidth = 1024;
constexpr u32 ScreenHeight = 768;
constexpr int Objects = 200;
constexpr int HitTests = 1000;
using k47bench::TileSize;
constexpr float ObjectSize = 48;
// The engine's edge tolerance: a product of two edge sides below it is outside.
constexpr float EdgeTolerance = 0.001f;

// An outline's edges from corner 2 -> 3 (the reference side), 3 -> 0, 0 -> 1, 1 -> 2.
struct Edges {
  Vector<float> start[4], direction[4];
};

// 200 image objects of a checkered 64 x 64 texture (transparent and opaque 8-pixel squares)
// spread over the screen, some of them turned, and 1,000 points inside their outlines.
struct Stage {
  k47test::CHiddenWindowRenderer frame{ScreenWidth, ScreenHeight};
  qe::CScene scene;
  std::vector<boost::intrusive_ptr<qe::CImageObject>> objects;
  std::vector<Vector<float>> points;
  std::string masks;
  // The hand-written side: what each object is, in plain arrays.
  std::vector<Vector<float>> positions;
  std::vector<float> angles;
  std::vector<Vector<float>> turns;  // cos and sin of each angle
  std::vector<Edges> edges;
  std::vector<graphics::CImage> images;

  Stage() {
    if (!frame.Ready()) return;
    auto& declarations = k47bench::CQuestBenchTextures::Declare().Declarations();
    masks = graphics::BuildAlphaMasks(declarations, nullptr);

    std::srand(47);
    for (int i = 0; i < Objects; ++i) {
      const Vector<float> pos(float(40 + (i % 20) * 50), float(40 + (i / 20) * 70));
      const float angle = (i % 4 == 0) ? 0.3f : 0.0f;
      boost::intrusive_ptr<qe::CImageObject> object(new qe::CImageObject());
      object->SetTextureId("tile");
      object->SetPos(pos);
      object->SetSize({ObjectSize, ObjectSize});
      object->SetAngle(angle);
      scene.InsertObject(object, objects.empty() ? nullptr : objects.back().get());
      objects.push_back(object);
      positions.push_back(pos);
      angles.push_back(angle);
      turns.push_back({std::cos(angle), std::sin(angle)});
      const misc::Poly<4>& outline = object->GetOutline();
      Edges objectEdges;
      for (unsigned int e = 0; e < 4; ++e) {
        objectEdges.start[e] = outline.Point(e + 2);
        objectEdges.direction[e] = outline.Point(e + 3) - outline.Point(e + 2);
      }
      edges.push_back(objectEdges);
      images.emplace_back("tile");
    }
    for (int i = 0; i < HitTests; ++i) {
      const float half = ObjectSize / 2 - 1;
      const float dx = (float(std::rand()) / RAND_MAX * 2 - 1) * half, dy = (float(std::rand()) / RAND_MAX * 2 - 1) * half;
      const float a = angles[i % Objects];
      // Inside the turned outline: the offset is turned with the object.
      points.push_back(positions[i % Objects] + Vector<float>(std::cos(a) * dx - std::sin(a) * dy,
                                                              std::sin(a) * dx + std::cos(a) * dy));
    }
  }
  bool Ready() const { return !objects.empty(); }
  graphics::CTexture* Texture() const { return core::CTextureManager::Instance()->GetItem("tile"); }

  // The masks on, or off so that hit tests read the pixel copy (made before the timing).
  void UseMasks(bool _on) {
    graphics::CAlphaMasks& alpha = *graphics::CAlphaMasks::Instance();
    if (_on) {
      if (!alpha.IsAvailable()) alpha.LoadFromMemory(masks.data(), u32(masks.size()));
    } else if (alpha.IsAvailable()) {
      alpha.LoadFromMemory(nullptr, 0);
    }
    objects[0]->IsContains(positions[0]);
  }
};

Stage& GetStage() {
  static Stage stage;
  return stage;
}

bool Skip(benchmark::State& _state, Stage& _stage) {
  if (_stage.Ready()) return false;
  _state.SkipWithError("no OpenGL context");
  return true;
}

void RunObjectHitTests(benchmark::State& _state, bool _masks) {
  Stage& stage = GetStage();
  if (Skip(_state, stage)) return;
  stage.UseMasks(_masks);
  int hits = 0;
  for (auto _ : _state) {
    hits = 0;
    for (int i = 0; i < HitTests; ++i) hits += stage.objects[i % Objects]->IsContains(stage.points[i]);
    benchmark::DoNotOptimize(hits);
  }
  _state.counters["hits"] = hits;
}

// The same answers by hand over plain arrays, edge handling included: the point strictly
// inside the object's outline by the engine's edge tolerance (corners and edge directions
// made once), turned into the object's axes (cosine and sine made once), stretched onto the
// texture by the same arithmetic, the pixel inside the texture read straight from the pixel
// copy or the masks.
void RunHandHitTests(benchmark::State& _state, bool _masks) {
  Stage& stage = GetStage();
  if (Skip(_state, stage)) return;
  stage.UseMasks(_masks);
  const graphics::CTexture* texture = stage.Texture();
  const graphics::CAlphaMasks& alpha = *graphics::CAlphaMasks::Instance();
  const u32* pixels = texture->GetSurface()->GetBuffer();
  int hits = 0;
  for (auto _ : _state) {
    hits = 0;
    for (int i = 0; i < HitTests; ++i) {
      const int o = i % Objects;
      const Vector<float>& p = stage.points[i];
      const Edges& edges = stage.edges[o];
      float side[4];
      for (int e = 0; e < 4; ++e) {
        const Vector<float> w = p - edges.start[e];
        side[e] = w.x * edges.direction[e].y - w.y * edges.direction[e].x;
      }
      if (!(side[0] * side[1] >= EdgeTolerance && side[0] * side[2] >= EdgeTolerance &&
            side[0] * side[3] >= EdgeTolerance))
        continue;
      const Vector<float> d = p - stage.positions[o];
      const float c = stage.turns[o].x, s = stage.turns[o].y;
      const float lx = c * d.x + s * d.y, ly = c * d.y - s * d.x;
      const int x = int(lx * TileSize / ObjectSize + TileSize / 2.0f), y = int(ly * TileSize / ObjectSize + TileSize / 2.0f);
      if (x < 0 || y < 0 || x >= TileSize || y >= TileSize) continue;
      hits += _masks ? alpha.IsOpaque(texture, x, y) : (pixels[y * TileSize + x] >> 24) != 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  _state.counters["hits"] = hits;
}

void BM_ImageObjectHitTestsPixels(benchmark::State& _state) { RunObjectHitTests(_state, false); }
void BM_HandHitTestsPixels(benchmark::State& _state) { RunHandHitTests(_state, false); }
void BM_ImageObjectHitTestsMasks(benchmark::State& _state) { RunObjectHitTests(_state, true); }
void BM_HandHitTestsMasks(benchmark::State& _state) { RunHandHitTests(_state, true); }
BENCHMARK(BM_ImageObjectHitTestsPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandHitTestsPixels)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ImageObjectHitTestsMasks)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandHitTestsMasks)->Unit(benchmark::kMicrosecond);

template <class Draw>
void RunFrames(benchmark::State& _state, const Draw& _draw) {
  Stage& stage = GetStage();
  if (Skip(_state, stage)) return;
  u32 drawCalls = 0;
  for (auto _ : _state)
    drawCalls = stage.frame.DrawFrame([&](graphics::CRenderer& _renderer) { _draw(stage, _renderer); });
  _state.counters["draw_calls_per_frame"] = drawCalls;
}

void BM_SceneDrawGame(benchmark::State& _state) {
  RunFrames(_state, [](Stage& _stage, graphics::CRenderer& _renderer) { _stage.scene.DrawGame(&_renderer); });
}
BENCHMARK(BM_SceneDrawGame)->Unit(benchmark::kMillisecond);

// Each image drawn straight at its place; a turned one through its own matrix.
void BM_DirectImageDraws(benchmark::State& _state) {
  RunFrames(_state, [](Stage& _stage, graphics::CRenderer& _renderer) {
    const misc::Rect<float> rect(-ObjectSize / 2, -ObjectSize / 2, ObjectSize, ObjectSize);
    for (int i = 0; i < Objects; ++i) {
      const Vector<float>& p = _stage.positions[i];
      if (_stage.angles[i] == 0.0f) {
        _stage.images[i].Draw(_renderer, misc::Rect<float>(p.x + rect.X, p.y + rect.Y, rect.Width, rect.Height));
      } else {
        _stage.images[i].DrawTransformed(_renderer, rect,
                                         misc::MatrixRotation(_stage.angles[i]) * misc::MatrixTranslation(p.x, p.y));
      }
    }
  });
}
BENCHMARK(BM_DirectImageDraws)->Unit(benchmark::kMillisecond);

}  // namespace
