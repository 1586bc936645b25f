#include "quest/QuestCompiler.h"

#include <cstring>
#include <string>

#include "quest/NodeAttributes.h"
#include "quest/QuestImage.h"
#include "vq/core/Settings.h"
#include "vq/diag/Log.h"
#include "vq/misc/Unicode.h"

namespace qe {

namespace {

using namespace questimage;
using vq::core::CSettingsGroup;

const char* const ChildScriptAttributes[ChildScripts] = {"s1", "s2", "s3", "s4"};

// The image grows record by record; a record is written whole and its length fields are
// filled in once what follows it is known.
class CImageWriter {
 public:
  std::vector<vq::u8>& Bytes() { return m_Bytes; }
  vq::u32 Size() const { return static_cast<vq::u32>(m_Bytes.size()); }
  // Drops everything written from _size on: an element left out leaves no trace.
  void Truncate(vq::u32 _size) { m_Bytes.resize(_size); }

  template <class T>
  vq::u32 Put(const T& _record) {
    const vq::u32 at = Size();
    const auto* bytes = reinterpret_cast<const vq::u8*>(&_record);
    m_Bytes.insert(m_Bytes.end(), bytes, bytes + sizeof(T));
    return at;
  }
  // Rewrites the record written at _offset through _change.
  template <class T, class Change>
  void Patch(vq::u32 _offset, const Change& _change) {
    T record;
    std::memcpy(&record, m_Bytes.data() + _offset, sizeof(T));
    _change(record);
    std::memcpy(m_Bytes.data() + _offset, &record, sizeof(T));
  }
  // The text and its zero padding.
  void PutText(const std::string& _text) {
    m_Bytes.insert(m_Bytes.end(), _text.begin(), _text.end());
    m_Bytes.resize(m_Bytes.size() + (BlockLength(static_cast<vq::u32>(_text.size())) - _text.size()));
  }

 private:
  std::vector<vq::u8> m_Bytes;
};

void LogLeftOut(const CSettingsGroup& _element, const char* _why) {
  VQ_LOG("quest", vq::diag::LogError, "quest.xml: <%s id=\"%.100s\"> left out of the quest image: %s",
         _element.GetId().c_str(), _element.GetValue("id").c_str(), _why);
}

bool NamedAs(const CSettingsGroup& _element, const char* _name) { return IsElement(_element, _name); }

// The element's id as a fixed string with its hash; false (logged) when it does not fit.
bool TakeId(const CSettingsGroup& _element, FixedId& _id) {
  const std::string& text = _element.GetValue("id");
  if (text.size() > MaxIdLength) {
    LogLeftOut(_element, "its id is longer than 87 characters");
    return false;
  }
  _id = text.c_str();
  _id.UpdateHash();
  return true;
}

// A script or hint as the image keeps it (the system code page).
std::string TakeText(const CSettingsGroup& _element, const char* _attribute) {
  return vq::misc::Utf8ToAnsi(_element.GetValue(_attribute));
}

bool FitsShortBlock(const CSettingsGroup& _element, const std::string& _text, const char* _attribute) {
  if (_text.size() <= MaxShortText) return true;
  const std::string why = std::string("its \"") + _attribute + "\" is longer than a text block holds";
  LogLeftOut(_element, why.c_str());
  return false;
}

vq::u16 ShortLength(const std::string& _text) {
  return static_cast<vq::u16>(BlockLength(static_cast<vq::u32>(_text.size())));
}

vq::misc::Vector<float> TakeVector(const CSettingsGroup& _element, const char* _attribute) {
  vq::misc::Vector<float> value;
  ReadFiniteVector(_element, _attribute, value);
  return value;
}

float TakeFloat(const CSettingsGroup& _element, const char* _attribute) {
  float value = 0.0f;
  ReadFiniteFloat(_element, _attribute, value);
  return value;
}

// The record type the element is written as; TypeNone for what no reader builds.
RecordType TypeOf(const CSettingsGroup& _element) {
  if (NamedAs(_element, "group")) return TypeGroup;
  if (NamedAs(_element, "area")) return TypeArea;
  if (!NamedAs(_element, "object")) return TypeNone;
  const std::string& type = _element.GetValue("type");
  if (type == "image") return TypeImage;
  if (type == "clip") return TypeClip;
  return TypeNone;
}

class CQuestCompiler {
 public:
  std::vector<vq::u8> Compile(const CSettingsGroup& _document) {
    m_Out.Put(Magic);
    if (const CSettingsGroup* root = _document.GetFirstChildRef())
      for (const auto& level : root->GetChildren()) Rollback(m_Out.Size(), Level(*level));
    return std::move(m_Out.Bytes());
  }

