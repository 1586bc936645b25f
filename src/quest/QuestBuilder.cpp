/*
 * Turns one level block of the quest's binary image into a level object. BuildLevel walks the
 * level blocks after the magic by their length fields until the id matches, then CLevelBuilder
 * reads that block's scripts, scenes, objects, groups and areas in file order. Every read goes
 * through a CSpan bounded by its enclosing block. All spans share one error string, so the first
 * failure anywhere makes every caller return null, and it is logged once.
 */
#include "quest/QuestBuilder.h"

#include <cstring>
#include <memory>
#include <string>

#include "quest/Area.h"
#include "quest/ClipObject.h"
#include "quest/ImageObject.h"
#include "quest/Level.h"
#include "quest/QuestImage.h"
#include "quest/SceneGroup.h"
#include "vq/diag/Log.h"

namespace qe {

namespace {

using namespace questimage;

// A stretch of the image [begin, end); every read stays inside it or fails with the reason
// noted once.
class CSpan {
 public:
  // _error is shared by every span cut from this one; it must outlive them and start empty, since
  // an empty string means no failure.
  CSpan(const vq::u8* _image, vq::u64 _begin, vq::u64 _end, std::string* _error)
      : m_Image(_image), m_Begin(_begin), m_End(_end), m_Error(_error) {}

  vq::u64 Begin() const { return m_Begin; }
  vq::u64 End() const { return m_End; }
  bool Failed() const { return !m_Error->empty(); }
  // Only the first reason is kept; the result is always false so that callers can write return
  // Fail(...).
  bool Fail(const char* _what, vq::u64 _at) {
    if (m_Error->empty()) *m_Error = std::string(_what) + " at byte " + std::to_string(_at);
    return false;
  }
  // The part [_at, _at + _length), which must lie inside this one.
  bool Sub(vq::u64 _at, vq::u64 _length, const char* _what, CSpan& _part) {
    // The test compares _length with m_End - _at, which cannot wrap once _at <= m_End. _at +
    // _length could wrap: with _at 100, m_End 200 and _length 2^64 - 50, the sum wraps to 50 and
    // would pass.
    if (_at < m_Begin || _at > m_End || _length > m_End - _at) return Fail(_what, _at);
    _part = CSpan(m_Image, _at, _at + _length, m_Error);
    return true;
  }
  template <class T>
  bool Read(vq::u64 _at, T& _value, const char* _what) {
    // Same bounds test as Sub for sizeof(T) bytes; memcpy needs no alignment of the image for T.
    if (_at < m_Begin || _at > m_End || sizeof(T) > m_End - _at) return Fail(_what, _at);
    std::memcpy(&_value, m_Image + _at, sizeof(T));
    return true;
  }
  // A text block of _length bytes at _at: a multiple of 4 holding its terminator.
  bool Text(vq::u64 _at, vq::u32 _length, std::string& _text, const char* _what) {
    // An empty text has no block at all (BlockLength gives 0), so nothing is read.
    if (_length == 0) {
      _text.clear();
      return true;
    }
    // The text ends at the first zero inside the block, and a block without one fails. A block of
    // 8 holding "abcd" and four zeros gives "abcd".
    if (_length % 4 != 0 || _at < m_Begin || _at > m_End || _length > m_End - _at) return Fail(_what, _at);
    const char* chars = reinterpret_cast<const char*>(m_Image + _at);
    const void* terminator = std::memchr(chars, 0, _length);
    if (!terminator) return Fail(_what, _at);
    _text.assign(chars, static_cast<const char*>(terminator));
    return true;
  }

