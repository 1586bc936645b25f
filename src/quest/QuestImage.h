// The records of the quest's binary image (quest.bindump), as they lie in the file: little
// endian, every record and text block a multiple of 4 bytes, so each field is aligned.
// A level block holds its record, its two script blocks and its scene blocks; a scene block
// its record, its script block, its object records and its area records; a child record its
// header, its hint and four script blocks, then the payload of its type.
#pragma once
#include <cstddef>

#include "vq/graphics/Color.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"

namespace qe::questimage {

constexpr vq::u32 Magic = 0xE9BCA601u;
// An id holds at most this many characters, its terminator fills the last place.
using FixedId = vq::String<char, 88>;
constexpr vq::u32 MaxIdLength = FixedId::Capacity - 1;
// The longest text a block with a 16-bit length holds: its padded length must fit 65535.
constexpr vq::u32 MaxShortText = 65531;
// The most records a scene's 16-bit counts can announce.
constexpr vq::u32 MaxSceneRecords = 0xFFFFu;

enum RecordType : vq::u16 { TypeNone = 0, TypeGroup = 1, TypeImage = 2, TypeClip = 3, TypeArea = 4 };

struct LevelRecord {
  FixedId id;
  vq::u16 levelScript;  // block lengths
  vq::u16 startScript;
  vq::u32 sceneCount;
  vq::u32 length;  // of the whole level block
};

struct SceneRecord {
  FixedId id;
  vq::u32 flags;
  vq::misc::Vector<float> size;
  vq::misc::Vector<float> offset;
  vq::u32 scriptLength;
  vq::u32 length;  // of the whole scene block
  vq::u16 objectCount;
  vq::u16 areaCount;
};

constexpr int ChildScripts = 4;

struct ChildHeader {
  FixedId id;
  vq::u32 objectFlags;
  vq::u16 scripts[ChildScripts];  // block lengths, slots 0 to 3
  vq::u16 hint;
  vq::u16 type;
};

struct GroupPayload {
  vq::u32 length;  // from the payload to the end of the last state record
  vq::u32 count;
};

struct ImagePayload {
  FixedId resource;  // texture id, or clip id in a clip's payload
  vq::graphics::Color colour;  // red, green, blue, alpha
  vq::misc::Vector<float> pos;
  vq::misc::Vector<float> size;
  float angle;
};

struct ClipPayload {
  ImagePayload image;
  vq::u8 useAlpha;
  vq::u8 reserved[3];
};

struct AreaPayload {
  vq::misc::Vector<float> pos;
  vq::misc::Vector<float> size;
  float angle;
  vq::u32 corners;  // each two floats after the payload
};

constexpr vq::u32 CornerSize = 8;

static_assert(sizeof(FixedId) == 96);
// The fixed-size id string has private members, which makes the records non-standard layout;
// their offsets still follow declaration order, which is what these checks pin down.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(LevelRecord) == 108 && offsetof(LevelRecord, sceneCount) == 100);
static_assert(sizeof(SceneRecord) == 128 && offsetof(SceneRecord, scriptLength) == 116 &&
              offsetof(SceneRecord, objectCount) == 124);
static_assert(sizeof(ChildHeader) == 112 && offsetof(ChildHeader, hint) == 108 && offsetof(ChildHeader, type) == 110);
static_assert(sizeof(GroupPayload) == 8);
static_assert(sizeof(ImagePayload) == 124 && offsetof(ImagePayload, colour) == 96 && offsetof(ImagePayload, angle) == 120);
static_assert(sizeof(ClipPayload) == 128 && offsetof(ClipPayload, useAlpha) == 124);
static_assert(sizeof(AreaPayload) == 24 && offsetof(AreaPayload, corners) == 20);
#pragma GCC diagnostic pop

// The length of the block that holds a text of _length bytes: the text and at least one zero,
// rounded to 4; 0 for an empty text.
constexpr vq::u32 BlockLength(vq::u32 _length) { return _length == 0 ? 0 : (_length & ~3u) + 4; }

}  // namespace qe::questimage
