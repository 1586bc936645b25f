/*
 * Fills sixteen bytes from the kernel's random source, taking any bytes it did not supply from
 * std::random_device, then sets the version and variant bits. The fields are written as unpadded
 * hex into one static buffer that every call reuses.
 */
#include "vq/misc/sys/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "vq/misc/Format.h"
#include "vq/misc/Types.h"

namespace vq::misc {
namespace {

void RandomBytes(unsigned char* _out, std::size_t _size) {
  std::size_t filled = 0;
  while (filled < _size) {
    const ssize_t got = ::getrandom(_out + filled, _size - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  // This is reached only when getrandom failed with an error other than EINTR. Bytes the kernel
  // already filled are kept, and only the rest come from the device.
  if (filled < _size) {
    std::random_device device;  // the kernel refused: fall back to the library's source
    for (; filled < _size; ++filled) _out[filled] = static_cast<unsigned char>(device());
  }
}

}  // namespace

const char* CreateGUIDString() {
  static char text[33];
  unsigned char bytes[16];
  RandomBytes(bytes, sizeof(bytes));
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4, as the system made them
  // This sets the top two bits of byte 8 to 10, the RFC 4122 variant. For example, 0xFF becomes
  // 0xBF.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  u32 data1 = 0;
  u16 data2 = 0;
  u16 data3 = 0;
  std::memcpy(&data1, bytes, 4);
  std::memcpy(&data2, bytes + 4, 2);
  std::memcpy(&data3, bytes + 6, 2);
  std::string out = Format("%x%x%x", data1, data2, data3);
  for (int i = 8; i < 16; ++i) out += Format("%x", bytes[i]);
  std::memcpy(text, out.c_str(), out.size() + 1);
  return text;
}

}  // namespace vq::misc
