// What a shader's source says of its globals that the compiled code no longer tells: the
// values they are initialised with (`float4 tint = {0, 1, 0, 1};`) and the registers given
// with `: register(cN)`. The HLSL front end drops initialisers when it gathers the globals
// into one uniform block, so both are read from the preprocessed source text.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace vq::graphics {

struct GlobalDeclaration {
  int Register = -1;  // -1: none given
  bool HasInitialiser = false;
  // False when the initialiser holds more than literals (an expression, another name):
  // its value is not known here.
  bool Evaluated = false;
  // The numbers in source order (`true` is 1, `false` 0); type constructors such as
  // float4(...) and braces only group.
  std::vector<float> Values;
};

// Every global declared at the top level, by name.
std::map<std::string, GlobalDeclaration> ReadGlobalDeclarations(const std::string& _source);

}  // namespace vq::graphics
