#include "FuzzEntries.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vq/diag/Assert.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/StringImage.h"
#include "vq/misc/XmlReader.h"

namespace k47fuzz {
namespace {

// Sums bytes so that reading them cannot be optimised away.
volatile unsigned g_Sink = 0;

void Touch(const char* _data, std::size_t _size) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < _size; ++i) sum += static_cast<unsigned char>(_data[i]);
  g_Sink = g_Sink + sum;
}

// Damaged input makes the development build assert; the fuzzer only wants crashes.
void SilenceAssertions() {
  static const bool silenced = [] {
    vq::diag::SetAssertionSink([](const std::u16string&, const std::u16string&, int) {});
    return true;
  }();
  (void)silenced;
}

}  // namespace

bool FuzzXmlReader(const std::uint8_t* _data, std::size_t _size) {
  // An exact-size copy, so a read one byte past the input is caught.
  std::unique_ptr<char[]> copy(new char[_size ? _size : 1]);
  if (_size) std::memcpy(copy.get(), _data, _size);
  using vq::misc::XmlElementInfo;
  using vq::misc::XmlSlice;
  return vq::misc::ParseXml(
             copy.get(), _size, nullptr,
             [](void*, XmlElementInfo* s, int d) { Touch(s[d].name, s[d].nameLength); },
             [](void*, XmlElementInfo*, int, XmlSlice n, XmlSlice v, bool) {
               Touch(n.data, n.size);
               Touch(v.data, v.size);
             },
             nullptr, nullptr,
             [](void*, XmlElementInfo* s, int d, bool) { Touch(s[d].text, s[d].textLength); }) == 1;
}

bool FuzzPackReader(const std::uint8_t* _data, std::size_t _size) {
  SilenceAssertions();
  static const std::string path = "/tmp/k47_fuzz_pack_" + std::to_string(::getpid());
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    if (_size) std::fwrite(_data, 1, _size, f);
    std::fclose(f);
  }
  bool loaded = false;
  {
    const vq::misc::CGamePack pack(path.c_str());
    std::vector<std::string> names;
    pack.EnumFiles("", [](void* u, const char* n) { static_cast<std::vector<std::string>*>(u)->push_back(n); },
                   &names);
    for (const std::string& name : names) {
      vq::u32 size = 0;
      const void* data = pack.GetFile(name.c_str(), &size);
      if (data) Touch(static_cast<const char*>(data), size);
      pack.Release(data);
    }
    loaded = pack.IsLoaded();
  }
  // The pack has let go of its mapping: the input file goes, so runs leave nothing behind.
  std::remove(path.c_str());
  return loaded;
}

bool FuzzStringImage(const std::uint8_t* _data, std::size_t _size) {
  // An exact-size copy; new[] aligns it as a mapping or a pack entry would be.
  std::unique_ptr<char[]> exact(new char[_size ? _size : 1]);
  if (_size) std::memcpy(exact.get(), _data, _size);
  bool accepted = false;
  for (const vq::u32 magic : {vq::misc::strings::kDumpMagic, vq::misc::strings::kCompiledMagic}) {
    if (!vq::misc::strings::IsValidImage(exact.get(), _size, magic)) continue;
    accepted = true;
    vq::u32 count = 0;
    std::memcpy(&count, exact.get() + 4, 4);
    for (vq::u32 i = 0; i < count; ++i) {
      vq::s32 id = 0;
      std::memcpy(&id, exact.get() + 8 + i * 8, 4);
      if (const char16_t* text = vq::misc::strings::FindText(exact.get(), id)) {
        std::size_t n = 0;
        while (text[n]) ++n;
        Touch(reinterpret_cast<const char*>(text), n * 2);
      }
    }
  }
  return accepted;
}

}  // namespace k47fuzz
