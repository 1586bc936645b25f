// Entry point for the quest's binary image (quest.bindump), shared by the libFuzzer target
// and the corpus-replay test. The levels named by the first level records are built, then
// searched, copied and written out, so damaged values in an accepted image reach the objects.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "quest/Level.h"
#include "quest/QuestBuilder.h"
#include "quest/QuestImage.h"
#include "vq/diag/Message.h"
#include "vq/misc/XmlWriter.h"

namespace k47fuzz {

inline bool FuzzQuestBindump(const std::uint8_t* _data, std::size_t _size) {
  namespace image = qe::questimage;
  if (_size > 0xFFFFFFFFu) return false;
  vq::diag::message::Supress(true);
  const vq::u32 size = static_cast<vq::u32>(_size);
  // Enough levels to reach every kind of record; the rest only repeat the same work.
  constexpr int kLevelsBuilt = 4;
  bool built = false;
  std::size_t at = sizeof(image::Magic);
  for (int i = 0; i < kLevelsBuilt && at + sizeof(image::LevelRecord) <= _size; ++i) {
    image::LevelRecord record;
    std::memcpy(static_cast<void*>(&record), _data + at, sizeof(record));
    const std::string id(record.id.c_str(), strnlen(record.id.c_str(), image::FixedId::Capacity));
    qe::LevelPtrT level(qe::BuildLevel(_data, size, id.c_str()));
    if (i == 0) built = level != nullptr;
    if (level) {
      level->FindObjectById(id, true, true);
      qe::LevelPtrT copy(level->Clone());
      vq::misc::CXmlWriter writer(false);
      vq::misc::CXmlElement root(writer, "Quest");
      copy->Save(root, false);
    }
    if (record.length < sizeof(image::LevelRecord)) break;
    at += record.length;
  }
  return built;
}

}  // namespace k47fuzz
