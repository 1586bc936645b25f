#include "vq/gui/TileStep.h"

#include <cmath>

#include "vq/diag/Log.h"

namespace vq::gui {

namespace {

// Sizes beyond this are damaged data, not layouts: they are left alone instead of being
// pushed through integer arithmetic.
constexpr float MaxTiledSize = 1.0e9f;

// The smallest multiple of the step that is not below the value.
long long RoundUpToStep(long long _value, long long _step) {
  const long long rest = _value % _step;
  if (rest == 0) return _value;
  return _value > 0 ? _value - rest + _step : _value - rest;
}

}  // namespace

bool FitToTileStep(const misc::Vector<float>& _size, const misc::Vector<int>& _texture,
                   const misc::Vector<int>& _step, misc::Vector<float>& _fitted) {
  if (_step.x == 0 && _step.y == 0) return false;
  const float size[2] = {_size.x, _size.y};
  for (float side : size)
    if (!(std::fabs(side) < MaxTiledSize)) return false;
  const long long corner[2] = {_texture.x / 3, _texture.y / 3};
  const long long step[2] = {_step.x, _step.y};
  bool changed = false;
  long long tiled[2];
  for (int axis = 0; axis < 2; ++axis) {
    const long long inner = static_cast<long long>(size[axis]) - 2 * corner[axis];
    tiled[axis] = step[axis] == 0 ? inner : RoundUpToStep(inner, std::llabs(step[axis]));
    changed |= tiled[axis] != inner;
  }
  // Both sides come back whole, as the middle was measured in whole units.
  if (changed)
    _fitted = misc::Vector<float>(static_cast<float>(tiled[0] + 2 * corner[0]),
                                  static_cast<float>(tiled[1] + 2 * corner[1]));
  return changed;
}

void ReadTileStep(const core::CSettingsGroup& _template, const char* _key, int& _step) {
  int step = _step;
  if (!_template.ReadInt(_key, step)) return;
  if (step < 0) {
    VQ_LOG("gui", diag::LogWarning, "%s \"%s\": %s=%d is negative, no tiling", _template.GetId().c_str(),
           _template.GetValue("id").c_str(), _key, step);
    step = 0;
  }
  _step = step;
}

}  // namespace vq::gui
