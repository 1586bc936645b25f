/*
 * Helpers for reading widget settings: they find a widget's template and its named groups, and
 * read numbers while keeping them finite. The read helpers parse into a copy of the caller's
 * value, so an absent key and a rejected non-finite value both leave the caller's value as it was;
 * only the rejected case is logged.
 */
#include "vq/gui/WidgetSettings.h"

#include <cmath>
#include <limits>

#include "vq/diag/Log.h"

namespace vq::gui {

const core::CSettingsGroup& FindWidgetTemplate(const core::CSettingsGroup& _settings,
                                               const core::CSettingsGroup& _templates, const char* _kind) {
  // The widget's own value under _kind is the id that is searched for among the templates'
  // children named _kind.
  return _templates.GetChildByAttribute(_kind, "id", _settings.GetValue(_kind));
}

namespace {

void LogNotFinite(const core::CSettingsGroup& _settings, const char* _name) {
  VQ_LOG("gui", diag::LogWarning, "%s: %s=\"%s\" is not a finite number, ignored", _settings.GetId().c_str(), _name,
         _settings.GetValue(_name));
}

}  // namespace

bool ReadFiniteFloat(const core::CSettingsGroup& _settings, const char* _name, float& _value) {
  // A value such as "inf" parses, so it has to be checked after the read; working on a copy keeps
  // it from ever reaching _value.
  float value = _value;
  if (!_settings.ReadFloat(_name, value)) return false;
  if (!std::isfinite(value)) {
    LogNotFinite(_settings, _name);
    return false;
  }
  _value = value;
  return true;
}

bool ReadFiniteVector(const core::CSettingsGroup& _settings, const char* _name, misc::Vector<float>& _value) {
  misc::Vector<float> value = _value;
  if (!_settings.ReadVector(_name, value)) return false;
  if (!std::isfinite(value.x) || !std::isfinite(value.y)) {
    LogNotFinite(_settings, _name);
    return false;
  }
  _value = value;
  return true;
}

float FiniteValue(float _value) {
  if (std::isnan(_value)) return 0.0f;
  // +inf becomes the largest float and -inf its negative, so later sums stay finite numbers rather
  // than NaN.
  if (std::isinf(_value)) return std::copysign(std::numeric_limits<float>::max(), _value);
  return _value;
}

Insets<float> ReadInsets(const core::CSettingsGroup& _group, Insets<float> _insets) {
  ReadFiniteFloat(_group, "left", _insets.Left);
  ReadFiniteFloat(_group, "top", _insets.Top);
  ReadFiniteFloat(_group, "right", _insets.Right);
  ReadFiniteFloat(_group, "bottom", _insets.Bottom);
  return _insets;
}

const core::CSettingsGroup& FindSettingsGroup(const core::CSettingsGroup& _settings, const char* _name) {
  // A named child wins over a child element of the same name.
  if (const core::CSettingsGroup* named = _settings.GetNamedChildRef(_name)) return *named;
  return _settings.GetChild(_name);
}

const core::CSettingsGroup& FindStringsGroup(const core::CSettingsGroup& _settings) {
  return FindSettingsGroup(_settings, "strings");
}

}  // namespace vq::gui
