/*
 * Compiles clip declarations written in XML into fixed-layout binary blocks. The parser feeds
 * OnElement, OnAttribute and OnElementEnd with one ParseContext. A Clip element opens a clip, a
 * known element inside it opens an object, and kp, sd and p children of an open object add key,
 * sound and path points, with current telling which record later attributes fill. Reserve counts
 * the bytes each record will take and HasRoom caps each list; when the Clip closes, a clip within
 * both limits is laid out as words and stored under its id. Build packs every stored clip behind a
 * header and an id-sorted index.
 */
#include "vq/misc/animation/ClipsCompiler.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "vq/diag/Log.h"
#include "vq/diag/Message.h"
#include "vq/graphics/DeclarationText.h"
#include "vq/misc/XmlReader.h"

namespace vq::misc::anim {

namespace {

using Loader = CClipsLoader;
using graphics::Color;

// One object while its element is open; it is laid out as a record when its clip ends, so
// the order of its path points, key points and sound points in the document does not matter.
struct ObjectBuild {
  ClipObjectBase header;
  std::vector<u8> payload;
  std::vector<Loader::PathPoint> points;
  std::vector<KeyPoint> keys;
  std::vector<SoundPoint> sounds;
};

// Which record the next attributes fill. None sends them to the open object, or nowhere when no
// object is open.
enum class Current { None, Key, Sound, Point };

// Shared by the three callbacks through the parser's user pointer. Only one clip and one object
// are open at a time, and a Clip element met anywhere restarts the context.
struct ParseContext {
  CClipsCompiler* target = nullptr;
  bool clipOpen = false;
  // Depth of the open Clip element, so its end is told apart from the end of a deeper element with
  // the same name.
  int clipDepth = 0;
  ClipBase clip;
  std::vector<ObjectBuild> objects;
  bool objectOpen = false;
  // Depth of the open object's element. Its end closes the object, while deeper record elements
  // end through the kp, sd and p branch.
  int objectDepth = 0;
  Current current = Current::None;
  // The declaration's size so far, its terminator included.
  u32 size = 0;
  // Set once a Reserve fails; from then on every Reserve fails until the next clip starts.
  bool tooLarge = false;
  bool tooManyPoints = false;
};

// The zero word that LayOut leaves after the last object.
constexpr u32 kTerminatorSize = sizeof(u32);

// Compares by length and then by bytes, so a name that only starts with _name does not match:
// "kpx" is not "kp".
bool Is(const XmlElementInfo& _element, const char* _name) {
  return _element.nameLength == std::strlen(_name) && std::memcmp(_element.name, _name, _element.nameLength) == 0;
}

// The kind an element starts; `path` only directly under the document's root.
u32 ObjectType(const XmlElementInfo& _element, int _depth) {
  if (Is(_element, "image")) return Loader::ImageType;
  if (Is(_element, "text")) return Loader::TextType;
  if (Is(_element, "particle")) return Loader::ParticleType;
  if (Is(_element, "clip")) return Loader::ClipType;
  if (Is(_element, "path") && _depth == 1) return Loader::PathType;
  return Loader::UnknownType;
}

template <class S>
void AssignName(S& _field, const std::string& _value) {
  // One byte of the capacity is left for the terminator.
  constexpr std::size_t kLongest = S::Capacity - 1;
  std::size_t length = std::min(_value.size(), kLongest);
  if (length < _value.size()) {
    // A UTF-8 sequence is never cut in two.
    while (length > 0 && (static_cast<unsigned char>(_value[length]) & 0xC0) == 0x80) --length;
    VQ_LOG("anim", diag::LogWarning, "clip name or text '%s' is cut to %u bytes", _value, u32(length));
  }
  _field = _value.substr(0, length).c_str();
  _field.UpdateHash();
}

void ReadFloats(const std::string& _value, float* _out, int _count) { graphics::ScanFloats(_value.c_str(), _out, _count); }

void ReadVector(const std::string& _value, Vector<float>& _out) {
  // The array starts from the current values, so whatever ScanFloats does not overwrite stays as
  // it was; the same holds for ReadPoly and ReadRect.
  float xy[2] = {_out.x, _out.y};
  ReadFloats(_value, xy, 2);
  _out = Vector<float>(xy[0], xy[1]);
}

void ReadPoly(const std::string& _value, Poly<4>& _out) {
  float values[8];
  for (unsigned i = 0; i < 4; ++i) {
    values[2 * i] = _out.Point(i).x;
    values[2 * i + 1] = _out.Point(i).y;
  }
  ReadFloats(_value, values, 8);
  for (unsigned i = 0; i < 4; ++i) _out.Point(i) = Vector<float>(values[2 * i], values[2 * i + 1]);
}

void ReadRect(const std::string& _value, Rect<float>& _out) {
  float values[4] = {_out.X, _out.Y, _out.Width, _out.Height};
  ReadFloats(_value, values, 4);
  _out = Rect<float>(values[0], values[1], values[2], values[3]);
}

// Integers are signed 32-bit decimals, clamped to that range; unsigned fields keep the bits.
s32 ReadInt(const std::string& _value) { return graphics::TextToLong(_value); }
// The signed value keeps its bits, so a text read as -1 becomes 0xFFFFFFFF.
u32 ReadWord(const std::string& _value) { return static_cast<u32>(ReadInt(_value)); }
// Only the exact text "true" counts; "True" or "1" give 0.
u8 ReadBool(const std::string& _value) { return _value == "true" ? 1 : 0; }
Color ReadColor(const std::string& _value) { return Color(ReadWord(_value)); }

// Unknown attribute names are ignored here and in the other Set*Field functions.
void SetClipField(ClipBase& _clip, const std::string& _name, const std::string& _value) {
  if (_name == "id") {
    AssignName(_clip.id, _value);
  } else if (_name == "x") {
    ReadFloats(_value, &_clip.view.X, 1);
  } else if (_name == "y") {
    ReadFloats(_value, &_clip.view.Y, 1);
  } else if (_name == "w") {
    ReadFloats(_value, &_clip.view.Width, 1);
  } else if (_name == "h") {
    ReadFloats(_value, &_clip.view.Height, 1);
  }
}

void SetKeyField(KeyPoint& _key, const std::string& _name, const std::string& _value) {
  if (_name == "t") {
    // A key time is signed, unlike a sound time.
    _key.time = ReadInt(_value);
  } else if (_name == "p") {
    ReadVector(_value, _key.pos);
  } else if (_name == "k") {
    ReadFloats(_value, &_key.coef, 1);
  } else if (_name == "py") {
    ReadPoly(_value, _key.poly);
  } else if (_name == "a") {
    ReadFloats(_value, &_key.angle, 1);
  } else if (_name == "c") {
    _key.color = ReadColor(_value);
  } else if (_name == "fl") {
    _key.flip_flags = ReadWord(_value);
  } else if (_name == "cf") {
    _key.custom_flags = ReadWord(_value);
  } else if (_name == "itpl") {
    _key.interpolate = ReadBool(_value);
  }
}

void SetSoundField(SoundPoint& _sound, const std::string& _name, const std::string& _value) {
  if (_name == "k") {
    // A sound's time comes from its "k" attribute as an unsigned word.
    _sound.time = ReadWord(_value);
  } else if (_name == "id") {
    AssignName(_sound.id, _value);
  }
}

void SetPointField(Loader::PathPoint& _point, const std::string& _name, const std::string& _value) {
  if (_name == "p1") {
    ReadVector(_value, _point.p1);
  } else if (_name == "p2") {
    ReadVector(_value, _point.p2);
  } else if (_name == "a") {
    ReadVector(_value, _point.a);
  }
}

void SetObjectField(ClipObjectBase& _object, const std::string& _name, const std::string& _value) {
  if (_name == "id") {
    AssignName(_object.id, _value);
  } else if (_name == "p") {
    ReadVector(_value, _object.pos);
  } else if (_name == "py") {
    ReadPoly(_value, _object.poly);
  } else if (_name == "a") {
    ReadFloats(_value, &_object.angle, 1);
  } else if (_name == "c") {
    _object.color = ReadColor(_value);
  } else if (_name == "flip") {
    _object.flip_flags = ReadWord(_value);
  } else if (_name == "uflags") {
    _object.user_flags = ReadWord(_value);
  } else if (_name == "at") {
    _object.animation_type = ReadWord(_value);
  } else if (_name == "ad") {
    _object.animation_direction = ReadWord(_value);
  } else if (_name == "path") {
    AssignName(_object.path, _value);
  } else if (_name == "snap") {
    _object.snap = ReadBool(_value);
  } else if (_name == "add_b") {
    _object.additive_blend = ReadBool(_value);
  } else if (_name == "vis") {
    _object.visible = ReadBool(_value);
  }
}

// Views the object's payload bytes as P. This is only right for the P that StartObject chose for
// the object's type.
template <class P>
P& PayloadOf(ObjectBuild& _object) {
  return *reinterpret_cast<P*>(_object.payload.data());
}

void SetPayloadField(ObjectBuild& _object, const std::string& _name, const std::string& _value) {
  // Dispatches on the type fixed in StartObject, so a payload attribute lands only in the matching
  // layout: "i_id" on a text object is ignored. Header and payload attribute names do not overlap,
  // so at most one of the two setters takes any name.
  switch (_object.header.type) {
    case Loader::ImageType:
      if (_name == "i_id") AssignName(PayloadOf<Loader::ImagePayload>(_object).image, _value);
      break;
    case Loader::ClipType:
      if (_name == "clip_id") AssignName(PayloadOf<Loader::ClipPayload>(_object).clip, _value);
      break;
    case Loader::ParticleType: {
      auto& particle = PayloadOf<Loader::ParticlePayload>(_object);
      if (_name == "p_id") {
        AssignName(particle.particle, _value);
      } else if (_name == "adv_time") {
        particle.advance_time = ReadWord(_value);
      } else if (_name == "fix_emit") {
        particle.fix_emit = ReadBool(_value);
      } else if (_name == "scale") {
        particle.scale = ReadBool(_value);
      }
      break;
    }
    case Loader::TextType: {
      auto& text = PayloadOf<Loader::TextPayload>(_object);
      if (_name == "ft") {
        AssignName(text.font, _value);
      } else if (_name == "tx_fl") {
        text.flags = ReadWord(_value);
      } else if (_name == "bnd") {
        ReadRect(_value, text.bounds);
      } else if (_name == "bk") {
        AssignName(text.background, _value);
      } else if (_name == "bk_c") {
        text.background_color = ReadColor(_value);
      } else if (_name == "ins") {
        ReadRect(_value, text.insets);
      } else if (_name == "tx") {
        // Clip texts are UTF-8 in the file and in the block alike.
        AssignName(text.text, _value);
      }
      break;
    }
    case Loader::PathType:
      // Any nonzero integer closes the path, so "2" gives 1.
      if (_name == "closed") PayloadOf<Loader::PathPayload>(_object).closed = ReadInt(_value) != 0 ? 1 : 0;
      break;
    default:
      break;
  }
}

void HashNames(Loader::ImagePayload& _p) { _p.image.UpdateHash(); }
void HashNames(Loader::ClipPayload& _p) { _p.clip.UpdateHash(); }
void HashNames(Loader::ParticlePayload& _p) { _p.particle.UpdateHash(); }
void HashNames(Loader::TextPayload& _p) {
  _p.font.UpdateHash();
  _p.background.UpdateHash();
  _p.text.UpdateHash();
}
void HashNames(Loader::PathPayload&) {}

// A fresh payload of the kind; its empty names carry their hash, as every stored name does.
template <class P>
void StartPayload(ObjectBuild& _object) {
  // A default-constructed P is copied into bytes, so that LayOut can copy the payload out without
  // knowing its type.
  P payload;
  HashNames(payload);
  _object.payload.resize(sizeof(P));
  std::memcpy(_object.payload.data(), static_cast<const void*>(&payload), sizeof(P));
}

// Counts a record about to be added; false once the declaration would no longer fit.
bool Reserve(ParseContext& _context, u32 _bytes) {
  if (_context.tooLarge) return false;
  // The sum is done in 64 bits, so a total past the u32 range still fails. The limit is exclusive:
  // reaching MAX_CLIP_SIZE exactly fails.
  if (u64(_context.size) + _bytes >= Loader::MAX_CLIP_SIZE) {
    _context.tooLarge = true;
    return false;
  }
  _context.size += _bytes;
  return true;
}

// One message box per clip, then the clip is dropped when it ends.
bool HasRoom(ParseContext& _context, std::size_t _count, const char* _message) {
  // A list already holding MaxPointsPerObject entries gets no more, and the clip is marked for
  // dropping.
  if (_count < Loader::MaxPointsPerObject) return true;
  if (!_context.tooManyPoints) diag::message::ShowA("Message", _message);
  _context.tooManyPoints = true;
  return false;
}

// Resets everything for a new clip, so a Clip opened inside another one discards the outer clip's
// objects.
void StartClip(ParseContext& _context, int _depth) {
  _context.clipOpen = true;
  _context.clipDepth = _depth;
  _context.clip = ClipBase();
  _context.clip.id.UpdateHash();
  _context.objects.clear();
  _context.objectOpen = false;
  _context.current = Current::None;
  // Counting starts from the clip header and the terminator; each accepted record then adds its
  // size.
  _context.size = sizeof(ClipBase) + kTerminatorSize;
  _context.tooLarge = false;
  _context.tooManyPoints = false;
}

void StartObject(ParseContext& _context, u32 _type, int _depth) {
  ObjectBuild object;
  object.header.type = _type;
  object.header.id.UpdateHash();
  object.header.path.UpdateHash();
  switch (_type) {
    case Loader::ImageType: StartPayload<Loader::ImagePayload>(object); break;
    case Loader::ClipType: StartPayload<Loader::ClipPayload>(object); break;
    case Loader::ParticleType: StartPayload<Loader::ParticlePayload>(object); break;
    case Loader::TextType: StartPayload<Loader::TextPayload>(object); break;
    // The path type takes this branch.
    default: StartPayload<Loader::PathPayload>(object); break;
  }
  // An object that does not fit is still tracked so its attributes and children land on it.
  Reserve(_context, u32(sizeof(ClipObjectBase) + object.payload.size()));
  _context.objects.push_back(std::move(object));
  _context.objectOpen = true;
  _context.objectDepth = _depth;
  _context.current = Current::None;
}

void OnElement(void* _user, XmlElementInfo* _stack, int _depth) {
  ParseContext& context = *static_cast<ParseContext*>(_user);
  // Clip is checked first, at any depth. Outside a clip nothing else counts. With no object open,
  // the element may open one. Inside an object, only kp, sd and p (p only on paths) add records;
  // other elements are skipped.
  const XmlElementInfo& element = _stack[_depth];
  if (Is(element, "Clip")) {
    StartClip(context, _depth);
    return;
  }
  if (!context.clipOpen) return;
  if (!context.objectOpen) {
    // A type of 0 opens no object, so the element's attributes and children are dropped.
    if (const u32 type = ObjectType(element, _depth)) StartObject(context, type, _depth);
    return;
  }
  ObjectBuild& object = context.objects.back();
  if (Is(element, "kp")) {
    // current is cleared before the checks, so when a record is refused, its attributes do not
    // spill into the previous record.
    context.current = Current::None;
    if (!HasRoom(context, object.keys.size(), "ClipsLoader - clip can't have more than 255 keypoints, aborting") ||
        !Reserve(context, sizeof(KeyPoint)))
      return;
    object.keys.emplace_back();
    context.current = Current::Key;
  } else if (Is(element, "sd")) {
    context.current = Current::None;
    if (!HasRoom(context, object.sounds.size(), "ClipsLoader - clip can't have more than 255 soundpoints, aborting") ||
        !Reserve(context, sizeof(SoundPoint)))
      return;
    object.sounds.emplace_back();
    // The empty id gets its hash, like the other stored names.
    object.sounds.back().id.UpdateHash();
    context.current = Current::Sound;
  } else if (Is(element, "p") && object.header.type == Loader::PathType) {
    context.current = Current::None;
    if (!HasRoom(context, object.points.size(), "ClipsLoader - path can't have more than 255 points, aborting") ||
        !Reserve(context, sizeof(Loader::PathPoint)))
      return;
    object.points.emplace_back();
    context.current = Current::Point;
  }
}

void OnAttribute(void* _user, XmlElementInfo* _stack, int _depth, XmlSlice _name, XmlSlice _value, bool) {
  ParseContext& context = *static_cast<ParseContext*>(_user);
  if (!context.clipOpen) return;
  // Only the value is cut; the name is always kept whole.
  if (_value.size > CClipsCompiler::MaximumAttributeLength)
    VQ_LOG("anim", diag::LogWarning, "clip attribute '%s' is cut to %u characters", std::string(_name.data, _name.size),
           u32(CClipsCompiler::MaximumAttributeLength));
  const std::string name(_name.data, _name.size);
  // Up to its first zero byte, as a zero-terminated copy would be read.
  std::string value(_value.data, std::min(_value.size, CClipsCompiler::MaximumAttributeLength));
  value.resize(std::strlen(value.c_str()));
  // A Clip's own attributes go only to the clip header, never to an object.
  if (Is(_stack[_depth], "Clip")) {
    if (_depth == context.clipDepth) SetClipField(context.clip, name, value);
    return;
  }
  // With no object open, current is None (StartClip, EndClip and OnElementEnd clear it), so
  // attributes outside objects reach no record.
  if (!context.objectOpen || context.current != Current::None) {
    if (context.objects.empty()) return;
    ObjectBuild& object = context.objects.back();
    switch (context.current) {
      case Current::Key: SetKeyField(object.keys.back(), name, value); break;
      case Current::Sound: SetSoundField(object.sounds.back(), name, value); break;
      case Current::Point: SetPointField(object.points.back(), name, value); break;
      case Current::None: break;
    }
    return;
  }
  // Reached while an object is open and no record is current, including for unknown child elements
  // of the object.
  ObjectBuild& object = context.objects.back();
  SetObjectField(object.header, name, value);
  SetPayloadField(object, name, value);
}

template <class T>
u8* Put(u8* _out, const T* _records, std::size_t _count) {
  // A zero count copies nothing, so the data() of an empty vector is never read.
  const std::size_t bytes = sizeof(T) * _count;
  if (bytes) std::memcpy(_out, static_cast<const void*>(_records), bytes);
  return _out + bytes;
}

std::vector<u32> LayOut(const ParseContext& _context) {
  // Sized from the reserved count. This matches what is written, because refused records were
  // never added. The layout is the clip header, then for each object its header, payload, path
  // points, key points and sound points.
  std::vector<u32> words(_context.size / sizeof(u32), 0);
  u8* out = reinterpret_cast<u8*>(words.data());
  ClipBase clip = _context.clip;
  // The clip size covers the whole declaration, terminator included.
  clip.size = _context.size;
  out = Put(out, &clip, 1);
  for (const ObjectBuild& object : _context.objects) {
    ClipObjectBase header = object.header;
    std::vector<u8> payload = object.payload;
    if (header.type == Loader::PathType) reinterpret_cast<Loader::PathPayload*>(payload.data())->count = u8(object.points.size());
    header.keypointsnum = u8(object.keys.size());
    header.soundpointsnum = u8(object.sounds.size());
    // For example, an image object with 2 key points and no sounds gets sizeof(ClipObjectBase) +
    // sizeof(ImagePayload) + 2 * sizeof(KeyPoint).
    header.size = u32(sizeof(ClipObjectBase) + payload.size() + sizeof(Loader::PathPoint) * object.points.size() +
                      sizeof(KeyPoint) * object.keys.size() + sizeof(SoundPoint) * object.sounds.size());
    out = Put(out, &header, 1);
    out = Put(out, payload.data(), payload.size());
    out = Put(out, object.points.data(), object.points.size());
    out = Put(out, object.keys.data(), object.keys.size());
    out = Put(out, object.sounds.data(), object.sounds.size());
  }
  // The terminator is the zero the words were made with.
  return words;
}

// A clip over either limit is logged and not stored, so an earlier clip with the same id stays. A
// clip that is stored replaces any earlier one with that id.
void EndClip(ParseContext& _context) {
  _context.clipOpen = false;
  _context.objectOpen = false;
  _context.current = Current::None;
  if (_context.tooManyPoints) {
    VQ_LOG("anim", diag::LogError, "Clip '%s' is dropped: an object has more than %u points", _context.clip.id.c_str(),
           Loader::MaxPointsPerObject);
    return;
  }
  if (_context.tooLarge) {
    VQ_LOG("anim", diag::LogError, "Clip '%s' is dropped: its declaration reaches %u bytes", _context.clip.id.c_str(),
           Loader::MAX_CLIP_SIZE);
    return;
  }
  _context.target->Store(_context.clip.id, LayOut(_context));
}

void OnElementEnd(void* _user, XmlElementInfo* _stack, int _depth) {
  ParseContext& context = *static_cast<ParseContext*>(_user);
  if (!context.clipOpen) return;
  const XmlElementInfo& element = _stack[_depth];
  // Checked in order: the open Clip's end stores it, the open object's end closes it, and a record
  // element's end clears current.
  if (Is(element, "Clip") && _depth == context.clipDepth) {
    EndClip(context);
  } else if (context.objectOpen && _depth == context.objectDepth) {
    context.objectOpen = false;
    context.current = Current::None;
  } else if (Is(element, "kp") || Is(element, "sd") || Is(element, "p")) {
    context.current = Current::None;
  }
}

}  // namespace

// Parses into a fresh compiler and merges only when ParseXml returns 1, so a failed parse leaves
// this compiler's clips unchanged. On success, ids already present are replaced.
bool CClipsCompiler::Read(const void* _xml, std::size_t _size, XmlFault* _fault) {
  CClipsCompiler document;
  ParseContext context;
  context.target = &document;
  if (ParseXml(_xml, _size, &context, &OnElement, &OnAttribute, nullptr, &OnElementEnd, nullptr, _fault,
               RootNames) != 1)
    return false;
  for (auto& clip : document.m_Clips) m_Clips[clip.first] = std::move(clip.second);
  return true;
}

void CClipsCompiler::Store(const CClipsLoader::Id& _id, std::vector<u32> _declaration) {
  m_Clips[_id] = std::move(_declaration);
}

std::vector<u32> CClipsCompiler::Build() const {
  // The block is the header, then one index record per clip, then each clip's words.
  u64 bytes = Loader::HeaderSize + u64(sizeof(Loader::IndexRecord)) * m_Clips.size();
  for (const auto& clip : m_Clips) bytes += clip.second.size() * sizeof(u32);
  std::vector<u32> block(std::size_t(bytes / sizeof(u32)), 0);
  u8* base = reinterpret_cast<u8*>(block.data());
  block[0] = Loader::Magic;
  block[1] = u32(m_Clips.size());
  // The first clip starts right after the last index record; each later clip starts after the
  // words of the one before it.
  u32 offset = u32(Loader::HeaderSize + sizeof(Loader::IndexRecord) * m_Clips.size());
  u8* index = base + Loader::HeaderSize;
  // The map keeps its ids in the order of the three-way string comparison: the index is
  // sorted as it is written.
  for (const auto& clip : m_Clips) {
    Loader::IndexRecord record;
    record.id = clip.first;
    // The id is hashed again on the copy that goes into the index.
    record.id.UpdateHash();
    record.offset = offset;
    index = Put(index, &record, 1);
    Put(base + offset, clip.second.data(), clip.second.size());
    offset += u32(clip.second.size() * sizeof(u32));
  }
  return block;
}

}  // namespace vq::misc::anim
