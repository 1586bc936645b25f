/*
 * Compiles XML particle declarations into one block of records. Read runs the XML reader over a
 * document with two callbacks that share the record vector: OnElement appends a fresh record for
 * each `particle` element, and OnAttribute hands each of that element's attributes to
 * ApplyAttribute for the newest record. ApplyAttribute finds the field through two tables of
 * member pointers, then a chain of names. Build sorts the records by id and copies them raw behind
 * a two-word header, giving the block that CParticlesLoader reads in place.
 */
#include "vq/graphics/ParticlesCompiler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vq/diag/Log.h"
#include "vq/graphics/DeclarationText.h"
#include "vq/graphics/ParticlesLoader.h"
#include "vq/misc/XmlReader.h"

namespace vq::graphics {

namespace {

// Maps an attribute name to a float member, so one loop parses every plain float field; a new
// float attribute only needs a row in the table below.
struct FloatField {
  const char* name;
  float ParticleDesc::*member;
};

const FloatField kFloatFields[] = {
    {"direction", &ParticleDesc::direction},
    {"spread", &ParticleDesc::spread},
    {"start_speed_max", &ParticleDesc::start_speed_max},
    {"start_speed_min", &ParticleDesc::start_speed_min},
    {"rad_acc_max", &ParticleDesc::rad_acc_max},
    {"rad_acc_min", &ParticleDesc::rad_acc_min},
    {"tang_acc_max", &ParticleDesc::tang_acc_max},
    {"tang_acc_min", &ParticleDesc::tang_acc_min},
    {"grav_max", &ParticleDesc::grav_max},
    {"grav_min", &ParticleDesc::grav_min},
    {"wind_max", &ParticleDesc::wind_max},
    {"wind_min", &ParticleDesc::wind_min},
    {"life_time_max", &ParticleDesc::life_time_max},
    {"life_time_min", &ParticleDesc::life_time_min},
    {"emission", &ParticleDesc::emission},
    {"system_life_time", &ParticleDesc::system_life_time},
    {"wind_direction", &ParticleDesc::wind_direction},
    {"emiter_angle", &ParticleDesc::emiter_angle},
};

struct ColorField {
  const char* name;
  Color ParticleDesc::*member;
};

// Each colour is read as one 32-bit word through ReadWord.
const ColorField kColorFields[] = {
    {"start_color", &ParticleDesc::start_color}, {"mid_color", &ParticleDesc::mid_color},
    {"end_color", &ParticleDesc::end_color},     {"var_color", &ParticleDesc::var_color},
    {"base_var_color", &ParticleDesc::base_var_color},
};

// Up to _count numbers separated by blanks, read until the first that is not a number; the
// values not read keep what they were.
void ReadFloats(const std::string& _text, float* _out, int _count) {
  const char* cursor = _text.c_str();
  for (int i = 0; i < _count; ++i) {
    char* end = nullptr;
    // strtof skips leading blanks itself. If end equals cursor, no number was read; for "1 2 x"
    // with _count 3, only the first two values are written.
    const float value = std::strtof(cursor, &end);
    if (end == cursor) return;
    _out[i] = value;
    cursor = end;
  }
}

void ReadVector(const std::string& _text, misc::Vector<float>& _out) {
  // Seeded with the current values, so the text "5" changes only x.
  float xy[2] = {_out.x, _out.y};
  ReadFloats(_text, xy, 2);
  _out = misc::Vector<float>(xy[0], xy[1]);
}

// A decimal number stored in 32 bits: negative values wrap (-1 is 0xFFFFFFFF, opaque white
// for a colour), values past the range saturate.
u32 ReadWord(const std::string& _text) {
  // With no end check, a text that does not start with a number gives 0 and trailing text is
  // ignored. Traces: "4294967296" gives 0xFFFFFFFF, "-1" wraps to 0xFFFFFFFF, and "-3000000000"
  // gives 0x80000000.
  const long long value = std::strtoll(_text.c_str(), nullptr, 10);
  if (value > 0xFFFFFFFFLL) return 0xFFFFFFFFu;
  if (value < -0x80000000LL) return 0x80000000u;
  return u32(value);
}

// A name longer than its field is cut to it (and logged), never written past it.
template <class S>
void AssignName(S& _field, const std::string& _value) {
  // The stored name is kept one character shorter than Capacity.
  constexpr std::size_t kLongest = S::Capacity - 1;
  if (_value.size() > kLongest)
    VQ_LOG("particle", diag::LogWarning, "particle name '%s' is cut to %u characters", _value, u32(kLongest));
  _field = _value.substr(0, kLongest).c_str();
  // The hash is recomputed after every assignment, because CheckBlock refuses names that do not
  // carry their hash.
  _field.UpdateHash();
}

bool IsName(const misc::XmlElementInfo& _element, const char* _name) {
  // The element name is compared by its length and bytes, so it need not be terminated.
  return _element.nameLength == std::strlen(_name) && std::memcmp(_element.name, _name, _element.nameLength) == 0;
}

void OnElement(void* _user, misc::XmlElementInfo* _stack, int _depth) {
  auto& records = *static_cast<std::vector<ParticleDesc>*>(_user);
  // _stack holds every open element and _stack[_depth] is the one just opened, so a `particle`
  // nested at any depth still starts a record.
  if (IsName(_stack[_depth], "particle")) {
    records.emplace_back();
    // Empty names carry their hash too: lookups never write into a stored record.
    records.back().id.UpdateHash();
    records.back().tex_id.UpdateHash();
  }
}

void OnAttribute(void* _user, misc::XmlElementInfo* _stack, int _depth, misc::XmlSlice _name,
                 misc::XmlSlice _value, bool) {
  auto& records = *static_cast<std::vector<ParticleDesc>*>(_user);
  // Attributes of any other element, including children of a `particle`, are ignored, as are
  // attributes that come before the first record.
  if (records.empty() || !IsName(_stack[_depth], "particle")) return;
  CParticlesCompiler::ApplyAttribute(records.back(), _name.data, _name.size, _value.data, _value.size);
}

}  // namespace

void CParticlesCompiler::ApplyAttribute(ParticleDesc& _desc, const char* _name, std::size_t _nameLength,
                                        const char* _value, std::size_t _valueLength) {
  const std::string name(_name, _nameLength);
  // A 300-character value is cut to 255 before it is parsed, so names are cut here first and then
  // again by AssignName.
  const std::string value(_value, std::min(_valueLength, MaximumAttributeLength));
  // The first matching name wins and returns; a name found in neither table nor the chain below
  // leaves the record unchanged.
  for (const FloatField& f : kFloatFields) {
    if (name == f.name) {
      // If the value holds no number, the field keeps its earlier value.
      ReadFloats(value, &(_desc.*f.member), 1);
      return;
    }
  }
  for (const ColorField& f : kColorFields) {
    if (name == f.name) {
      _desc.*f.member = Color(ReadWord(value));
      return;
    }
  }
  if (name == "id") {
    AssignName(_desc.id, value);
  } else if (name == "tex_id") {
    AssignName(_desc.tex_id, value);
  } else if (name == "pos") {
    ReadVector(value, _desc.pos);
  } else if (name == "emiter_size") {
    ReadVector(value, _desc.emiter_size);
  } else if (name == "spin") {
    ReadFloats(value, _desc.spin, ParticleCurveValues);
  } else if (name == "size") {
    ReadFloats(value, _desc.size, ParticleCurveValues);
  } else if (name == "max_life_particles") {
    _desc.max_life_particles = TextToLong(value);
  } else if (name == "emiter_type") {
    _desc.emiter_type = TextToLong(value);
  } else if (name == "flags") {
    _desc.flags = ReadWord(value);
  }
}

bool CParticlesCompiler::Read(const void* _xml, std::size_t _size, misc::XmlFault* _fault) {
  // Remembers the size before parsing so that a failed document can be rolled back.
  const std::size_t before = m_Records.size();
  if (misc::ParseXml(_xml, _size, &m_Records, &OnElement, &OnAttribute, nullptr, nullptr, nullptr, _fault,
                     RootNames) == 1)
    return true;
  // Only this document's records are erased; records from documents read earlier stay.
  m_Records.erase(m_Records.begin() + static_cast<std::ptrdiff_t>(before), m_Records.end());
  return false;
}

std::vector<u32> CParticlesCompiler::Build() const {
  // Sorting pointers keeps m_Records in read order and lets Build stay const.
  std::vector<const ParticleDesc*> order;
  order.reserve(m_Records.size());
  for (const ParticleDesc& d : m_Records) order.push_back(&d);
  // With ids b, a, b, the order becomes a, then the first b, then the second b.
  std::stable_sort(order.begin(), order.end(),
                   [](const ParticleDesc* _a, const ParticleDesc* _b) { return _a->id < _b->id; });
  // With 384-byte records, two records give 8 + 768 = 776 bytes, which is 194 words.
  const std::size_t bytes = CParticlesLoader::HeaderSize + order.size() * sizeof(ParticleDesc);
  std::vector<u32> block(bytes / sizeof(u32), 0);
  // Words 0 and 1 form the header; the records start at HeaderSize.
  block[0] = CParticlesLoader::Magic;
  block[1] = u32(order.size());
  u8* out = reinterpret_cast<u8*>(block.data()) + CParticlesLoader::HeaderSize;
  for (const ParticleDesc* d : order) {
    // The records are copied as raw memory, so the loader can use them in place as ParticleDesc.
    std::memcpy(out, d, sizeof(ParticleDesc));
    out += sizeof(ParticleDesc);
  }
  return block;
}

}  // namespace vq::graphics
