// Particle systems per frame against a hand-written loop that integrates and draws the same
// number of particles through the same renderer (a device layer that drops what it is given,
// so only the CPU side is timed); heap allocations per frame in steady emission; and loading
// 1,000 declarations from the bindump against compiling them from XML.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/AllocationCounter.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/HiddenWindow.h"
#include "vq/graphics/ParticleSystem.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/graphics/PngImage.h"
#include "vq/graphics/RecordingDevice.h"
#include "vq/graphics/Renderer.h"
#include "vq/graphics/Texture.h"

namespace {

using namespace vq;
using namespace vq::graphics;
using Vec = misc::Vector<float>;

constexpr int kSystems = 20;
constexpr int kParticles = CParticleSystem::MaximumParticles;
// Every Update advances 20 ms, so the 200 warm-up updates cover 4,000 ms, beyond the longest
// particle life of 3,000 ms in SteadyEffect.
constexpr u32 kFrameMs = 20;
constexpr int kDeclarations = 1000;

// Takes the draws and keeps only their vertex count.
class CDroppingDevice : public k47test::CRecordingDevice {
 public:
  using CRecordingDevice::CRecordingDevice;
  // Adds the primitive count to Triangles and returns without touching the vertices.
  DeviceResult DrawPrimitiveUP(PrimitiveType, u32 _count, const void*, u32) override {
    Triangles += _count;
    return ResultOk;
  }
  // Cumulative over the device's life; the benches read a difference taken around their timed
  // loop.
  u64 Triangles = 0;
};

// Hands out only CDroppingDevice instances sharing one behaviour, whatever window or size is asked
// for, and reports a single 1024 x 768 mode.
class CDroppingFactory : public CDeviceFactory {
 public:
  explicit CDroppingFactory(k47test::RecordingBehaviour& _behaviour) : m_Behaviour(_behaviour) {}
  DeviceResult CreateDevice(void*, u32, u32, bool, CDevice** _device) override {
    *_device = new CDroppingDevice(m_Behaviour);
    return ResultOk;
  }
  void GetDisplayModes(std::vector<DisplayMode>& _modes) override { _modes = {{1024, 768, 32, 60}}; }

 private:
  // A reference, so the behaviour must outlive the factory; this holds because it is a member of
  // the static Stage.
  k47test::RecordingBehaviour& m_Behaviour;
};

// A renderer with a frame begun on the dropping device, and the texture "spark" declared.
struct Stage {
  k47test::RecordingBehaviour behaviour;
  std::unique_ptr<CRenderer> renderer;
  std::filesystem::path folder;

