// Clips: animating 200 objects of 20 key points for 1,000 frames against a hand-written
// loop that interpolates the same key points; positions on a 20-segment path against the
// Bezier formula on the same control points; loading 500 clips from the bindump against
// compiling them from XML.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "vq/core/TimeManager.h"
#include "vq/graphics/Color.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Location.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipsLoader.h"
#include "vq/misc/animation/Path.h"

namespace {

using namespace vq;
using namespace vq::misc::anim;
using Vec = misc::Vector<float>;

constexpr int kObjects = 200;
// A declaration holds less than 128 KiB: the objects are shared out between a few clips.
constexpr int kCrowdClips = 4;
constexpr int kKeyPoints = 20;
constexpr int kKeyPointStepMs = 50;
constexpr int kFrames = 1000;
constexpr int kFrameMs = 20;
constexpr int kSegments = 20;
constexpr int kClips = 500;

void WriteText(const std::filesystem::path& _path, const std::string& _text) {
  std::filesystem::create_directories(_path.parent_path());
  std::FILE* file = std::fopen(_path.c_str(), "w");
  std::fwrite(_text.data(), 1, _text.size(), file);
  std::fclose(file);
}

// The key points of object i, number k: each moves, turns and fades along its own zigzag.
Vec KeyPosition(int _object, int _key) { return Vec(float(_object * 3 + _key * 7 % 40), float(_key * 11 % 50)); }
float KeyAngle(int _object, int _key) { return 0.05f * float((_object + _key) % 9); }
u8 KeyAlpha(int _key) { return u8(255 - _key * 5); }

std::string AnimationClipsXml() {
  std::string xml = "<?xml version=\"1.0\"?>\n<Clips>";
  for (int o = 0; o < kObjects; ++o) {
    if (o % (kObjects / kCrowdClips) == 0)
      xml += (o ? "</Clip>" : "") + std::string("<Clip id='crowd") + std::to_string(o / (kObjects / kCrowdClips)) +
             "' w='1024' h='768'>";
    xml += "<image id='o" + std::to_string(o) + "' at='1' vis='true'>";
    for (int k = 0; k < kKeyPoints; ++k) {
      const Vec p = KeyPosition(o, k);
      const float half = 8 + float(k % 4);
      xml += "<kp t='" + std::to_string(k * kKeyPointStepMs) + "' p='" + std::to_string(p.x) + " " + std::to_string(p.y) +
             "' py='" + std::to_string(-half) + " -8 " + std::to_string(half) + " -8 " + std::to_string(half) + " 8 " +
             std::to_string(-half) + " 8' a='" + std::to_string(KeyAngle(o, k)) + "' c='" +
             std::to_string(s32((u32(KeyAlpha(k)) << 24) | 0xFFFFFFu)) + "' itpl='true'/>";
    }
    xml += "</image>";
  }
  return xml + "</Clip></Clips>";
}

// A working folder holding the clip declarations for the whole run.
struct BenchFolder {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "k47bench-clips";
  std::filesystem::path previous = std::filesystem::current_path();
  double now = 0;