 private:
  const vq::u8* m_Image;
  vq::u64 m_Begin;
  vq::u64 m_End;
  std::string* m_Error;
};

// An id is taken only when the fixed string accepts its stored bytes and its size is at most
// MaxIdLength; otherwise the reason is recorded at _at.
bool ValidId(CSpan& _span, const FixedId& _id, vq::u64 _at) {
  return _id.IsValidImage(FixedId::CharSize, FixedId::Capacity) && _id.GetSize() <= MaxIdLength
             ? true
             : _span.Fail("a broken id", _at);
}

// A child record's header and texts, and where its payload starts.
struct ChildTexts {
  ChildHeader header;
  std::string hint;
  std::string scripts[ChildScripts];
  vq::u64 payload = 0;
};

// Reads the 112-byte header, then the hint block and the four script blocks back to back, each of
// the length the header gives. With a hint of 8 and scripts of 4, 0, 0 and 12, the payload starts
// at _at + 112 + 24.
bool ReadChild(CSpan& _span, vq::u64 _at, ChildTexts& _child) {
  if (!_span.Read(_at, _child.header, "a child record past its scene") || !ValidId(_span, _child.header.id, _at))
    return false;
  vq::u64 at = _at + sizeof(ChildHeader);
  if (!_span.Text(at, _child.header.hint, _child.hint, "a broken hint block")) return false;
  at += _child.header.hint;
  for (int slot = 0; slot < ChildScripts; ++slot) {
    if (!_span.Text(at, _child.header.scripts[slot], _child.scripts[slot], "a broken script block")) return false;
    at += _child.header.scripts[slot];
  }
  _child.payload = at;
  return true;
}

void SetCommon(CBaseSceneObject& _object, const ChildTexts& _child) {
  _object.SetId(_child.header.id.c_str());
  _object.SetObjectFlags(static_cast<int>(_child.header.objectFlags));
  _object.SetHint(_child.hint);
  for (int slot = 0; slot < ChildScripts; ++slot)
    _object.SetLuaScript(_child.scripts[slot], static_cast<CBaseSceneObject::Scripts>(slot));
}

class CLevelBuilder {
 public:
  explicit CLevelBuilder(CSpan _level) : m_Level(_level) {}

  // The level is new and held by nobody (a count of 0) until the caller takes it.
  CLevel* Build(const LevelRecord& _record) {
    // The level is held by unique_ptr so that each failure return below deletes the half-built
    // level.
    std::unique_ptr<CLevel> level(new CLevel());
    level->SetId(_record.id.c_str());
    // The two script blocks follow the 108-byte record; the scene blocks follow them back to back.
    vq::u64 at = m_Level.Begin() + sizeof(LevelRecord);
    std::string script;
    if (!m_Level.Text(at, _record.levelScript, script, "a broken level script block")) return nullptr;
    level->SetLuaScript(script, CLevel::ScriptLevel);
    at += _record.levelScript;
    if (!m_Level.Text(at, _record.startScript, script, "a broken start script block")) return nullptr;
    level->SetLuaScript(script, CLevel::ScriptStart);
    at += _record.startScript;
    for (vq::u32 i = 0; i < _record.sceneCount; ++i) {
      SceneRecord scene;
      // CSpan has no default constructor; Sub overwrites this copy.
      CSpan span = m_Level;
      if (!m_Level.Read(at, scene, "a scene record past its level")) return nullptr;
      // A length under the record size would end the block inside its own record; this check also
      // guarantees that at moves forward.
      if (scene.length < sizeof(SceneRecord))
        return m_Level.Fail("a scene block shorter than its record", at), nullptr;
      // The scene's reads are bounded by its own block, so they cannot reach into the next scene.
      if (!m_Level.Sub(at, scene.length, "a scene block past its level", span) || !ValidId(span, scene.id, at))
        return nullptr;
      ScenePtrT built = Scene(span, scene);
      if (!built) return nullptr;
      level->InsertScene(built, nullptr);
      // The next scene is found by the recorded length, whatever the scene's contents used.
      at += scene.length;
    }
    return level.release();
  }

