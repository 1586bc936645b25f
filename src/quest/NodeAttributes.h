// Reading and writing the attributes of quest file elements in one place: texts are escaped
// on the way out so that scripts and hints holding quotes or '<' keep the file readable,
// numbers that are not finite are refused, and resource ids are cut to their capacity.
#pragma once
#include <string>

#include "vq/misc/String.h"
#include "vq/misc/Vector.h"

namespace vq::core {
class CSettingsGroup;
class CSettingsKey;
}
namespace vq::misc {
class CXmlElement;
}

namespace qe {

// The text (UTF-8) as an escaped attribute value.
void WriteTextAttr(vq::misc::CXmlElement& _element, const char* _name, const std::string& _text);
void WriteVectorAttr(vq::misc::CXmlElement& _element, const char* _name, const vq::misc::Vector<float>& _value);
void WriteFloatAttr(vq::misc::CXmlElement& _element, const char* _name, float _value);

// Store into _value only when the attribute is present and reads as finite numbers; a NaN or
// an infinity is logged on "quest" and leaves _value as it was.
bool ReadFiniteVector(const vq::core::CSettingsGroup& _element, const char* _name, vq::misc::Vector<float>& _value);
bool ReadFiniteFloat(const vq::core::CSettingsGroup& _element, const char* _name, float& _value);

// Whether the element has that tag name.
bool IsElement(const vq::core::CSettingsGroup& _element, const vq::core::CSettingsKey& _name);

// A texture or clip id from the file: a text longer than the 87 characters an id holds is cut
// there with a log line instead of overrunning.
vq::String<char, 88> ToResourceId(const std::string& _text, const char* _attribute);

}  // namespace qe
