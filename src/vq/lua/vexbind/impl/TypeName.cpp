// Demangling of native type names (see TypeName.h).
#include "vq/lua/vexbind/impl/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <string>

namespace vexbind::i {

const char* DemangledName(const char* _mangled) {
  // Main thread only, like everything that runs Lua; entries are never removed, so the
  // returned text stays valid for the program's life.
  static std::map<std::string, std::string> cache;
  auto found = cache.find(_mangled);
  if (found != cache.end()) return found->second.c_str();
  int status = 0;
  char* readable = abi::__cxa_demangle(_mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && readable) ? readable : _mangled;
  std::free(readable);
  return cache.emplace(_mangled, name).first->second.c_str();
}

}  // namespace vexbind::i
