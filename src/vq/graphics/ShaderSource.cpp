#include "vq/graphics/ShaderSource.h"

#include <fstream>
#include <sstream>

namespace vq::graphics {

bool ReadShaderSource(const char* _file, std::string& _bytes) {
  if (!_file || !*_file) return false;
  std::ifstream in(_file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  _bytes = text.str();
  return !in.bad();
}

}  // namespace vq::graphics