 private:
  ScenePtrT Scene(CSpan& _span, const SceneRecord& _record) {
    ScenePtrT scene(new CScene());
    scene->SetId(_record.id.c_str());
    scene->SetFlags(static_cast<int>(_record.flags));
    scene->SetSize(_record.size);
    scene->SetOffset(_record.offset);
    // Objects start just past the 128-byte record and the script; the areas follow the last object
    // record.
    vq::u64 at = _span.Begin() + sizeof(SceneRecord);
    std::string script;
    if (!_span.Text(at, _record.scriptLength, script, "a broken scene script block")) return nullptr;
    scene->SetScript(script);
    at += _record.scriptLength;
    // The object is inserted after the previous one built, which keeps the file order.
    CBaseSceneObject* last = nullptr;
    for (vq::u32 i = 0; i < _record.objectCount; ++i) {
      ChildTexts child;
      if (!ReadChild(_span, at, child)) return nullptr;
      SceneObjectPtrT object;
      if (child.header.type == TypeGroup) {
        object = Group(_span, child, at);
      } else {
        object = Object(_span, child, at);
      }
      // A null object alone is no error, because records of other types are stepped over; only the
      // shared error tells the two apart.
      if (_span.Failed()) return nullptr;
      if (object) {
        scene->InsertObject(object, last);
        last = object.get();
      }
    }
    last = nullptr;
    for (vq::u32 i = 0; i < _record.areaCount; ++i) {
      ChildTexts child;
      if (!ReadChild(_span, at, child)) return nullptr;
      SceneObjectPtrT area = Area(_span, child, at);
      // Area returns null only on a failed read, so here null always means a damaged image.
      if (!area) return nullptr;
      scene->InsertArea(area, last);
      last = area.get();
    }
    scene->UpdateTotalChildList();
    return scene;
  }

  // An image or a clip; any other record is stepped over by its header, its texts and (for
  // an area) its corners. _at moves past the record.
  SceneObjectPtrT Object(CSpan& _span, const ChildTexts& _child, vq::u64& _at) {
    // Each branch starts at the payload, because ReadChild has already consumed the header and
    // texts.
    _at = _child.payload;
    switch (_child.header.type) {
      case TypeImage: {
        ImagePayload payload;
        if (!_span.Read(_at, payload, "an image payload past its scene") ||
            !ValidId(_span, payload.resource, _at))
          return nullptr;
        _at += sizeof(payload);
        boost::intrusive_ptr<CImageObject> image(new CImageObject());
        SetCommon(*image, _child);
        image->SetTextureId(payload.resource);
        Place(*image, payload);
        return image;
      }
      case TypeClip: {
        ClipPayload payload;
        if (!_span.Read(_at, payload, "a clip payload past its scene") || !ValidId(_span, payload.image.resource, _at))
          return nullptr;
        _at += sizeof(payload);
        boost::intrusive_ptr<CClipObject> clip(new CClipObject());
        SetCommon(*clip, _child);
        clip->SetClipId(payload.image.resource);
        clip->UseAlpha(payload.useAlpha != 0);
        Place(*clip, payload.image);
        return clip;
      }
      // The area is built only to move _at past its payload and corners, then dropped.
      case TypeArea:
        Area(_span, _child, _at);
        return nullptr;
      case TypeGroup: {
        GroupPayload payload{};
        CSpan inside = _span;
        // A group met here is stepped over whole; GroupSpan moves _at past its payload and states
        // by the group's length.
        if (_span.Read(_at, payload, "a group payload past its scene")) GroupSpan(_span, payload, _at, inside);
        return nullptr;
      }
      // An unknown type leaves _at at the payload, so the next record is taken to start right
      // after this one's texts.
      default:
        return nullptr;
    }
  }

  static void Place(CBaseSceneObject& _object, const ImagePayload& _payload) {
    _object.SetColor(_payload.colour);
    _object.SetPos(_payload.pos);
    _object.SetSize(_payload.size);
    _object.SetAngle(_payload.angle);
  }

  // The group's payload and states; _at moves past them.
  static bool GroupSpan(CSpan& _span, const GroupPayload& _payload, vq::u64& _at, CSpan& _inside) {
    // The length counts from the payload, so it must at least cover the 8-byte payload itself.
    if (_payload.length < sizeof(GroupPayload)) return _span.Fail("a group shorter than its payload", _at);
    if (!_span.Sub(_at, _payload.length, "a group past its scene", _inside)) return false;
    _at += _payload.length;
    return true;
  }

