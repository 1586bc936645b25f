// Script calls into vq.graphics against hand-written bindings on the Lua C API in the same
// state: drawing a texture through the renderer, making colours, and walking a list of
// display modes against ipairs over a table of the same values.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "PairedChunks.h"
#include "support/HiddenWindowRenderer.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/diag/Message.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/Texture.h"
#include "vq/lua/BindVQ.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/vexbind/VexBind.h"

namespace {

using vq::graphics::Color;
using vq::graphics::CRenderer;
using vq::graphics::CTexture;

// ---- The raw baseline --------------------------------------------------------------------
// Engine objects are userdata holding a pointer, values userdata holding the value; each
// function checks its userdata against the metatable it keeps as an upvalue.

template <class T>
T* RawPointer(lua_State* _state, int _index, int _metatable) {
  if (!lua_getmetatable(_state, _index) || !lua_rawequal(_state, -1, lua_upvalueindex(_metatable))) {
    luaL_typerror(_state, _index, "object");
  }
  lua_pop(_state, 1);
  return *static_cast<T**>(lua_touserdata(_state, _index));
}

// raw.RenderTexture(renderer, texture, x, y, frame, argb): upvalues are the renderer's and
// the texture's metatables.
int RawRenderTexture(lua_State* _state) {
  CRenderer* renderer = RawPointer<CRenderer>(_state, 1, 1);
  CTexture* texture = RawPointer<CTexture>(_state, 2, 2);
  renderer->RenderTexture(texture, float(luaL_checknumber(_state, 3)), float(luaL_checknumber(_state, 4)),
                          vq::u32(luaL_checknumber(_state, 5)), Color(vq::u32(luaL_checknumber(_state, 6))));
  return 0;
}

// raw.Color(a, r, g, b): a colour in a plain userdata with the colour metatable (upvalue 1).
int RawColor(lua_State* _state) {
  new (lua_newuserdata(_state, sizeof(Color)))
      Color(vq::s16(luaL_checknumber(_state, 1)), vq::s16(luaL_checknumber(_state, 2)),
            vq::s16(luaL_checknumber(_state, 3)), vq::s16(luaL_checknumber(_state, 4)));
  lua_pushvalue(_state, lua_upvalueindex(1));
  lua_setmetatable(_state, -2);
  return 1;
}

void PushRawPointer(lua_State* _state, void* _object, int _metatable) {
  *static_cast<void**>(lua_newuserdata(_state, sizeof(void*))) = _object;
  lua_pushvalue(_state, _metatable);
  lua_setmetatable(_state, -2);
}

CRenderer* g_Renderer = nullptr;
CTexture* g_Texture = nullptr;
CRenderer* BenchRenderer() { return g_Renderer; }
CTexture* BenchTexture() { return g_Texture; }

struct Fixture {
  k47test::CHiddenWindowRenderer frame{1024, 768};
  std::string folder;
  std::unique_ptr<vq::lua::CLua> lua;