  // The order matters: the factory maker is installed before the renderer creates its device,
  // BeginScene opens the frame the benches render into, and the declarations are loaded before
  // CreateTextureInfo reads them.
  Stage() {
    g_D3D9::Instance().Release(false);
    // Captures this, which stays valid for the program's life because Stage is only built as the
    // function-local static in GetStage.
    g_D3D9::Instance().SetFactoryMaker([this] { return std::make_unique<CDroppingFactory>(behaviour); });
    renderer = std::make_unique<CRenderer>();
    renderer->SetLinks(k47test::FixedWindowLinks(nullptr, 1024, 768));
    renderer->SetSourceResolution(1024, 768);
    renderer->InitWindow(false, true, 1024, 768);
    renderer->BeginScene();
    folder = std::filesystem::temp_directory_path() / "k47bench-particles";
    std::filesystem::create_directories(folder);
    k47test::Image dot;
    dot.Width = dot.Height = 16;
    dot.Pixels.assign(16 * 16, 0x80FFFFFFu);
    const std::string png = (folder / "spark.png").string();
    k47test::WritePng(png, dot);
    const std::string xml = (folder / "resources.xml").string();
    std::FILE* f = std::fopen(xml.c_str(), "w");
    // The one PNG is declared both as a surface and as the image spark in group g.
    std::fprintf(f,
                 "<?xml version=\"1.0\"?>\n<resources><surfaces><surface path='%s'/></surfaces>"
                 "<group id='g'><image id='spark' path='%s'/></group></resources>",
                 png.c_str(), png.c_str());
    std::fclose(f);
    core::CTextureDeclarationsLoader::Instance()->LoadXml(xml.c_str());
    core::CTextureManager::Instance()->CreateTextureInfo(core::CTextureDeclarationsLoader::Instance());
  }
  ~Stage() { std::filesystem::remove_all(folder); }
  // The static_cast rests on the device having come from CDroppingFactory, which the constructor
  // arranged.
  CDroppingDevice& Device() { return *static_cast<CDroppingDevice*>(g_D3D9::Instance().GetDevice()); }
};

// Built on first call and shared by both particle benches, so the scene begun once stays open
// across them.
Stage& GetStage() {
  static Stage stage;
  return stage;
}

// Full pools that keep emitting as particles die: rotation, radial, tangential and wind at work.
ParticleDesc SteadyEffect(int _index) {
  ParticleDesc d;
  d.id = ("steady" + std::to_string(_index)).c_str();
  d.id.UpdateHash();
  d.pos = Vec(60.0f + 45.0f * float(_index), 384);
  d.spread = 6.29f;
  d.start_speed_min = 20;
  d.start_speed_max = 80;
  d.rad_acc_min = -10;
  d.rad_acc_max = 10;
  d.tang_acc_min = 5;
  d.tang_acc_max = 15;
  d.grav_min = 10;
  d.grav_max = 20;
  d.wind_min = 1;
  d.wind_max = 3;
  d.life_time_min = 2000;
  d.life_time_max = 3000;
  d.max_life_particles = kParticles;
  d.emission = 400;
  d.flags = ParticleFlagContinuous | ParticleFlagWind;
  d.emiter_type = ParticleEmitterEllipse;
  d.emiter_size = Vec(40, 40);
  const float spin[5] = {0.5f, 2, 4, 0.2f, 0.1f}, size[5] = {0.5f, 1, 0.2f, 0.2f, 0.1f};
  std::copy(spin, spin + 5, d.spin);
  std::copy(size, size + 5, d.size);
  d.start_color = Color(0xFFFF8040u);
  d.mid_color = Color(0xC0FFFF80u);
  d.end_color = Color(0x002040FFu);
  d.var_color = Color(0u);
  d.base_var_color = Color(0u);
  d.tex_id = "spark";
  d.tex_id.UpdateHash();
  return d;
}

// One iteration is one frame: each of the 20 systems is updated by 20 ms and rendered, then a
// single Flush follows.
void BM_ParticleSystems(benchmark::State& _state) {
  Stage& stage = GetStage();
  std::vector<std::unique_ptr<CParticleSystem>> systems;
  for (int i = 0; i < kSystems; ++i) {
    systems.push_back(std::make_unique<CParticleSystem>(core::CTimeManager::Instance()->AttachTimer(nullptr)));
    systems.back()->LoadDefinition(SteadyEffect(i));
  }
  // Filled and past the first deaths before timing.
  for (int frame = 0; frame < 200; ++frame)
    for (auto& s : systems) s->Update(kFrameMs);
  u64 live = 0;
  // Read after construction and warm-up, so allocations_per_frame counts only the timed frames,
  // divided by the iteration count.
  const long allocationsBefore = k47test::g_Allocations.load();
  const u64 trianglesBefore = stage.Device().Triangles;
  for (auto _ : _state) {
    for (auto& s : systems) {
      s->Update(kFrameMs);
      s->Render(stage.renderer.get());
    }
    stage.renderer->Flush();
  }
  // Summed after the timed loop so it adds nothing to the measured time.
  for (auto& s : systems) live += s->GetLifeParticlesCount();
  const double frames = double(_state.iterations());
  _state.counters["allocations_per_frame"] = double(k47test::g_Allocations.load() - allocationsBefore) / frames;
  _state.counters["triangles_per_frame"] = double(stage.Device().Triangles - trianglesBefore) / frames;
  _state.counters["live_particles"] = double(live);
}
BENCHMARK(BM_ParticleSystems)->Unit(benchmark::kMicrosecond);

// What a programmer would write by hand for the same frames: plain particles in arrays, the
// same integration, the same vertices pushed to the render device; dead particles are
// replaced at the emitter from a small generator of the loop's own.
struct HandParticle {
  // ox and oy keep the spawn point; the radial and tangential accelerations are taken along the
  // direction from it, and from and to are the packed colours Lerp blends.
  float x, y, vx, vy, ox, oy;
  float rotation, spinSpeed, size, sizeSpeed;
  float radial, tangential, gravity, wind;
  float life, age;
  u32 from, to;
};

// One emitter with its centre, its particles and a private generator, so each system's random
// sequence depends only on its own seed.
struct HandSystem {
  std::vector<HandParticle> particles;
  float x = 0, y = 0;
  u32 seed = 7;
  // Unsigned multiplication wraps modulo 2^32, and since 16807 is odd a non-zero seed never
  // becomes zero. From seed 7: 7 x 16807 = 117649, bits 16 to 30 give 1, and Next returns 1/32767.
  float Next() {
    seed *= 16807;
    return float((seed >> 16) & 0x7FFF) / 32767.0f;
  }
  void Spawn(HandParticle& _p) {
    // An angle over a full turn (6.29 is just above 2 pi) and a radius up to 20 place the particle
    // around the centre; both copies of the point are set, so it starts at its own origin.
    const float a = Next() * 6.29f, r = Next() * 20;
    _p.x = _p.ox = x + std::cos(a) * r;
    _p.y = _p.oy = y + std::sin(a) * r;
    const float phi = Next() * 6.29f, speed = 20 + Next() * 60;
    _p.vx = std::sin(phi) * speed;
    // Using sin for x and minus cos for y makes phi = 0 point towards negative y.
    _p.vy = -std::cos(phi) * speed;
    _p.rotation = 0.5f;
    // Rates are per millisecond: after 1,250 ms rotation has gone from 0.5 to 2 and size from 0.5
    // to 1.
    _p.spinSpeed = 1.5f / 1250;
    _p.size = 0.5f;
    _p.sizeSpeed = 0.5f / 1250;
    // Each range matches the min and max of SteadyEffect: radial -10 to 10, tangential 5 to 15,
    // gravity 10 to 20, wind 1 to 3, life 2,000 to 3,000 ms.
    _p.radial = -10 + Next() * 20;
    _p.tangential = 5 + Next() * 10;
    _p.gravity = 10 + Next() * 10;
    _p.wind = 1 + Next() * 2;
    _p.life = 2000 + Next() * 1000;
    _p.age = 0;
    _p.from = 0xFFFF8040u;
    _p.to = 0xC0FFFF80u;
  }
};

// Blends each of the four 8-bit channels separately and truncates: a channel going from 64 to 128
// at t = 0.5 gives 96.
u32 Lerp(u32 _from, u32 _to, float _t) {
  u32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = float((_from >> shift) & 0xFF), b = float((_to >> shift) & 0xFF);
    out |= u32(a + (b - a) * _t) << shift;
  }
  return out;
}

