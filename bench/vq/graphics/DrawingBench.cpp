// Frame cost of many small sprites through the renderer against a minimal hand-written GL
// loop in the same context, and the run-time cost of compiling an HLSL pixel shader.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFrame.h"
#include "vq/graphics/D3D9.h"
#include "vq/graphics/HlslCompiler.h"
#include "vq/graphics/Renderer.h"

namespace {

using namespace vq;
using namespace vq::graphics;

// The frame size comes from the shared window, so the vertex maths and the random positions match
// the surface that is actually drawn.
constexpr u32 ScreenWidth = k47bench::FrameWidth;
constexpr u32 ScreenHeight = k47bench::FrameHeight;
// Each sprite becomes six vertices on the raw GL path, so 5,000 sprites make 30,000 vertices per
// frame.
constexpr int Sprites = 5000;
constexpr float SpriteSize = 32;

// The shared window's renderer, one 32x32 texture and the sprites' places.
struct Scene {
  // Members initialise in declaration order, and renderer reads frame, so frame must stay declared
  // first.
  k47test::CHiddenWindowRenderer& frame = k47bench::SharedFrame();
  CRenderer* renderer = &frame.Renderer();
  CDeviceTexture* texture = nullptr;
  std::vector<misc::Vector<float>> positions;

  Scene() {
    // Without a ready window no texture is made, which leaves Ready() false and makes both sprite
    // benchmarks skip.
    if (!frame.Ready()) return;
    CDevice* device = g_D3D9::Instance().GetDevice();
    device->CreateTexture(32, 32, FormatA8R8G8B8, false, &texture);
    LockedRect locked;
    texture->LockRect(locked, LockDiscard);
    auto* pixels = static_cast<u32*>(locked.Bits);
    // Alternates two texel values in a checkerboard: i / 32 is the row and i % 32 the column, and
    // (row + column) & 1 picks the first value at (0,1) and the second at (0,0).
    for (u32 i = 0; i < 32 * 32; ++i) pixels[i] = ((i / 32 + i % 32) & 1) ? 0x80FFFFFFu : 0xFFFF8040u;
    texture->UnlockRect();
    // A fixed seed gives the same layout on every run, so results compare across runs.
    std::srand(47);
    for (int i = 0; i < Sprites; ++i) {
      // rand() % (1024 - 32) gives 0..991 for x, so a 32-pixel sprite reaches at most column 1023
      // and stays on screen; y likewise stays within 0..735.
      positions.push_back({static_cast<float>(std::rand() % (ScreenWidth - 32)),
                           static_cast<float>(std::rand() % (ScreenHeight - 32))});
    }
  }
  bool Ready() const { return texture != nullptr; }
};

// Made once on first use and shared by both sprite benchmarks, so they draw the same texture at
// the same positions.
Scene& GetScene() {
  static Scene scene;
  return scene;
}

// Gives the CPU time of the calling thread only, in milliseconds: 2 s plus 500,000 ns becomes
// 2000.5. Time the thread spends blocked does not add to it, unlike wall time.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Every frame's wall time and main-thread CPU time: a mean hides the slow frames a player
// sees, so the median and the 95th percentile are reported beside it.
class FrameTimes {
 public:
  void Start() {
    m_Wall = std::chrono::steady_clock::now();
    m_Cpu = ThreadCpuMs();
  }
  void Stop() {
    m_WallMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Wall).count());
    m_CpuMs.push_back(ThreadCpuMs() - m_Cpu);
  }
  void Report(benchmark::State& _state) {
    _state.counters["wall_p50_ms"] = Percentile(m_WallMs, 0.50);
    _state.counters["wall_p95_ms"] = Percentile(m_WallMs, 0.95);
    _state.counters["cpu_p50_ms"] = Percentile(m_CpuMs, 0.50);
    _state.counters["cpu_p95_ms"] = Percentile(m_CpuMs, 0.95);
    // The empty check is needed because max_element on an empty vector returns end, which cannot
    // be dereferenced.
    _state.counters["cpu_max_ms"] = m_CpuMs.empty() ? 0 : *std::max_element(m_CpuMs.begin(), m_CpuMs.end());
  }

 private:
  // Takes the vector by value, so nth_element reorders a copy and the recorded order stays intact.
  // The index is floor(fraction × n) capped at n − 1: with 20 frames, 0.50 gives index 10 (the
  // 11th smallest) and 0.95 gives 19, the largest. An empty list reports 0.
  static double Percentile(std::vector<double> _values, double _fraction) {
    if (_values.empty()) return 0;
    const std::size_t at = std::min(_values.size() - 1, std::size_t(_fraction * double(_values.size())));
    std::nth_element(_values.begin(), _values.begin() + std::ptrdiff_t(at), _values.end());
    return _values[at];
  }

  std::chrono::steady_clock::time_point m_Wall;
  double m_Cpu = 0;
  std::vector<double> m_WallMs;
  std::vector<double> m_CpuMs;
};