  SceneObjectPtrT Group(CSpan& _span, const ChildTexts& _child, vq::u64& _at) {
    _at = _child.payload;
    GroupPayload payload{};
    if (!_span.Read(_at, payload, "a group payload past its scene")) return nullptr;
    // states spans the payload and every state record; at walks the states from just past the
    // payload, while GroupSpan moves _at to the group's end.
    CSpan states = _span;
    vq::u64 at = _at + sizeof(GroupPayload);
    if (!GroupSpan(_span, payload, _at, states)) return nullptr;
    boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
    SetCommon(*group, _child);
    CBaseSceneObject* last = nullptr;
    // The count is followed only as far as states reaches; a state record past the group's length
    // fails its read.
    for (vq::u32 i = 0; i < payload.count; ++i) {
      ChildTexts state;
      if (!ReadChild(states, at, state)) return nullptr;
      // A group inside a group is no state: stepped over whole.
      SceneObjectPtrT built = Object(states, state, at);
      if (states.Failed()) return nullptr;
      if (!built) continue;
      group->InsertChild(built, last);
      built->SetParentGroup(group.get());
      last = built.get();
    }
    return group;
  }

  SceneObjectPtrT Area(CSpan& _span, const ChildTexts& _child, vq::u64& _at) {
    _at = _child.payload;
    AreaPayload payload;
    if (!_span.Read(_at, payload, "an area payload past its scene")) return nullptr;
    _at += sizeof(payload);
    CSpan corners = _span;
    // The product is taken in 64 bits. With 536870912 corners, 32-bit arithmetic would give 2^32,
    // which wraps to 0 and passes any bounds test.
    if (!_span.Sub(_at, vq::u64(payload.corners) * CornerSize, "area corners past their scene", corners))
      return nullptr;
    boost::intrusive_ptr<CArea> area(new CArea());
    SetCommon(*area, _child);
    area->SetPos(payload.pos);
    area->SetSize(payload.size);
    area->SetAngle(payload.angle);
    // Each 8-byte corner read lies inside corners, which Sub has sized to hold all of them.
    for (vq::u32 i = 0; i < payload.corners; ++i) {
      vq::misc::Vector<float> corner;
      corners.Read(_at, corner, "a corner");
      _at += CornerSize;
      area->AppendPoint(AreaPointPtrT(new CAreaPoint(corner)));
    }
    return area;
  }

  CSpan m_Level;
};

}  // namespace

CLevel* BuildLevel(const vq::u8* _image, vq::u32 _size, const char* _id) {
  if (!_image || !_id) return nullptr;
  std::string error;
  // The whole image is the outermost span; error collects the first failure of it and of every
  // span cut from it.
  CSpan image(_image, 0, _size, &error);
  vq::u32 magic = 0;
  CLevel* built = nullptr;
  // The magic is the first four bytes; a shorter image or another value fails as not a quest
  // image.
  if (image.Read(0, magic, "no magic") && magic == Magic) {
    // Level blocks follow the magic back to back. Reaching the end without a match records no
    // error and gives null.
    for (vq::u64 at = sizeof(Magic); at < _size;) {
      LevelRecord record;
      CSpan level = image;
      if (!image.Read(at, record, "a level record past the end")) break;
      // Each block is at least a record long, so at always grows and the walk ends.
      if (record.length < sizeof(LevelRecord)) {
        image.Fail("a level block shorter than its record", at);
        break;
      }
      if (!image.Sub(at, record.length, "a level block past the end", level) || !ValidId(image, record.id, at)) break;
      // Only the first block with the id is built; later blocks are never reached.
      if (record.id == _id) {
        built = CLevelBuilder(level).Build(record);
        break;
      }
      at += record.length;
    }
  } else {
    image.Fail("not a quest image", 0);
  }
  if (!error.empty())
    VQ_LOG("quest", vq::diag::LogError, "quest.bindump is damaged (%s), level %.100s not built", error.c_str(), _id);
  // Null whenever any failure was recorded, even after a level was found.
  return error.empty() ? built : nullptr;
}

}  // namespace qe
