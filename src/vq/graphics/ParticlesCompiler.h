// Compiles particle declarations from XML into the block that properties/particles.bindump
// holds: the magic, the count and the 384-byte records sorted by id.
#pragma once
#include <cstddef>
#include <vector>

#include "vq/graphics/ParticleDesc.h"
#include "vq/misc/Types.h"
#include "vq/misc/XmlReader.h"

namespace vq::graphics {

class CParticlesCompiler {
 public:
  // Longer attribute values are cut here, as a reader with a fixed value buffer would.
  static constexpr std::size_t MaximumAttributeLength = 255;
  static constexpr const char* RootNames[] = {"particles", nullptr};

  // Adds every `particle` element of one document, at any depth. A document that is not read
  // whole, or is of another kind (RootNames), adds nothing and gives false (_fault: why).
  bool Read(const void* _xml, std::size_t _size, misc::XmlFault* _fault = nullptr);
  std::size_t GetCount() const { return m_Records.size(); }

  // The block of everything read so far, records sorted by id (records with equal ids keep
  // the order they were read in), as 32-bit words so the records are aligned.
  std::vector<u32> Build() const;

  // One attribute into a record, as the XML gives it; unknown names change nothing.
  static void ApplyAttribute(ParticleDesc& _desc, const char* _name, std::size_t _nameLength,
                             const char* _value, std::size_t _valueLength);

 private:
  std::vector<ParticleDesc> m_Records;
};

}  // namespace vq::graphics