// Unlike BM_ParticleSystems, this bench has no warm-up: every pool starts full of freshly spawned
// particles.
void BM_HandWrittenParticles(benchmark::State& _state) {
  Stage& stage = GetStage();
  CSurface* surface = core::CTextureManager::Instance()->GetItem("spark")->GetSurface();
  CDeviceTexture* texture = surface->GetDeviceTexture();
  std::vector<HandSystem> systems(kSystems);
  for (int i = 0; i < kSystems; ++i) {
    systems[i].x = 60.0f + 45.0f * float(i);
    systems[i].y = 384;
    // Each system starts its generator from a different seed, 7 to 26.
    systems[i].seed += u32(i);
    systems[i].particles.resize(kParticles);
    for (HandParticle& p : systems[i].particles) systems[i].Spawn(p);
  }
  // dt is in milliseconds for age, spin and size, while dts = 0.02 s scales the accelerations and
  // velocities, which are per second.
  const float windX = 1, windY = 0, half = 8, dt = float(kFrameMs), dts = dt / 1000;
  CRendererState& state = stage.renderer->GetState();
  CRenderDevice& device = stage.renderer->GetRenderDevice();
  // Six vertices per particle, forming two triangles; the buffer is sized for one system and
  // refilled for each.
  std::vector<ScreenVertex> vertices(kParticles * 6);
  const u64 trianglesBefore = stage.Device().Triangles;
  for (auto _ : _state) {
    for (HandSystem& s : systems) {
      const misc::FloatMatrix m = state.GetMatrix() * state.GetScreenMatrix();
      ScreenVertex* v = vertices.data();
      for (HandParticle& p : s.particles) {
        p.age += dt;
        // A respawned particle restarts at age 0, so after this check age / life stays between 0
        // and 1, the range Lerp is given.
        if (p.age > p.life) s.Spawn(p);
        p.rotation += p.spinSpeed * dt;
        p.size += p.sizeSpeed * dt;
        // At spawn x equals ox, so the length is 0 and the direction stays (0, 0), giving no
        // radial or tangential push on that step; the 0.0001 threshold avoids dividing by a
        // near-zero length.
        float nx = p.x - p.ox, ny = p.y - p.oy;
        const float length = std::sqrt(nx * nx + ny * ny);
        if (length > 0.0001f) {
          nx /= length;
          ny /= length;
        }
        // (-ny, nx) is the direction turned by a right angle, used for the tangential part; wind
        // acts only along x since windY is 0, and gravity is added to vy alone.
        const float ax = nx * p.radial - ny * p.tangential + windX * p.wind;
        const float ay = ny * p.radial + nx * p.tangential + windY * p.wind;
        p.vx += ax * dts;
        p.vy += ay * dts + p.gravity * dts;
        p.x += p.vx * dts;
        p.y += p.vy * dts;

        // One point and the two turned half axes through the matrix.
        const float c = std::cos(p.rotation), sn = std::sin(p.rotation), e = half * p.size;
        const Vec centre = Vec(p.x, p.y) * m;
        // Only the 2 x 2 part of the matrix turns the half axes, since they are offsets from the
        // transformed centre. With size 0.5, e = 8 x 0.5 = 4, a quad 8 units wide before
        // transformation.
        const Vec axisX(e * c * m.m[0][0] + e * sn * m.m[1][0], e * c * m.m[0][1] + e * sn * m.m[1][1]);
        const Vec axisY(-e * sn * m.m[0][0] + e * c * m.m[1][0], -e * sn * m.m[0][1] + e * c * m.m[1][1]);
        const Vec corner[4] = {centre - axisX - axisY, centre + axisX - axisY, centre - axisX + axisY,
                               centre + axisX + axisY};
        const u32 argb = Lerp(p.from, p.to, p.age / p.life);
        // The two triangles share the edge from corner 1 to corner 2, and us and vs map the four
        // corners onto the texture's corners.
        const int order[6] = {0, 1, 2, 2, 1, 3};
        const float us[4] = {0, 1, 0, 1}, vs[4] = {0, 0, 1, 1};
        for (int k : order) *v++ = {corner[k].x, corner[k].y, 0, 1, argb, 0, us[k], vs[k]};
      }
      device.SetBlendMode(BlendNormal);
      device.SetTexture(0, texture);
      device.SetPixelShader(nullptr);
      // Blend mode, texture and shader are set for each system's batch, and the count pushed is
      // how far v advanced: 6 x kParticles.
      device.PushVertices(PrimitiveTriangleList, vertices.data(), u32(v - vertices.data()));
    }
    stage.renderer->Flush();
  }
  _state.counters["triangles_per_frame"] = double(stage.Device().Triangles - trianglesBefore) / double(_state.iterations());
}
BENCHMARK(BM_HandWrittenParticles)->Unit(benchmark::kMicrosecond);

