/*
 * Reads, checks and queries the alpha masks file, and writes it. The file is a header, then
 * descriptors sorted by id, then u16 runs at offsets from the file's start. WriteAlphaMasks
 * produces this layout, and its sort is what lets Find binary-search it. Instance loads the file
 * once through Load, which hands the pack's bytes to LoadFromMemory. That copies them only after
 * the magic and CheckMasks pass, so IsAvailable stays false after any failure.
 */
#include "vq/graphics/AlphaMasks.h"
#include "vq/misc/SortedSearch.h"

#include <algorithm>
#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/PixelSources.h"
#include "vq/graphics/Texture.h"
#include "vq/misc/GamePack.h"

namespace vq::graphics {

namespace {

// Returns the first problem as text, or null. Sums are taken in u64 so a huge count or offset
// cannot wrap past the size check. Uniform descriptors have no runs to check.
const char* CheckMasks(const u8* _data, u32 _size) {
  if (_size < sizeof(CAlphaMasks::Header)) return "shorter than its header";
  CAlphaMasks::Header header;
  std::memcpy(&header, _data, sizeof(header));
  if (sizeof(CAlphaMasks::Header) + u64(header.count) * sizeof(CAlphaMasks::Descriptor) > _size)
    return "descriptor count runs past the end of the file";
  const auto* descriptors = reinterpret_cast<const CAlphaMasks::Descriptor*>(_data + sizeof(header));
  for (u32 i = 0; i < header.count; ++i) {
    const CAlphaMasks::Descriptor& d = descriptors[i];
    if (!IsStoredStringValid(d.id)) return "bad texture id";
    if (!d.uniform && u64(d.runs_offset) + d.runs_size > _size) return "runs outside the file";
  }
  return nullptr;
}

}  // namespace

// Built on the first call and never freed. A failed Load still leaves an instance, one without
// masks.
CAlphaMasks* CAlphaMasks::Instance() {
  static CAlphaMasks* instance = [] {
    CAlphaMasks* masks = new CAlphaMasks();
    masks->Load();
    return masks;
  }();
  return instance;
}

bool CAlphaMasks::Load() {
  misc::CGamePack& pack = misc::g_GamePack::Instance();
  u32 size = 0;
  const void* data = pack.GetFile("properties/texturesalpha.bindump", &size);
  if (!data) return false;
  const bool loaded = LoadFromMemory(data, size);
  // The pack's bytes can be released because LoadFromMemory keeps its own copy.
  pack.Release(data);
  return loaded;
}

bool CAlphaMasks::LoadFromMemory(const void* _data, u32 _size) {
  CPixelSources::Changed();
  // Old masks are dropped before any check, so a failed load also removes masks loaded earlier.
  m_Storage.clear();
  m_Size = 0;
  const u8* bytes = static_cast<const u8*>(_data);
  u32 magic = 0;
  // A null image or one shorter than 4 bytes leaves magic at 0, which fails the check below.
  if (bytes && _size >= 4) std::memcpy(&magic, bytes, 4);
  VQ_ASSERT_TEXT(magic == Magic, "head->magick == g_Magick");
  if (magic != Magic) {
    VQ_LOG("textures_alpha", diag::LogError,
           "Textures alpha bindump is corrupted or has another version. Current revision: %u, bindump's revision%u",
           Revision, magic >> 24);
    return false;
  }
  if (const char* why = CheckMasks(bytes, _size)) {
    VQ_LOG("textures_alpha", diag::LogError, "Textures alpha bindump is corrupted: %s", why);
    return false;
  }
  // Rounded up to whole u32 elements: 10 bytes take 3 elements, and the last two bytes stay zero.
  m_Storage.resize((_size + 3) / 4);
  std::memcpy(m_Storage.data(), bytes, _size);
  m_Size = _size;
  return true;
}

// Binary search. It relies on the descriptors being sorted by id, as WriteAlphaMasks stores them.
const CAlphaMasks::Descriptor* CAlphaMasks::Find(const vq::String<char, 88>& _id) const {
  return misc::FindSorted(Descriptors(), GetHeader().count,
                         [&](const Descriptor& _d) { return misc::CompareKeys(_d.id, _id); });
}

bool CAlphaMasks::IsOpaque(const vq::String<char, 88>& _id, s32 _x, s32 _y) const {
  VQ_ASSERT_TEXT(IsAvailable(), "IsAvailable()");
  if (!IsAvailable()) return false;
  const Descriptor* desc = Find(_id);
  VQ_ASSERT_TEXT(desc, "desc");
  if (!desc) return false;
  // A uniform mask answers for any coordinates, even outside its width and height.
  if (desc->uniform) return desc->uniform_value != 0;
  // The stored mask covers width x height pixels; anything outside is not the object.
  if (_x < 0 || _y < 0 || u32(_x) >= desc->width || u32(_y) >= desc->height) return false;
  // Row-major with width 10, (3, 2) is pixel 23. Column-major with height 8, it is 3 * 8 + 2 = 26.
  const u64 pixel = desc->row_major ? u64(_y) * desc->width + u32(_x) : u64(_x) * desc->height + u32(_y);
  const u8* runs = Bytes() + desc->runs_offset;
  u64 total = 0;
  // Each run is a u16, with its length in the low 15 bits and opaque in the top bit. Lengths add
  // up until they pass the pixel: with runs of 5 clear then 10 opaque, pixel 7 falls in the second
  // run and is opaque. Runs ending before the pixel give false.
  for (u32 i = 0; i + 2 <= desc->runs_size; i += 2) {
    u16 run;
    // Copied through memcpy because runs_offset need not be even.
    std::memcpy(&run, runs + i, sizeof(run));
    total += run & RunLengthMask;
    if (total > pixel) return (run & RunOpaque) != 0;
  }
  return false;
}

bool CAlphaMasks::IsOpaque(const CTexture* _texture, s32 _x, s32 _y) const {
  VQ_ASSERT_TEXT(_texture != 0, "_from != 0");
  if (!_texture) return false;
  VQ_ASSERT_TEXT(_texture->GetData(), "m_Data");
  if (!_texture->GetData()) return false;
  return IsOpaque(_texture->GetData()->id, _x, _y);
}

std::string WriteAlphaMasks(std::vector<AlphaMaskSource> _sources) {
  std::sort(_sources.begin(), _sources.end(),
            [](const AlphaMaskSource& _a, const AlphaMaskSource& _b) {
              return vq::String<char, 88>(_a.Id.c_str()) < vq::String<char, 88>(_b.Id.c_str());
            });
  std::vector<CAlphaMasks::Descriptor> descriptors;
  std::string runs;
  // Runs start after the header and every descriptor. Their offsets count from the file's start,
  // as CheckMasks checks them.
  const u32 runsStart = u32(sizeof(CAlphaMasks::Header) + _sources.size() * sizeof(CAlphaMasks::Descriptor));
  for (const AlphaMaskSource& source : _sources) {
    CAlphaMasks::Descriptor d{};
    d.id = source.Id.c_str();
    d.id.UpdateHash();
    d.width = u16(source.Width);
    d.height = u16(source.Height);
    d.row_major = 1;
    std::vector<u16> coded;
    // Counting starts as transparent with length 0, so an opaque first pixel flushes nothing.
    bool current = false;
    u32 length = 0;
    auto flush = [&] {
      if (length) coded.push_back(u16((current ? CAlphaMasks::RunOpaque : 0) | length));
      length = 0;
    };
    for (u32 y = 0; y < source.Height; ++y)
      for (u32 x = 0; x < source.Width; ++x) {
        const bool opaque = (source.Pixels[std::size_t(y) * source.Stride + x] >> 24) != 0;
        // A run is cut at 32767 pixels to fit 15 bits: 40000 opaque pixels become runs of 32767
        // and 7233.
        if (opaque != current || length == CAlphaMasks::RunLengthMask) {
          flush();
          current = opaque;
        }
        ++length;
      }
    flush();
    // One run means every pixel is alike. No run means an empty mask, stored as transparent. A
    // single-value mask over 32767 pixels needs two runs and is stored as runs.
    if (coded.size() <= 1) {
      d.uniform = 1;
      d.uniform_value = coded.empty() ? 0 : u8((coded[0] & CAlphaMasks::RunOpaque) != 0);
    } else {
      d.runs_offset = runsStart + u32(runs.size());
      d.runs_size = u32(coded.size() * 2);
      runs.append(reinterpret_cast<const char*>(coded.data()), coded.size() * 2);
    }
    descriptors.push_back(d);
  }
  CAlphaMasks::Header header{CAlphaMasks::Magic, u32(descriptors.size())};
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof(header));
  bytes.append(reinterpret_cast<const char*>(descriptors.data()), descriptors.size() * sizeof(CAlphaMasks::Descriptor));
  return bytes + runs;
}

}  // namespace vq::graphics
