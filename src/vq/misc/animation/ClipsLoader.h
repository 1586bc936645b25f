// Every animation clip declared by the game, as one block of plain records used in place:
// properties/clips.bindump from the data pack, else the same block compiled from
// properties/clips.xml or from the files of clips/. Clip instances keep pointers into it.
#pragma once
#include <cstddef>
#include <type_traits>
#include <vector>

#include "vq/graphics/Color.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Rect.h"
#include "vq/misc/String.h"
#include "vq/misc/Types.h"
#include "vq/misc/Vector.h"

namespace vq::misc::anim {

class CClipsLoader {
 public:
  enum ObjectTypes : u32 {
    UnknownType = 0,
    PathType = 1,
    ImageType = 2,
    ParticleType = 3,
    ClipType = 4,
    TextType = 5,
  };

  static constexpr u32 Magic = 0x01504C43;  // 'C', 'L', 'P', revision 1
  static constexpr u32 Revision = 1;
  static constexpr u32 HeaderSize = 8;
  // A declaration is built in a buffer of this size; one that reaches it is dropped.
  static constexpr u32 MAX_CLIP_SIZE = 0x20000;
  // Key points, sound points and path points of one object are counted in a byte.
  static constexpr u32 MaxPointsPerObject = 255;
  static constexpr const char* BindumpFile = "properties/clips.bindump";
  static constexpr const char* XmlFile = "properties/clips.xml";
  static constexpr const char* XmlFolder = "clips";
  static constexpr const char* GroupsFile = "groups.xml";

  using Id = vq::String<char, 88>;

  // One point of a Bezier path in the path's own coordinates: the outgoing handle, the
  // incoming handle and the anchor.
  struct PathPoint {
    Vector<float> p1;
    Vector<float> p2;
    Vector<float> a;
  };

  struct ImagePayload {
    Id image;
  };
  struct ClipPayload {
    Id clip;
  };
  struct ParticlePayload {
    Id particle;
    u32 advance_time = 0;
    u8 fix_emit = 0;
    u8 scale = 0;
    u8 unused[2] = {};
  };
  struct TextPayload {
    Id font;
    u32 flags = 0;
    Rect<float> bounds;
    Id background;
    graphics::Color background_color;
    // Left, top, right, bottom.
    Rect<float> insets;
    vq::String<char, 56> text;
  };
  struct PathPayload {
    u8 closed = 0;
    u8 count = 0;
    u8 unused[2] = {};

    const PathPoint* Points() const { return reinterpret_cast<const PathPoint*>(this + 1); }
  };

  // An object record: this header, its kind's payload, its key points, its sound points.
  struct ClipObjectBase {
    struct KeyPoint {
      s32 time = 0;
      Vector<float> pos;
      float coef = 0;
      Poly<4> poly;
      float angle = 0;
      // Not constructed as a colour: a key point that names none is transparent black.
      graphics::Color color = graphics::Color(0u);
      u32 flip_flags = 0;
      u32 custom_flags = 0;
      u8 interpolate = 0;
      u8 unused[3] = {};
    };
    struct SoundPoint {
      u32 time = 0;
      Id id;
    };

    u32 size = 0;
    u32 type = UnknownType;
    Id id;
    Vector<float> pos;
    Poly<4> poly;
    float angle = 0;
    graphics::Color color;
    u32 flip_flags = 0;
    u32 user_flags = 0;
    u32 animation_type = 0;
    u32 animation_direction = 0;
    Id path;
    u8 snap = 0;
    u8 additive_blend = 0;
    u8 visible = 0;
    u8 keypointsnum = 0;
    u8 soundpointsnum = 0;
    u8 unused[3] = {};

    // The payload's size for a kind, 0 for an unknown kind; a path's grows by its points.
    static u32 PayloadSize(u32 _type, u32 _pathPoints);
    u32 PayloadSize() const;
    const void* Payload() const { return this + 1; }
    template <class P>
    const P& PayloadAs() const {
      return *static_cast<const P*>(Payload());
    }
    const KeyPoint* KeyPoints() const;
    const SoundPoint* SoundPoints() const;
    // The first of the following records (a size of 0 ends the list).
    const ClipObjectBase* Next() const;
  };

  struct ClipBase {
    u32 size = 0;
    Id id;
    Rect<float> view;

    // The first object record; walk on with Next until a record of size 0.
    const ClipObjectBase* FirstObject() const;
  };

  struct IndexRecord {
    Id id;
    u32 offset = 0;
  };

  static CClipsLoader* Instance();

  CClipsLoader() = default;
  ~CClipsLoader() { Release(); }
  CClipsLoader(const CClipsLoader&) = delete;
  CClipsLoader& operator=(const CClipsLoader&) = delete;

