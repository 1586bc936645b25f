// Reading widgets from the settings tree: a widget's template among the GUI templates, and
// numbers of layouts (or given by scripts) that must stay finite.
#pragma once
#include "vq/core/Settings.h"
#include "vq/gui/Insets.h"

namespace vq::gui {

// The child of the templates with the id _kind (e.g. "label_template") whose "id" equals the
// widget's own _kind attribute; the empty group, in which every key is absent, when none.
const core::CSettingsGroup& FindWidgetTemplate(const core::CSettingsGroup& _settings,
                                               const core::CSettingsGroup& _templates, const char* _kind);

// Stores the value only when the attribute exists and is a finite number: an "inf" or "nan"
// in a layout would spread through every position computed from it.
bool ReadFiniteFloat(const core::CSettingsGroup& _settings, const char* _name, float& _value);
// The same for a vector of two numbers ("%f %f").
bool ReadFiniteVector(const core::CSettingsGroup& _settings, const char* _name, misc::Vector<float>& _value);

// A number given to a widget: NaN counts as 0 and an infinity as the largest float of its
// sign, so that no position or value computed from it becomes NaN.
float FiniteValue(float _value);

// Insets from a group with "left", "top", "right" and "bottom": each side the group gives
// replaces that side of _insets.
Insets<float> ReadInsets(const core::CSettingsGroup& _group, Insets<float> _insets);

// A group of a widget's settings or template ("insets", "tabs", "buttons"): the named child of
// that name, else the child element; the empty group when there is neither.
const core::CSettingsGroup& FindSettingsGroup(const core::CSettingsGroup& _settings, const char* _name);

// The group of a widget's initial lines ("strings", whose "string" children carry "text").
const core::CSettingsGroup& FindStringsGroup(const core::CSettingsGroup& _settings);

}  // namespace vq::gui
