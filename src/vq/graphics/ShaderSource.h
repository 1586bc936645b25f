// Where pixel-shader sources are read from: the data pack, which also finds loose files.
#pragma once
#include <string>

namespace vq::graphics {

// The whole file as bytes; false when the pack finds it nowhere.
bool ReadShaderSource(const char* _file, std::string& _bytes);

}  // namespace vq::graphics