 private:
  // Keeps what an element wrote only when it was written whole.
  bool Rollback(vq::u32 _start, bool _written) {
    if (!_written) m_Out.Truncate(_start);
    return _written;
  }

  // Every child of the root is a level and every child of a level a scene, whatever their
  // names, as the node loaders take the siblings of the first level and the first scene.
  bool Level(const CSettingsGroup& _element) {
    LevelRecord record{};
    if (!TakeId(_element, record.id)) return false;
    const std::string levelScript = TakeText(_element, "s1");
    const std::string startScript = TakeText(_element, "s2");
    if (!FitsShortBlock(_element, levelScript, "s1") || !FitsShortBlock(_element, startScript, "s2")) return false;
    record.levelScript = ShortLength(levelScript);
    record.startScript = ShortLength(startScript);
    const vq::u32 start = m_Out.Put(record);
    m_Out.PutText(levelScript);
    m_Out.PutText(startScript);
    vq::u32 scenes = 0;
    for (const auto& scene : _element.GetChildren())
      if (Rollback(m_Out.Size(), Scene(*scene))) ++scenes;
    const vq::u32 length = m_Out.Size() - start;
    m_Out.Patch<LevelRecord>(start, [&](LevelRecord& _written) {
      _written.sceneCount = scenes;
      _written.length = length;
    });
    return true;
  }

  bool Scene(const CSettingsGroup& _element) {
    SceneRecord record{};
    if (!TakeId(_element, record.id)) return false;
    record.flags = static_cast<vq::u32>(_element.GetInt("flags"));
    record.size = TakeVector(_element, "size");
    record.offset = TakeVector(_element, "offset");
    const std::string script = TakeText(_element, "script");
    record.scriptLength = BlockLength(static_cast<vq::u32>(script.size()));
    const vq::u32 start = m_Out.Put(record);
    m_Out.PutText(script);
    const vq::u32 objects = Section(_element.GetChildRef("objects"), [this](const CSettingsGroup& _child) {
      return TypeOf(_child) == TypeArea ? LeftOut(_child, "an area among the objects") : Object(_child, true);
    });
    // As the node loaders, which pass over the other children of "areas".
    const vq::u32 areas = Section(_element.GetChildRef("areas"), [this](const CSettingsGroup& _child) {
      return NamedAs(_child, "area") ? Area(_child) : LeftOut(_child, "not an area");
    });
    const vq::u32 length = m_Out.Size() - start;
    m_Out.Patch<SceneRecord>(start, [&](SceneRecord& _written) {
      _written.objectCount = static_cast<vq::u16>(objects);
      _written.areaCount = static_cast<vq::u16>(areas);
      _written.length = length;
    });
    return true;
  }

  static bool LeftOut(const CSettingsGroup& _element, const char* _why) {
    LogLeftOut(_element, _why);
    return false;
  }

  // Every child the record writer takes, at most as many as a 16-bit count announces.
  template <class Record>
  vq::u32 Section(const CSettingsGroup* _section, const Record& _record) {
    vq::u32 count = 0;
    if (!_section) return count;
    for (const auto& child : _section->GetChildren()) {
      if (count == MaxSceneRecords) {
        LogLeftOut(*child, "a scene holds at most 65535 objects and 65535 areas");
        continue;
      }
      if (Rollback(m_Out.Size(), _record(*child))) ++count;
    }
    return count;
  }

