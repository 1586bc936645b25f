// Where pixel-shader sources are read from. Loose files for now; the data pack takes this
// over once it exists (one function to switch).
#pragma once
#include <string>

namespace vq::graphics {

// The whole file as bytes; false when it cannot be read.
bool ReadShaderSource(const char* _file, std::string& _bytes);

}  // namespace vq::graphics
