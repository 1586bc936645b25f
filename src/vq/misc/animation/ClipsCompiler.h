// Compiles clip declarations from XML into the block that properties/clips.bindump holds:
// the magic, the count, the index sorted by id and the declarations behind it.
#pragma once
#include <cstddef>
#include <map>
#include <vector>

#include "vq/misc/Types.h"
#include "vq/misc/XmlReader.h"
#include "vq/misc/animation/ClipsLoader.h"

namespace vq::misc::anim {

class CClipsCompiler {
 public:
  // Longer attribute values are cut here.
  static constexpr std::size_t MaximumAttributeLength = 1023;
  // A document holds its clips in a "Clips" element, or is one "Clip" alone.
  static constexpr const char* RootNames[] = {"Clips", "Clip", nullptr};

  // Adds every `Clip` element of one document; a declaration replaces an earlier one of the
  // same id. A document that is not read whole, or is of another kind (RootNames), adds
  // nothing and gives false (_fault: why).
  bool Read(const void* _xml, std::size_t _size, XmlFault* _fault = nullptr);
  std::size_t GetCount() const { return m_Clips.size(); }

  // The block of everything read so far, as 32-bit words so that its records are aligned.
  std::vector<u32> Build() const;

  // Called by the parser when a clip element ends whole.
  void Store(const CClipsLoader::Id& _id, std::vector<u32> _declaration);

 private:
  std::map<CClipsLoader::Id, std::vector<u32>> m_Clips;
};

}  // namespace vq::misc::anim