  // The dump from the game pack when there is one (a damaged one shows the message box and
  // leaves no clip), else the XML compiled; always true.
  bool Load();
  // The XML compiled even when a dump exists (the dump tool starts from it); false when
  // no XML file could be read.
  bool LoadXml();
  // A dump image checked whole and copied; false (with the message box) when damaged.
  bool LoadBindumpFromMemory(const void* _data, u32 _size);
  void Release();

  // The declaration with that id, or null.
  const ClipBase* GetClip(const Id& _id) const;
  u32 GetCount() const;
  const u8* GetData() const { return m_Data; }
  u32 GetSize() const { return m_Size; }
  // True when the block was compiled from XML here, the only kind SaveBinary writes.
  bool IsCompiled() const { return m_Compiled != 0; }

  bool SaveBinary() const { return SaveBinaryAs(BindumpFile); }
  bool SaveBinaryAs(const char* _path) const;

  // Why a dump image cannot be used in place, or null when it can: its magic and revision,
  // an index or a declaration outside the image, sizes that are not multiples of 4, object
  // records that leave their clip or disagree with their counts, damaged names.
  static const char* CheckImage(const u8* _data, u32 _size);

 private:
  const IndexRecord* Index() const;
  bool TakeBindump(const void* _data, u32 _size, bool _fromPack);
  void Refuse(const char* _why, const void* _data, u32 _size) const;
  void Own(std::vector<u32> _block, bool _compiled);

  const u8* m_Data = nullptr;
  u32 m_Size = 0;
  // 1 while the block is a mapping of the game pack, given back on release.
  u8 m_FromPack = 0;
  u8 m_Compiled = 0;
  std::vector<u32> m_Storage;
};

using ClipBase = CClipsLoader::ClipBase;
using ClipObjectBase = CClipsLoader::ClipObjectBase;
using KeyPoint = ClipObjectBase::KeyPoint;
using SoundPoint = ClipObjectBase::SoundPoint;

// The records are the file's bytes: every size and offset below is part of the format.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(CClipsLoader::PathPoint) == 24);
static_assert(sizeof(CClipsLoader::ImagePayload) == 96 && sizeof(CClipsLoader::ClipPayload) == 96);
static_assert(sizeof(CClipsLoader::ParticlePayload) == 104 && offsetof(CClipsLoader::ParticlePayload, fix_emit) == 100);
static_assert(sizeof(CClipsLoader::TextPayload) == 300 && offsetof(CClipsLoader::TextPayload, flags) == 96 &&
              offsetof(CClipsLoader::TextPayload, bounds) == 100 &&
              offsetof(CClipsLoader::TextPayload, background) == 116 &&
              offsetof(CClipsLoader::TextPayload, background_color) == 212 &&
              offsetof(CClipsLoader::TextPayload, insets) == 220 && offsetof(CClipsLoader::TextPayload, text) == 236);
static_assert(sizeof(CClipsLoader::PathPayload) == 4);
static_assert(sizeof(KeyPoint) == 72 && offsetof(KeyPoint, coef) == 12 && offsetof(KeyPoint, poly) == 16 &&
              offsetof(KeyPoint, color) == 52 && offsetof(KeyPoint, custom_flags) == 64 &&
              offsetof(KeyPoint, interpolate) == 68);
static_assert(sizeof(SoundPoint) == 100);
static_assert(sizeof(ClipObjectBase) == 276 && offsetof(ClipObjectBase, id) == 8 &&
              offsetof(ClipObjectBase, pos) == 104 && offsetof(ClipObjectBase, poly) == 112 &&
              offsetof(ClipObjectBase, angle) == 144 && offsetof(ClipObjectBase, color) == 148 &&
              offsetof(ClipObjectBase, flip_flags) == 156 && offsetof(ClipObjectBase, animation_direction) == 168 &&
              offsetof(ClipObjectBase, path) == 172 && offsetof(ClipObjectBase, snap) == 268 &&
              offsetof(ClipObjectBase, keypointsnum) == 271 && offsetof(ClipObjectBase, soundpointsnum) == 272);
static_assert(sizeof(ClipBase) == 116 && offsetof(ClipBase, id) == 4 && offsetof(ClipBase, view) == 100);
static_assert(sizeof(CClipsLoader::IndexRecord) == 100);
#pragma GCC diagnostic pop
static_assert(std::is_trivially_copyable_v<ClipObjectBase> && std::is_trivially_copyable_v<KeyPoint> &&
              std::is_trivially_copyable_v<CClipsLoader::TextPayload>);

}  // namespace vq::misc::anim
