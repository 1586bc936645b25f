// Readable native type names for messages and __get_rtti_type (g++ gives mangled names).
#pragma once
#include <typeindex>
#include <typeinfo>

namespace vexbind::i {

// The demangled name of a mangled type name, e.g. "vq::misc::Vector<float>"; cached.
const char* DemangledName(const char* _mangled);
inline const char* TypeName(const std::type_info& _type) { return DemangledName(_type.name()); }
inline const char* TypeName(std::type_index _type) { return DemangledName(_type.name()); }

}  // namespace vexbind::i