  BenchFolder() {
    WriteText(root / "animation/properties/clips.xml", AnimationClipsXml());
    std::string many = "<?xml version=\"1.0\"?>\n<Clips>";
    for (int i = 0; i < kClips; ++i)
      many += "<Clip id='clip" + std::to_string(i) +
              "' w='200' h='100'><image id='a' i_id='logo' p='10 20' py='-8 -8 8 -8 8 8 -8 8' vis='true'>"
              "<kp t='0' p='10 20' itpl='true'/><kp t='500' p='190 20' itpl='true'/><kp t='1000' p='10 80'/>"
              "<sd k='500' id='whoosh'/></image><text id='t' ft='white_font_16' tx='$12' bnd='0 0 100 20'>"
              "<kp t='0' p='100 50'/></text><particle id='p' p_id='sparks' adv_time='200'><kp t='0' cf='1'/>"
              "<kp t='800' cf='4'/></particle><path id='way'><p a='0 0' p1='0.5 0'/><p a='1 1' p2='1 0.5'/>"
              "</path></Clip>";
    WriteText(root / "xml/properties/clips.xml", many + "</Clips>");
    std::filesystem::current_path(root / "xml");
    CClipsLoader loader;
    loader.LoadXml();
    std::filesystem::create_directories(root / "dump/properties");
    loader.SaveBinaryAs((root / "dump/properties/clips.bindump").c_str());
    std::filesystem::current_path(previous);
    // Frames are stepped by hand: every benchmark sees the same game time.
    core::CTimeManager::Instance()->SetClock([this] { return now; });
  }
  ~BenchFolder() { std::filesystem::remove_all(root); }
};

BenchFolder& Folder() {
  static BenchFolder folder;
  return folder;
}

void BM_ClipAnimation(benchmark::State& _state) {
  BenchFolder& folder = Folder();
  std::filesystem::current_path(folder.root / "animation");
  CClipsLoader::Instance()->Load();
  std::filesystem::current_path(folder.previous);
  std::vector<CClip> clips(kCrowdClips);
  std::size_t objects = 0;
  for (int c = 0; c < kCrowdClips; ++c) {
    clips[c].Load(CClip::Id(("crowd" + std::to_string(c)).c_str()), true);
    objects += clips[c].GetObjects().size();
  }
  if (objects != std::size_t(kObjects)) {
    _state.SkipWithError("the clips did not load");
    return;
  }
  core::CTimeManager& time = *core::CTimeManager::Instance();
  // The clips loop: each run of 1,000 frames goes on where the last stopped. Played as loaded,
  // the objects read the time manager's clock and need no timers of their own.
  for (auto _ : _state) {
    for (int f = 0; f < kFrames; ++f) {
      folder.now += kFrameMs;
      time.Tick();
      for (CClip& clip : clips) clip.Update();
    }
    benchmark::DoNotOptimize(clips.back().GetObjects().back()->GetPos());
  }
  _state.counters["objects"] = double(objects);
  clips.clear();
  CClipsLoader::Instance()->Release();
}
BENCHMARK(BM_ClipAnimation)->Unit(benchmark::kMillisecond);

// What a programmer would write for the same output: per object a cursor into its own key
// points, moved on as time passes, and the same values interpolated and stored. A key point
// reached exactly shows its own values, and the flips are the earlier key point's until the
// later one is all but reached, as the clip objects show them.
struct HandKey {
  int time;
  Vec pos;
  Vec corners[4];
  float angle;
  s16 color[4];
  u32 flips;
};

struct HandObject {
  std::vector<HandKey> keys;
  int cursor = 0;
  Vec pos;
  Vec corners[4];
  float angle = 0;
  s16 color[4] = {};
  u32 flips = 0;
};

// The share of the way to the next key point up to which the earlier key point's flips hold.
constexpr float kFlipsHeldUpTo = 0.999f;

void BM_HandWrittenAnimation(benchmark::State& _state) {
  std::vector<HandObject> objects(kObjects);
  for (int o = 0; o < kObjects; ++o)
    for (int k = 0; k < kKeyPoints; ++k) {
      HandKey key;
      key.time = k * kKeyPointStepMs;
      key.pos = KeyPosition(o, k);
      const float half = 8 + float(k % 4);
      key.corners[0] = Vec(-half, -8);
      key.corners[1] = Vec(half, -8);
      key.corners[2] = Vec(half, 8);
      key.corners[3] = Vec(-half, 8);
      key.angle = KeyAngle(o, k);
      key.color[0] = key.color[1] = key.color[2] = 255;
      key.color[3] = KeyAlpha(k);
      key.flips = 0;
      objects[o].keys.push_back(key);
    }
  const int period = (kKeyPoints - 1) * kKeyPointStepMs;
  for (auto _ : _state) {
    int clock = 0;
    for (HandObject& o : objects) o.cursor = 0;
    for (int f = 0; f < kFrames; ++f) {
      clock += kFrameMs;
      const int t = clock % period;
      for (HandObject& o : objects) {
        if (t < o.keys[o.cursor].time) o.cursor = 0;
        while (o.keys[o.cursor + 1].time <= t) ++o.cursor;
        const HandKey& a = o.keys[o.cursor];
        const HandKey& b = o.keys[o.cursor + 1];
        const float k = float(t - a.time) / float(b.time - a.time);
        o.pos = a.pos + (b.pos - a.pos) * k;
        for (int c = 0; c < 4; ++c) o.corners[c] = a.corners[c] + (b.corners[c] - a.corners[c]) * k;
        o.angle = a.angle + (b.angle - a.angle) * k;
        for (int c = 0; c < 4; ++c) o.color[c] = s16(float(a.color[c]) + float(b.color[c] - a.color[c]) * k);
        o.flips = k <= kFlipsHeldUpTo ? a.flips : b.flips;
      }
    }
    benchmark::DoNotOptimize(objects.back().pos);
    benchmark::ClobberMemory();
  }
  _state.counters["objects"] = double(objects.size());
}
BENCHMARK(BM_HandWrittenAnimation)->Unit(benchmark::kMillisecond);

// A closed path of 20 segments around a wavy ring, placed on a 400 x 300 quad.
CPath RingPath() {
  CPath path;
  path.SetLocation(misc::Location(Vec(100, 100), misc::Poly4FromRect(misc::Rect<float>(0, 0, 400, 300)), 0.3f));
  for (int i = 0; i < kSegments; ++i) {
    const float a = 6.2831853f * float(i) / kSegments, r = 0.4f + 0.05f * float(i % 3);
    const Vec p(0.5f + r * std::cos(a), 0.5f + r * std::sin(a));
    const Vec tangent(-std::sin(a) * 0.06f, std::cos(a) * 0.06f);
    path.AddKeyPoint(CPath::KeyPoint{p + tangent, p - tangent, p});
  }
  return path;
}

constexpr int kLookups = 1000;

void BM_PathPosByCoef(benchmark::State& _state) {
  const CPath path = RingPath();
  for (auto _ : _state) {
    for (int i = 0; i < kLookups; ++i) benchmark::DoNotOptimize(path.GetPosByCoef(float(i) / kLookups));
  }
  _state.counters["segments"] = double(path.GetSegmentsCount());
}
BENCHMARK(BM_PathPosByCoef)->Unit(benchmark::kMicrosecond);

// The same curve by the formula alone: the segment and its parameter from the coefficient,
// the control points already in scene coordinates (no arc length, no placement).
void BM_BezierPosDirect(benchmark::State& _state) {
  const CPath path = RingPath();
  const misc::Poly<4> quad = path.GetLocation().GetPoly();
  struct Piece {
    Vec start, end, control1, control2;
  };
  std::vector<Piece> pieces;
  for (const CPath::Segment& s : path.GetSegments())
    pieces.push_back({misc::Poly4ConvertToAbsPos(quad, s.from->pos), misc::Poly4ConvertToAbsPos(quad, s.to->pos),
                      misc::Poly4ConvertToAbsPos(quad, s.from->control1), misc::Poly4ConvertToAbsPos(quad, s.to->control2)});
  for (auto _ : _state) {
    for (int i = 0; i < kLookups; ++i) {
      const float along = float(i) / kLookups * float(pieces.size());
      const std::size_t index = std::min(pieces.size() - 1, std::size_t(along));
      const Piece& p = pieces[index];
      benchmark::DoNotOptimize(misc::GetBezierPos(p.start, p.end, p.control1, p.control2, along - float(index)));
    }
  }
}
BENCHMARK(BM_BezierPosDirect)->Unit(benchmark::kMicrosecond);

void LoadFrom(benchmark::State& _state, const char* _sub) {
  BenchFolder& folder = Folder();
  std::filesystem::current_path(folder.root / _sub);
  CClipsLoader& loader = *CClipsLoader::Instance();
  for (auto _ : _state) {
    loader.Load();
    benchmark::DoNotOptimize(loader.GetClip(CClipsLoader::Id("clip250")));
  }
  _state.counters["clips"] = double(loader.GetCount());
  _state.counters["bytes"] = double(loader.GetSize());
  loader.Release();
  std::filesystem::current_path(folder.previous);
}

void BM_LoadClipsFromBindump(benchmark::State& _state) { LoadFrom(_state, "dump"); }
BENCHMARK(BM_LoadClipsFromBindump)->Unit(benchmark::kMicrosecond);

void BM_CompileClipsFromXml(benchmark::State& _state) { LoadFrom(_state, "xml"); }
BENCHMARK(BM_CompileClipsFromXml)->Unit(benchmark::kMicrosecond);

}  // namespace
