// PVR version 2 containers and their LZO-compressed form, built in memory by the tests.
#pragma once
#include <lzo/lzo1x.h>

#include <cstdint>
#include <string>
#include <vector>

namespace k47test {

inline void PutU32(std::string& _bytes, std::size_t _offset, std::uint32_t _value) {
  for (int i = 0; i < 4; ++i) _bytes[_offset + i] = char((_value >> (8 * i)) & 0xFF);
}

// A 52-byte header (height, width, pixel type, data size, tag) followed by the payload.
inline std::string MakePvr(std::uint32_t _pixelType, std::uint32_t _width, std::uint32_t _height,
                           const std::string& _payload, const char* _tag = "PVR!") {
  std::string bytes(52, '\0');
  PutU32(bytes, 0, 52);
  PutU32(bytes, 4, _height);
  PutU32(bytes, 8, _width);
  PutU32(bytes, 16, _pixelType);
  PutU32(bytes, 20, std::uint32_t(_payload.size()));
  bytes.replace(44, 4, _tag, 4);
  return bytes + _payload;
}

// LZO1X of the whole file, then the trailer: magic and the decompressed size.
inline std::string MakePvrLzo(const std::string& _file, std::uint32_t _magic = 0x7D620ABD) {
  lzo_init();
  std::vector<unsigned char> out(_file.size() + _file.size() / 16 + 64 + 3);
  std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
  lzo_uint outSize = out.size();
  lzo1x_1_compress(reinterpret_cast<const unsigned char*>(_file.data()), _file.size(), out.data(), &outSize,
                   work.data());
  std::string bytes(reinterpret_cast<char*>(out.data()), outSize);
  bytes.append(8, '\0');
  PutU32(bytes, outSize, _magic);
  PutU32(bytes, outSize + 4, std::uint32_t(_file.size()));
  return bytes;
}

}  // namespace k47test