  Fixture() {
    vq::diag::message::Supress(true);
    char pattern[] = "/tmp/k47bench-XXXXXX";
    folder = mkdtemp(pattern);
    std::ofstream(folder + "/tile.png", std::ios::binary) << k47test::SolidPng(16, 16, 200, 80, 40);
    std::ofstream(folder + "/resources.xml")
        << "<?xml version='1.0'?><resources><surfaces><surface path='" + folder +
               "/tile.png'/></surfaces><group id='bench'><image id='tile' path='" + folder +
               "/tile.png'/></group></resources>";
    auto& loader = *vq::core::CTextureDeclarationsLoader::Instance();
    if (!frame.Ready() || !loader.LoadXml((folder + "/resources.xml").c_str())) return;
    vq::core::CTextureManager::Instance()->CreateTextureInfo(&loader);
    g_Renderer = &frame.Renderer();
    g_Texture = vq::core::CTextureManager::Instance()->GetItem("tile");
    if (!g_Texture) return;

    lua = std::make_unique<vq::lua::CLua>("", false);
    vq::lua::BindVQ(*lua);
    lua->BeginBinding();
    lua->Bind(vexbind::Namespace("bench")
                  .AddFunction(vexbind::Function("Renderer", &BenchRenderer))
                  .AddFunction(vexbind::Function("Texture", &BenchTexture)));
    lua->EndBinding();

    lua_State* state = lua->GetState();
    lua_newtable(state);  // raw
    lua_newtable(state);  // the renderer's metatable
    lua_newtable(state);  // the texture's metatable
    lua_newtable(state);  // the colour's metatable
    const int raw = lua_gettop(state) - 3;
    PushRawPointer(state, g_Renderer, raw + 1);
    lua_setfield(state, raw, "renderer");
    PushRawPointer(state, g_Texture, raw + 2);
    lua_setfield(state, raw, "texture");
    lua_pushcclosure(state, &RawColor, 1);
    lua_setfield(state, raw, "Color");
    lua_pushcclosure(state, &RawRenderTexture, 2);
    lua_setfield(state, raw, "RenderTexture");
    lua_setglobal(state, "raw");
    const char* setup = R"(
      renderer, texture = bench.Renderer(), bench.Texture()
      -- 100 display modes in a list, and the same values in a table.
      modes, modeTable = vq.graphics.CRenderer.ResolutionsT(100), {}
      local i, it, e = 1, modes.begin(), modes._end()
      while not (it == e) do
        local v = it.value
        v.Width, v.Height = 640 + i, 480 + i
        modeTable[i] = {Width = v.Width, Height = v.Height, Bpp32 = true}
        i = i + 1
        it.inc()
      end
    )";
    if (!lua->Run(setup)) lua.reset();
  }
  ~Fixture() { std::filesystem::remove_all(folder); }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The chunks run in one scene, presented after both (not timed).
void RunPair(benchmark::State& _state, const std::string& _raw, const std::string& _bound, int _units) {
  Fixture& fixture = Shared();
  if (!fixture.lua) return _state.SkipWithError("no OpenGL renderer or texture");
  fixture.frame.Renderer().BeginScene();
  k47bench::RunPairedChunks(_state, *fixture.lua, _raw, _bound, _units);
  fixture.frame.Renderer().EndScene();
}

// _count runs of _body, after _locals (the names the body uses, read once).
std::string Loop(const char* _locals, int _count, const char* _body) {
  return std::string(_locals) + " " + k47bench::Loop(_count, _body);
}

const int DRAWS = 100000;
const int COLOURS = 1000000;
const int WALKS = 2000;

void BM_RenderTexture(benchmark::State& _state) {
  RunPair(_state,
          Loop("local draw, r, t = raw.RenderTexture, raw.renderer, raw.texture", DRAWS,
               "draw(r, t, i % 1000, 100, 0, 4294967295)"),
          Loop("local r, t = renderer, texture", DRAWS, "r.RenderTexture(t, i % 1000, 100, 0, 4294967295)"), DRAWS);
}
void BM_ColorConstructor(benchmark::State& _state) {
  RunPair(_state, Loop("local Color = raw.Color", COLOURS, "local c = Color(255, 10, 20, 30)"),
          Loop("local Color = vq.graphics.Color", COLOURS, "local c = Color(255, 10, 20, 30)"), COLOURS);
}
void BM_WalkResolutions(benchmark::State& _state) {
  RunPair(_state, Loop("local modeTable = modeTable", WALKS, "local s = 0 for _, v in ipairs(modeTable) do s = s + v.Width end"),
          Loop("local modes = modes", WALKS,
               "local s, it, e = 0, modes.begin(), modes._end() "
               "while not (it == e) do s = s + it.value.Width; it.inc() end"),
          WALKS);
}
BENCHMARK(BM_RenderTexture)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ColorConstructor)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_WalkResolutions)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
