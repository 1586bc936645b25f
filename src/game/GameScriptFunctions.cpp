/*
 * Bridges script calls to the game. Thin wrappers read and write the game options singleton, and
 * attach new effects to a widget after checking it is not nil. Others open a file with the desktop
 * when it exists, and draw a clip framed by coloured bands. BorderBands computes only the layout,
 * from the clip size, its position and a screen size. RenderBorderedClip takes that screen from
 * the application's renderer, fills each band, and draws the clip only when the layout marks it
 * shown.
 */
#include "game/GameScriptFunctions.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

#include "game/GameOptions.h"
#include "game/WindowEffects.h"
#include "game/sys/DesktopOpen.h"
#include "vq/core/Application.h"
#include "vq/graphics/Renderer.h"
#include "vq/gui/BaseWidget.h"
#include "vq/lua/vexbind/impl/Guard.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Poly.h"
#include "vq/misc/StringTable.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/sys/FileSystem.h"

namespace k47 {

namespace {

// The calling script fails at the call: an effect it believes started would never run.
vq::gui::CBaseWidget& RequireWidget(vq::gui::CBaseWidget* _widget) {
  if (!_widget) throw vexbind::ScriptError("the widget is nil");
  return *_widget;
}

}  // namespace

// The cast through std::int8_t fixes the sign; converting the char straight to int would depend on
// whether plain char is signed on the platform.
int CharToInt(char _char) { return int(static_cast<std::int8_t>(_char)); }

int GetDificultyLevel() { return g_GameOptions::Instance().GetDificultyLevel(); }
void SetDificultyLevel(int _level) { g_GameOptions::Instance().SetDificultyLevel(_level); }
int GetSoundVolume() { return int(g_GameOptions::Instance().GetSoundVolume()); }
int GetMusicVolume() { return int(g_GameOptions::Instance().GetMusicVolume()); }

void AddEffectToWidget(vq::gui::CBaseWidget* _widget, float _time, const vq::misc::Vector<float>& _pivot,
                       const vq::misc::Vector<float>& _beginScale, const vq::misc::Vector<float>& _endScale) {
  // RequireWidget is the object expression of the call, so in C++17 it runs before the argument: a
  // nil widget throws before any effect is allocated.
  RequireWidget(_widget).AddEffect(vq::gui::EffectPtrT(new CSimpleSceneEffect(_time, _pivot, _beginScale, _endScale)));
}

void AddRemoveEffectToWidget(vq::gui::CBaseWidget* _widget, float _delay) {
  RequireWidget(_widget).AddEffect(vq::gui::EffectPtrT(new CRemoveWidgetEffect(_delay)));
}

namespace misc {

void ExecuteFile(const vq::String<char, 88>& _path) {
  // The existence check takes the path converted to UTF-16, while the desktop opener gets the
  // narrow text as given.
  const std::u16string path = vq::misc::AnsiToUnicode(_path.c_str());
  if (!vq::misc::sys::IsFileExists(path.c_str())) return;
  sys::OpenWithDesktop(_path.c_str());
}

std::u16string GetString(int _number) { return vq::misc::g_StringTable::Instance().GetString(_number); }

BorderedClip BorderBands(const vq::misc::Vector<float>& _clipSize, float _x, float _y,
                         const vq::misc::Vector<int>& _screen) {
  // w and h are one less than the clip size, so the hole ends one unit short: a 100x50 clip at
  // (10, 20) leaves the hole from (10, 20) to (109, 69).
  const float w = _clipSize.x - 1, h = _clipSize.y - 1;
  const float W = float(_screen.x), H = float(_screen.y);
  // L, T, R and B clamp the hole's edges to the screen, so bands start and stop at the screen's
  // border.
  const float L = std::max(_x, 0.0f), T = std::max(_y, 0.0f);
  const float R = std::min(_x + w, W), B = std::min(_y + h, H);
  BorderedClip layout;
  std::vector<vq::misc::Rect<float>>& bands = layout.bands;
  // The band above is added before the off-screen test, so a clip below the screen still gets it:
  // y 800 on a 768-high screen gives the band (0, 0, W, 800).
  if (T > 0) bands.emplace_back(0.0f, 0.0f, W, T);
  if (R < 0 || B < 0 || L >= W || T >= H) return layout;
  // The side bands span only the hole's rows, from T to B, so they do not overlap the bands above
  // and below.
  if (L > 0) bands.emplace_back(0.0f, T, L, B - T);
  if (R < W) bands.emplace_back(R, T, W, B - T);
  if (B < H) bands.emplace_back(0.0f, B, W, H);
  layout.clipShown = true;
  return layout;
}

void RenderBorderedClip(vq::graphics::CRenderer* _renderer, vq::misc::anim::CClip* _clip, float _x, float _y,
                        const vq::graphics::Color& _color) {
  // Both pointers are dereferenced below, so nil ones are refused here with a C++ exception rather
  // than a script error.
  if (!_renderer || !_clip) throw std::invalid_argument("the renderer or the clip is nil");
  // The application's renderer gives the logical screen even when drawing goes to another
  // renderer; the given renderer is used only when there is no application renderer.
  const vq::graphics::CRenderer* screenRenderer =
      vq::core::g_Application && vq::core::g_Application->GetRenderer() ? vq::core::g_Application->GetRenderer() : _renderer;
  const vq::misc::Vector<int> screen = screenRenderer->GetSourceResolution();
  const vq::misc::Vector<float> size = _clip->GetSize();
  const BorderedClip layout = BorderBands(size, _x, _y, screen);
  for (const vq::misc::Rect<float>& band : layout.bands) {
    const float right = band.X + band.Width, bottom = band.Y + band.Height;
    // Each band (X, Y, Width, Height) becomes a quad from (X, Y) to (X + Width, Y + Height),
    // filled with the colour.
    _renderer->RenderFilledPoly4(vq::misc::Poly<4>({band.X, band.Y}, {right, band.Y}, {right, bottom}, {band.X, bottom}),
                                 _color);
  }
  if (!layout.clipShown) return;
  // The guard is taken before the colour and the matrix change, so both changes fall within its
  // scope.
  vq::graphics::CRenderStateGuard state(*_renderer);
  _renderer->SetColor(_color);
  // The origin moves to the middle of the hole: a 100x50 clip at (10, 20) gets the translation
  // (59.5, 44.5).
  _renderer->ApplyMatrix(vq::misc::MatrixTranslation(_x + (size.x - 1) / 2, _y + (size.y - 1) / 2));
  _clip->Draw(_renderer);
}

}  // namespace misc

}  // namespace k47
