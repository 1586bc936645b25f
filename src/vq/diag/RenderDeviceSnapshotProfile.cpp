// The snapshot context lives from the recorded frame's BeginScene to its Present.
#include "vq/diag/RenderDeviceSnapshotProfile.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <list>
#include <memory>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/Format.h"

namespace vq::diag {
namespace {

// One row per distinct texture seen in the recording, in order of first appearance (the report's #
// column): tc counts changes to it, vp the vertices pushed while it was current, pr and tf the
// screen and texture-space triangle areas summed for it.
struct TextureRow {
  const graphics::CDeviceTexture* texture = nullptr;
  SnapshotTextureInfo info;
  u32 tc = 0;
  float pr = 0;
  float tf = 0;
  u32 vp = 0;
};

// Everything one recording gathers. current indexes the row of the texture set last and stays -1
// until the first texture change, so vertices pushed before it count toward no row.
struct SnapshotContext {
  std::vector<TextureRow> rows;
  std::list<std::string> log;
  u32 textureChanges = 0;
  u32 blendChanges = 0;
  u32 videoMemory = 0;
  u32 triangles = 0;
  u32 subOptimalChanges = 0;
  float pixels = 0;
  float texels = 0;
  int current = -1;
};

// Non-null from BeginSnapshot until EndSnapshot; every On* call checks it, so events outside a
// recording are asserted and then ignored.
std::unique_ptr<SnapshotContext> g_Context;
SnapshotTextureResolver g_Resolver;
// EndSnapshot writes no report while this is empty.
std::string g_Folder;

// A null texture gets an all-zero description. An installed resolver takes precedence over the
// fallback, which multiplies FormatPitch of the width by FormatRows of the height for the
// texture's format.
SnapshotTextureInfo Describe(const graphics::CDeviceTexture* _texture) {
  if (!_texture) return {};
  if (g_Resolver) return g_Resolver(_texture);
  SnapshotTextureInfo info;
  info.Width = _texture->GetWidth();
  info.Height = _texture->GetHeight();
  info.BytesInVMem = graphics::FormatPitch(_texture->GetFormat(), info.Width) *
                     graphics::FormatRows(_texture->GetFormat(), info.Height);
  return info;
}

// Heron's formula, with s as half the perimeter: legs 3 and 4 give sides 3, 4 and 5, s = 6, and
// the root of 6*3*2*1 = 36 is 6.
float Heron(float _x0, float _y0, float _x1, float _y1, float _x2, float _y2) {
  float a = std::hypot(_x1 - _x0, _y1 - _y0);
  float b = std::hypot(_x2 - _x1, _y2 - _y1);
  float c = std::hypot(_x0 - _x2, _y0 - _y2);
  float s = (a + b + c) / 2;
  float product = s * (s - a) * (s - b) * (s - c);
  // Rounding makes degenerate triangles slightly negative; they cover nothing.
  return product > 0 ? std::sqrt(product) : 0.0f;
}

// ctime_r writes 24 fixed-width characters and then a newline; only the 24 are kept, and colons
// and spaces become underscores so the text suits a file name.
std::string ReportName() {
  std::time_t now = std::time(nullptr);
  char text[32] = {};
  ctime_r(&now, text);
  std::string name(text, 24);
  for (char& c : name) {
    if (c == ':' || c == ' ') c = '_';
  }
  return "render_snapshot_at_" + name;
}

void WriteReport(std::FILE* _file, const SnapshotContext& _context) {
  using misc::Format;
  std::fputs("General statistics:\n", _file);
  std::fputs(Format("Total video memory used to draw this frame: %d bytes\n", _context.videoMemory).c_str(), _file);
  std::fputs(Format("Total texture state changes occurs: %d\n", _context.textureChanges).c_str(), _file);
  std::fputs(Format("Total texture blend state changes occurs: %d\n", _context.blendChanges).c_str(), _file);
  std::fputs(Format("Total triangles drawn: %d\n", _context.triangles).c_str(), _file);
  std::fputs(Format("Total sub-optimal texture changes (non-batching): %d\n", _context.subOptimalChanges).c_str(), _file);
  std::fputs(Format("Total pixels rasterized: %d\n", static_cast<s32>(_context.pixels)).c_str(), _file);
  std::fputs(Format("Total texels fetched: %d\n\n", static_cast<s32>(_context.texels)).c_str(), _file);
  std::fputs(
      "Used surfaces list:\n# - order of appearance\nsx - texture dimension, width\n"
      "sy - texture dimension, height\nvmem - texture size in video memory\n"
      "tc - amount of texture state changes to this texture\n"
      "vp - amount of vertices pushed with this texture\n"
      "pr - total pixels rendered with this texture\n"
      "tf - total texels fetched from this texture\nbf - total bytes fetched from this texture\n"
      "  #,   sx,   sy,    vmem, tc,     vp,     pr,     tf,      bf, bf/vmem, filename\n",
      _file);
  int number = 1;
  for (const TextureRow& row : _context.rows) {
    const u32 area = row.info.Width * row.info.Height;
    // bf scales texels fetched by bytes per texel: a 256x256 texture of 262144 bytes with tf 1000
    // gives bf 4000 and bf/vmem about 0.015. A zero area or a null texture gives 0 instead of
    // dividing.
    const float bf = (row.texture && area) ? row.tf * row.info.BytesInVMem / area : 0.0f;
    const float ratio = (row.texture && row.info.BytesInVMem) ? bf / row.info.BytesInVMem : 0.0f;
    const std::string name = row.texture ? row.info.FileName : "zero texture";
    std::fputs(Format("%3d, %4d, %4d, %7d, %2d, %6u, %6u, %6u, %7u, %7.2f, %s\n", number++,
                      row.info.Width, row.info.Height, row.info.BytesInVMem, row.tc, row.vp,
                      static_cast<u32>(row.pr), static_cast<u32>(row.tf), static_cast<u32>(bf),
                      ratio, name)
                   .c_str(),
               _file);
  }
  std::fputs("\nRender log:\n", _file);
  for (const std::string& line : _context.log) {
    std::fputs(line.c_str(), _file);
    std::fputs("\n", _file);
  }
  std::fputs("End of render log.\n", _file);
}

}  // namespace

void SetSnapshotTextureResolver(SnapshotTextureResolver _resolver) { g_Resolver = std::move(_resolver); }
void SetSnapshotFolder(const std::string& _folder) { g_Folder = _folder; }
bool IsSnapshotRunning() { return g_Context != nullptr; }

void BeginSnapshot() {
  VQ_ASSERT_TEXT(!g_Context, "g_Context == 0");
  g_Context = std::make_unique<SnapshotContext>();
}

// Finds the texture's row by pointer, or appends one; a null texture gets a row too. The texture's
// size is added to the frame's video memory only on its first appearance.
void OnTextureChange(const graphics::CDeviceTexture* _texture) {
  VQ_ASSERT_TEXT(g_Context, "g_Context != 0");
  if (!g_Context) return;
  SnapshotContext& context = *g_Context;
  int index = -1;
  for (size_t i = 0; i < context.rows.size(); ++i) {
    if (context.rows[i].texture == _texture) index = static_cast<int>(i);
  }
  if (index < 0) {
    TextureRow row;
    row.texture = _texture;
    row.info = Describe(_texture);
    context.videoMemory += row.info.BytesInVMem;
    context.rows.push_back(row);
    index = static_cast<int>(context.rows.size()) - 1;
  }
  context.current = index;
  TextureRow& row = context.rows[static_cast<size_t>(index)];
  // Every change to a texture after its first counts as sub-optimal: the order A, B, A gives A a
  // tc of 2 and one sub-optimal change.
  if (++row.tc >= 2) ++context.subOptimalChanges;
  context.log.push_back(misc::Format("texture change: #%d(%dx%d): %s", index + 1, row.info.Width,
                                     row.info.Height,
                                     _texture ? row.info.FileName : std::string("zero texture")));
  ++context.textureChanges;
}

void OnBlendModeChange(int _mode) {
  VQ_ASSERT_TEXT(g_Context, "g_Context != 0");
  if (!g_Context) return;
  static const char* const names[] = {"BlendNone", "BlendNormal", "BlendAdditive"};
  // Modes outside 1 to 3 log no line but still count as a blend change.
  if (_mode >= 1 && _mode <= 3) {
    g_Context->log.push_back(std::string("blend mode change: ") + names[_mode - 1]);
  }
  ++g_Context->blendChanges;
}

void OnPushVertices(int _type, const graphics::ScreenVertex* _vertices, u32 _count) {
  VQ_ASSERT_TEXT(g_Context, "g_Context != 0");
  if (!g_Context || !_vertices) return;
  SnapshotContext& context = *g_Context;
  static const char* const names[] = {"PointList", "LineList", "LineStrip", "TriangleList",
                                      "TriangleStrip", "RenderTriangleFan"};
  if (_type >= 1 && _type <= 6) {
    context.log.push_back(misc::Format("push a %s with %u vertices:", names[_type - 1], _count));
  }
  TextureRow* row =
      context.current >= 0 ? &context.rows[static_cast<size_t>(context.current)] : nullptr;
  if (row) row->vp += _count;
  // Only triangle lists add to triangles, pixels and texels. The loop takes whole triangles only,
  // so 7 vertices give 2 triangles, and the seventh vertex is only logged.
  if (_type == graphics::PrimitiveTriangleList) {
    context.triangles += _count / 3;
    for (u32 i = 0; i + 2 < _count; i += 3) {
      const graphics::ScreenVertex* t = _vertices + i;
      float area = Heron(t[0].x, t[0].y, t[1].x, t[1].y, t[2].x, t[2].y);
      context.pixels += area;
      if (row) row->pr += area;
      if (row && row->texture) {
        float w = static_cast<float>(row->info.Width), h = static_cast<float>(row->info.Height);
        // u and v are scaled to texels, so a triangle covering half of a 64x64 texture's u,v
        // square adds 2048 texels.
        float texels = Heron(t[0].u * w, t[0].v * h, t[1].u * w, t[1].v * h, t[2].u * w, t[2].v * h);
        context.texels += texels;
        row->tf += texels;
      }
    }
  }
  // The '>' marker starts each primitive: every third vertex of a triangle list, every second of a
  // line list, and each vertex otherwise. The diffuse colour is split into its four bytes, with
  // the top one printed as a.
  const u32 step = _type == graphics::PrimitiveTriangleList ? 3 : _type == graphics::PrimitiveLineList ? 2 : 1;
  for (u32 i = 0; i < _count; ++i) {
    const graphics::ScreenVertex& v = _vertices[i];
    context.log.push_back(misc::Format(
        "%sx=%6.1f y=%6.1f u=%2.2f v=%2.2f a=%3d r=%3d g=%3d b=%3d", i % step == 0 ? "    >" : "     ",
        v.x, v.y, v.u, v.v, static_cast<int>(v.diffuse >> 24), static_cast<int>((v.diffuse >> 16) & 255),
        static_cast<int>((v.diffuse >> 8) & 255), static_cast<int>(v.diffuse & 255)));
  }
}

std::string EndSnapshot() {
  VQ_ASSERT_TEXT(g_Context, "g_Context != 0");
  // The context is moved out first, so the recording ends whatever happens next, and a later
  // BeginSnapshot passes its assertion even when no report is written.
  std::unique_ptr<SnapshotContext> context = std::move(g_Context);
  if (!context) return "";
  if (g_Folder.empty()) {
    VQ_LOG("graphics", 2, "render snapshot: no report folder set, nothing written");
    return "";
  }
  const std::string path = g_Folder + "/" + ReportName();
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    VQ_LOG("graphics", 2, "render snapshot: cannot write %s", path);
    return "";
  }
  WriteReport(file, *context);
  std::fclose(file);
  VQ_LOG("graphics", 1, "render snapshot written to %s", path);
  return path;
}

}  // namespace vq::diag