void BM_SpritesThroughRenderer(benchmark::State& _state) {
  Scene& scene = GetScene();
  if (!scene.Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  // Overwritten every frame, so the counter reports what DrawFrame returned for the last frame.
  u32 drawCalls = 0;
  FrameTimes frames;
  for (auto _ : _state) {
    frames.Start();
    drawCalls = scene.frame.DrawFrame([&](CRenderer& _renderer) {
      for (const auto& p : scene.positions) {
        _renderer.RenderTexture(scene.texture, misc::Rect<float>(p.x, p.y, SpriteSize, SpriteSize),
                                UVRect{0, 0, 1, 1}, Color());
      }
    });
    frames.Stop();
  }
  frames.Report(_state);
  _state.counters["draw_calls_per_frame"] = drawCalls;
}
BENCHMARK(BM_SpritesThroughRenderer)->Unit(benchmark::kMillisecond);

// The same quads with a program, a buffer and two draws of our own: the floor that any
// 2-D layer on GL pays for this frame.
void BM_SpritesRawGl(benchmark::State& _state) {
  Scene& scene = GetScene();
  if (!scene.Ready()) {
    _state.SkipWithError("no OpenGL context");
    return;
  }
  // Maps pixel coordinates to clip space with y flipped: with s = (1024, 768), x = 512 gives 0 and
  // y = 0 gives +1, the top edge. The vertex colour multiplies the texel.
  const char* vs = "#version 330 core\nlayout(location=0) in vec2 p; layout(location=1) in vec2 t;"
                   "layout(location=2) in vec4 c; out vec2 vt; out vec4 vc; uniform vec2 s;"
                   "void main(){ gl_Position = vec4(p.x*2.0/s.x-1.0, 1.0-p.y*2.0/s.y, 0, 1); vt=t; vc=c; }";
  const char* fs = "#version 330 core\nin vec2 vt; in vec4 vc; uniform sampler2D tex; out vec4 o;"
                   "void main(){ o = texture(tex, vt) * vc; }";
  GLuint program = glCreateProgram();
  for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    // Deleting right after attaching only flags the shader; GL keeps it while it is attached, and
    // it is freed with the program.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  struct Vertex {
    float x, y, u, v;
    u32 color;
  };
  std::vector<Vertex> vertices;
  for (const auto& p : scene.positions) {
    const float x0 = p.x, y0 = p.y, x1 = p.x + SpriteSize, y1 = p.y + SpriteSize;
    // Two triangles per sprite that share the corners (x1,y0) and (x0,y1). A colour of ~0u
    // normalises to 1.0 in every channel, so texels pass through unchanged.
    const Vertex quad[6] = {{x0, y0, 0, 0, ~0u}, {x1, y0, 1, 0, ~0u}, {x0, y1, 0, 1, ~0u},
                            {x0, y1, 0, 1, ~0u}, {x1, y0, 1, 0, ~0u}, {x1, y1, 1, 1, ~0u}};
    vertices.insert(vertices.end(), quad, quad + 6);
  }
  std::vector<u32> texels(32 * 32);
  // The same checkerboard as Scene, so both paths sample identical pixels.
  for (u32 i = 0; i < 32 * 32; ++i) texels[i] = ((i / 32 + i % 32) & 1) ? 0x80FFFFFFu : 0xFFFF8040u;
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // With GL_BGRA and 8_8_8_8_REV, each u32 is read with A in the top byte, then R, G and B, which
  // matches the A8R8G8B8 layout Scene writes.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 32, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  // Level 0 is the only level and the linear min filter needs no mipmaps, so the texture is
  // complete without generating any.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindVertexArray(vao);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
  // The offsets follow Vertex: x,y at byte 0, u,v at byte 8 and colour at byte 16, with a 20-byte
  // stride.
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(8));
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  const GLsizeiptr bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex));
  FrameTimes frames;
  for (auto _ : _state) {
    frames.Start();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform2f(glGetUniformLocation(program, "s"), ScreenWidth, ScreenHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    // Gives the buffer fresh storage every frame and then uploads all vertices, so each frame pays
    // for the full upload and the driver need not wait for the previous draw to finish reading the
    // old storage.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    // glFinish after Present blocks until all issued GL work completes, so wall time covers the
    // GPU work and not only the queuing of commands.
    g_D3D9::Instance().GetDevice()->Present();
    glFinish();
    frames.Stop();
  }
  frames.Report(_state);
  glDeleteTextures(1, &texture);
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(program);
  // All 30,000 vertices go out in the single glDrawArrays above.
  _state.counters["draw_calls_per_frame"] = 1;
}
BENCHMARK(BM_SpritesRawGl)->Unit(benchmark::kMillisecond);