// 1,000 declarations as properties/particle.xml, and the bindump compiled from them.
struct DeclarationsFolder {
  std::filesystem::path root = std::filesystem::temp_directory_path() / "k47bench-particle-declarations";
  // Member initialisation runs before the constructor body changes directory, so this holds the
  // directory to return to, both here and in LoadFrom.
  std::filesystem::path previous = std::filesystem::current_path();

  DeclarationsFolder() {
    std::filesystem::create_directories(root / "xml/properties");
    std::filesystem::create_directories(root / "dump/properties");
    std::string xml = "<?xml version=\"1.0\"?>\n<particles>";
    for (int i = 0; i < kDeclarations; ++i) {
      xml += "<particle id='effect" + std::to_string(i) +
             "' pos='100 200' direction='0.1' spread='1.5' start_speed_max='120' start_speed_min='40' "
             "rad_acc_max='10' rad_acc_min='-10' tang_acc_max='5' tang_acc_min='1' grav_max='60' grav_min='30' "
             "wind_max='4' wind_min='2' life_time_max='1500' life_time_min='600' max_life_particles='200' "
             "emission='60' system_life_time='5000' flags='1050624' wind_direction='0.5' emiter_type='1' "
             "emiter_size='40 20' emiter_angle='0.2' spin='0 2 4 0.5 0.2' size='0.5 1.2 0.2 0.3 0.1' "
             "start_color='4294934592' mid_color='3238002560' end_color='2113791' var_color='4282400832' "
             "base_var_color='537923600' tex_id='spark'/>";
    }
    xml += "</particles>";
    std::FILE* f = std::fopen((root / "xml/properties/particle.xml").c_str(), "w");
    std::fwrite(xml.data(), 1, xml.size(), f);
    std::fclose(f);
    // LoadXml takes no path, so the current directory decides which file it reads; the directory
    // is restored right after saving.
    std::filesystem::current_path(root / "xml");
    CParticlesLoader loader;
    loader.LoadXml();
    loader.SaveBindumpAs((root / "dump/properties/particles.bindump").c_str());
    std::filesystem::current_path(previous);
  }
  ~DeclarationsFolder() { std::filesystem::remove_all(root); }
};