  // The header with its hint and script blocks.
  bool Header(const CSettingsGroup& _element, RecordType _type) {
    ChildHeader header{};
    if (!TakeId(_element, header.id)) return false;
    header.objectFlags = static_cast<vq::u32>(_element.GetInt("object_flags"));
    header.type = _type;
    const std::string hint = TakeText(_element, "hint");
    if (!FitsShortBlock(_element, hint, "hint")) return false;
    header.hint = ShortLength(hint);
    std::string scripts[ChildScripts];
    for (int slot = 0; slot < ChildScripts; ++slot) {
      scripts[slot] = TakeText(_element, ChildScriptAttributes[slot]);
      if (!FitsShortBlock(_element, scripts[slot], ChildScriptAttributes[slot])) return false;
      header.scripts[slot] = ShortLength(scripts[slot]);
    }
    m_Out.Put(header);
    m_Out.PutText(hint);
    for (const std::string& script : scripts) m_Out.PutText(script);
    return true;
  }

  // An image, a clip, or (outside groups) a group of them.
  bool Object(const CSettingsGroup& _element, bool _groupAllowed) {
    const RecordType type = TypeOf(_element);
    if (type == TypeNone) return LeftOut(_element, "not an image, clip or group");
    if (type == TypeGroup && !_groupAllowed) return LeftOut(_element, "a group inside a group");
    if (!Header(_element, type)) return false;
    if (type == TypeGroup) return Group(_element);
    ImagePayload image{};
    image.resource = ToResourceId(_element.GetValue(type == TypeImage ? "image_id" : "clip_id"),
                                  type == TypeImage ? "image_id" : "clip_id");
    image.resource.UpdateHash();
    // The colour an editor file always carries; without it the object is transparent.
    image.colour = _element.IsValue("color") ? _element.GetColor("color") : vq::graphics::Color(0, 0, 0, 0);
    image.pos = TakeVector(_element, "offset");
    image.size = TakeVector(_element, "size");
    image.angle = TakeFloat(_element, "angle");
    if (type == TypeImage) {
      m_Out.Put(image);
      return true;
    }
    ClipPayload clip{};
    clip.image = image;
    clip.useAlpha = _element.GetValue("use_alpha") == "true" ? 1 : 0;
    m_Out.Put(clip);
    return true;
  }

  bool Group(const CSettingsGroup& _element) {
    const vq::u32 start = m_Out.Put(GroupPayload{});
    vq::u32 states = 0;
    for (const auto& state : _element.GetChildren())
      if (Rollback(m_Out.Size(), Object(*state, false))) ++states;
    const vq::u32 length = m_Out.Size() - start;
    m_Out.Patch<GroupPayload>(start, [&](GroupPayload& _written) {
      _written.count = states;
      _written.length = length;
    });
    return true;
  }

  bool Area(const CSettingsGroup& _element) {
    if (!Header(_element, TypeArea)) return false;
    AreaPayload area{};
    area.pos = TakeVector(_element, "offset");
    area.size = TakeVector(_element, "size");
    area.angle = TakeFloat(_element, "angle");
    const vq::u32 start = m_Out.Put(area);
    vq::u32 corners = 0;
    for (const auto& point : _element.GetChildren()) {
      if (!NamedAs(*point, "point")) {
        LogLeftOut(*point, "not a corner");
        continue;
      }
      m_Out.Put(TakeVector(*point, "offset"));
      ++corners;
    }
    m_Out.Patch<AreaPayload>(start, [corners](AreaPayload& _written) { _written.corners = corners; });
    return true;
  }

  CImageWriter m_Out;
};

}  // namespace

std::vector<vq::u8> CompileQuest(const vq::core::CSettingsGroup& _document) { return CQuestCompiler().Compile(_document); }

}  // namespace qe