// A ps_2_0 pixel shader of typical size: the texel times the vertex colour, blended toward a
// tinted grey by amount clamped to 0..1.
const char* const TypicalShader =
    "sampler2D tex : register(s0);\n"
    "float4 tint : register(c0);\n"
    "float amount : register(c1);\n"
    "float4 main(float2 uv : TEXCOORD0, float4 col : COLOR0) : COLOR {\n"
    "  float4 c = tex2D(tex, uv) * col;\n"
    "  float grey = dot(c.rgb, float3(0.299, 0.587, 0.114));\n"
    "  return float4(lerp(c.rgb, grey * tint.rgb, saturate(amount)), c.a);\n"
    "}\n";

void Compile(benchmark::State& _state) {
  CShaderBuffer* code = nullptr;
  CShaderBuffer* errors = nullptr;
  CConstantTable* constants = nullptr;
  // The length is passed explicitly from the string's size. The out-pointers start null, so after
  // the call only the objects the compiler filled are released.
  if (!CompileHlslPixelShader(TypicalShader, static_cast<u32>(std::string(TypicalShader).size()), "main",
                              "ps_2_0", &code, &errors, &constants)) {
    _state.SkipWithError("compile failed");
  }
  if (code) code->Release();
  if (errors) errors->Release();
  if (constants) constants->Release();
}

// The first compile of the process pays for the compiler's built-in tables.
void BM_HlslCompileFirst(benchmark::State& _state) {
  for (auto _ : _state) Compile(_state);
}
// Runs one iteration only, so the single measured compile carries the one-time setup. Benchmarks
// run in registration order, which places this one before BM_HlslCompileLater.
BENCHMARK(BM_HlslCompileFirst)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HlslCompileLater(benchmark::State& _state) {
  for (auto _ : _state) Compile(_state);
}
// Repeats the compile after the first one has run, so it measures the steady per-shader cost.
BENCHMARK(BM_HlslCompileLater)->Unit(benchmark::kMillisecond);

}  // namespace