// Built on first call, so whichever loading bench runs first also pays for writing and compiling
// the declarations, outside its timed loop.
DeclarationsFolder& GetDeclarations() {
  static DeclarationsFolder folder;
  return folder;
}

// Load takes no path either, so changing into root/dump or root/xml selects what is read. Each
// iteration loads and looks up effect500, a middle id, and GetCount is read once after timing.
void LoadFrom(benchmark::State& _state, const char* _sub) {
  DeclarationsFolder& folder = GetDeclarations();
  std::filesystem::current_path(folder.root / _sub);
  CParticlesLoader loader;
  for (auto _ : _state) {
    loader.Load();
    benchmark::DoNotOptimize(loader.Find(vq::String<char, 88>("effect500")));
  }
  _state.counters["declarations"] = double(loader.GetCount());
  loader.Release();
  std::filesystem::current_path(folder.previous);
}

void BM_LoadDeclarationsFromBindump(benchmark::State& _state) { LoadFrom(_state, "dump"); }
BENCHMARK(BM_LoadDeclarationsFromBindump)->Unit(benchmark::kMicrosecond);

void BM_CompileDeclarationsFromXml(benchmark::State& _state) { LoadFrom(_state, "xml"); }
BENCHMARK(BM_CompileDeclarationsFromXml)->Unit(benchmark::kMicrosecond);

}  // namespace
