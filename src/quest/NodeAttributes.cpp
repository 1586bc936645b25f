/*
 * Implements the shared attribute helpers. Writers escape texts and format numbers through the
 * misc text functions. Readers go through a temporary value and store it only when it is finite.
 * ToResourceId bounds an id to the fixed string's capacity.
 */
#include "quest/NodeAttributes.h"

#include <algorithm>
#include <cmath>

#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/ValueText.h"
#include "vq/misc/XmlWriter.h"

namespace qe {

namespace {

// One character of the capacity is kept for the terminator.
constexpr vq::u32 MaxResourceIdLength = vq::String<char, 88>::Capacity - 1;

void LogNotFinite(const vq::core::CSettingsGroup& _element, const char* _name) {
  // The line names the element, the attribute and its raw text, so the bad value can be found in
  // the file.
  VQ_LOG("quest", vq::diag::LogWarning, "<%s %s=\"%s\">: not a finite number, attribute ignored",
         _element.GetId().c_str(), _name, _element.GetValue(_name).c_str());
}

}  // namespace

void WriteTextAttr(vq::misc::CXmlElement& _element, const char* _name, const std::string& _text) {
  _element.Attr(_name, vq::misc::XmlEscape(_text).c_str());
}

void WriteVectorAttr(vq::misc::CXmlElement& _element, const char* _name, const vq::misc::Vector<float>& _value) {
  _element.Attr(_name, vq::misc::VectorToString(_value));
}

void WriteFloatAttr(vq::misc::CXmlElement& _element, const char* _name, float _value) {
  _element.Attr(_name, vq::misc::FloatToString(_value));
}

bool IsElement(const vq::core::CSettingsGroup& _element, const vq::core::CSettingsKey& _name) {
  return _element.GetId() == _name.Get();
}

bool ReadFiniteVector(const vq::core::CSettingsGroup& _element, const char* _name, vq::misc::Vector<float>& _value) {
  // Reading into a temporary means a NaN or an infinity never touches _value.
  vq::misc::Vector<float> read;
  if (!_element.ReadVector(_name, read)) return false;
  if (!std::isfinite(read.x) || !std::isfinite(read.y)) {
    LogNotFinite(_element, _name);
    return false;
  }
  _value = read;
  return true;
}

bool ReadFiniteFloat(const vq::core::CSettingsGroup& _element, const char* _name, float& _value) {
  float read = 0.0f;
  if (!_element.ReadFloat(_name, read)) return false;
  if (!std::isfinite(read)) {
    LogNotFinite(_element, _name);
    return false;
  }
  _value = read;
  return true;
}

vq::String<char, 88> ToResourceId(const std::string& _text, const char* _attribute) {
  vq::String<char, 88> id;
  // The id ends at its first zero character, as the fixed string would read it.
  vq::u32 length = static_cast<vq::u32>(std::min(_text.find('\0'), _text.size()));
  if (length > MaxResourceIdLength) {
    VQ_LOG("quest", vq::diag::LogWarning, "%s longer than %u characters, cut: %s", _attribute, MaxResourceIdLength,
           _text.c_str());
    length = MaxResourceIdLength;
  }
  id.Assign(1, _text.data(), length);
  return id;
}

}  // namespace qe
