// Font declarations and the tree of declaration groups.
#include "vq/graphics/ResourceDeclarations.h"

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/DeclarationText.h"
#include "vq/misc/GamePack.h"
#include "vq/misc/Utf.h"
#include "vq/misc/XmlReader.h"

namespace vq::core {

using vq::graphics::MatchesKeyword;

namespace {

// Cuts values to Declaration::kMaxIdLength (87) characters, so a 100-character id keeps its first
// 87; ids and the file name are clipped the same way.
std::string ClipId(std::string_view _value) {
  return std::string(_value.substr(0, Declaration::kMaxIdLength));
}

// The value is clipped first so it fits the 88-character fixed string before it is interned.
vq::misc::InternedString Intern(std::string_view _value) {
  return vq::misc::InternedString(vq::String<char, 88>(ClipId(_value).c_str()));
}

std::string_view View(vq::misc::XmlSlice _slice) { return {_slice.data, _slice.size}; }

// Each callback casts the user pointer back to the DeclarationParseContext that LoadFromMemory
// hands to ParseXml; the element name comes from the reader's stack entry at the current depth.
void OnXmlElement(void* _user, vq::misc::XmlElementInfo* _stack, int _depth) {
  static_cast<DeclarationParseContext*>(_user)->OnElement(
      _depth, {_stack[_depth].name, _stack[_depth].nameLength});
}

void OnXmlAttribute(void* _user, vq::misc::XmlElementInfo*, int _depth, vq::misc::XmlSlice _name,
                    vq::misc::XmlSlice _value, bool) {
  static_cast<DeclarationParseContext*>(_user)->OnAttribute(_depth, View(_name), View(_value));
}

void OnXmlAttributesEnd(void* _user, vq::misc::XmlElementInfo*, int _depth) {
  static_cast<DeclarationParseContext*>(_user)->OnAttributesEnd(_depth);
}

}  // namespace

// Unknown attribute names are ignored. The color text is read by TextToLong and kept as a 32-bit
// color value.
void FontDeclaration::SetAttribute(std::string_view _name, std::string_view _value) {
  if (MatchesKeyword(_name, "id"))
    m_Id = Intern(_value);
  else if (MatchesKeyword(_name, "image"))
    m_Image = Intern(_value);
  else if (MatchesKeyword(_name, "file"))
    m_File = ClipId(_value);
  else if (MatchesKeyword(_name, "color"))
    m_Color = vq::graphics::Color(u32(vq::graphics::TextToLong(_value)));
}

bool FontDeclaration::operator==(const FontDeclaration& _other) const {
  return m_Image == _other.m_Image && m_File == _other.m_File &&
         m_Color.ToARGB() == _other.m_Color.ToARGB();
}

// All direct children are checked before any grandchild, so a direct child wins over a deeper
// group with the same id. The match is exact on the interned id's characters.
DeclarationGroup* DeclarationGroup::FindGroup(std::string_view _id, bool _recursive) {
  for (DeclarationGroup& child : m_Children)
    if (std::string_view(child.m_Id.c_str(), child.m_Id.GetSize()) == _id) return &child;
  if (!_recursive) return nullptr;
  for (DeclarationGroup& child : m_Children)
    if (DeclarationGroup* found = child.FindGroup(_id, true)) return found;
  return nullptr;
}

// Each element overwrites the record at its depth, so the stack only ever describes the current
// chain of ancestors. Depth 0 is the document's root element and maps to the target group itself,
// so its id and flags attributes land on the target.
void DeclarationParseContext::OnElement(int _depth, std::string_view _name) {
  if (_depth < 0 || _depth >= kMaxDepth) return;
  Record& record = m_Stack[_depth];
  record = Record{};
  if (_depth == 0) {
    record.group = &m_Target;
    return;
  }
  // Only a group can hold elements; anything nested in a font or an unknown element is
  // ignored, as is everything below it.
  DeclarationGroup* parent = m_Stack[_depth - 1].group;
  VQ_ASSERT_TEXT(parent != nullptr, "parent_group");
  if (!parent) return;
  if (MatchesKeyword(_name, "group") && _name.size() == 5) {
    // std::list keeps earlier children at their addresses, so group pointers held in m_Stack stay
    // valid while siblings are added.
    record.group = &parent->m_Children.emplace_back();
  } else if (MatchesKeyword(_name, "font") && _name.size() == 4) {
    // OnAttributesEnd relies on this being the parent's last declaration when it pops a duplicate.
    FontDeclaration& declaration = parent->m_Declarations.emplace_back();
    // The font copies its group's flags as they stand when the element opens.
    declaration.m_Flags = parent->m_Flags;
    record.declaration = &declaration;
  } else {
    VQ_ASSERT_TEXT(false, "0");
  }
}

void DeclarationParseContext::OnAttribute(int _depth, std::string_view _name,
                                          std::string_view _value) {
  if (_depth < 0 || _depth >= kMaxDepth) return;
  Record& record = m_Stack[_depth];
  // OnElement resets the record before filling it, so it holds a group or a declaration, never
  // both. An unknown element's record holds neither, and its attributes are dropped.
  if (record.group) {
    if (MatchesKeyword(_name, "id"))
      record.group->m_Id = Intern(_value);
    else if (MatchesKeyword(_name, "flags"))
      record.group->m_Flags = 0;  // accepted; no flag has a meaning for fonts
  } else if (record.declaration) {
    record.declaration->SetAttribute(_name, _value);
  }
}

// Depth 0 is skipped because the root record is the target group and has no parent to remove a
// declaration from.
void DeclarationParseContext::OnAttributesEnd(int _depth) {
  if (_depth <= 0 || _depth >= kMaxDepth) return;
  FontDeclaration* declaration = m_Stack[_depth].declaration;
  if (!declaration) return;
  declaration->OnLoaded();
  // m_Ids lives only as long as this context, so duplicates are caught within one file. A second
  // font with the same id is logged, its record is cleared and it is popped from the parent's
  // vector.
  if (m_Ids.insert(declaration->m_Id.c_str()).second) return;
  VQ_LOG("resdecl", vq::diag::LogWarning, "Resource declaration \"%ls\" already loaded.",
         vq::misc::Utf8ToUtf16(declaration->m_Id.c_str()));
  m_Stack[_depth].declaration = nullptr;
  m_Stack[_depth - 1].group->m_Declarations.pop_back();
}

// The pack's buffer is released only after parsing ends, since the parser reads from it directly.
void CResourceDeclarations::Load(const char* _path, const char* _groupName) {
  vq::misc::CGamePack& pack = vq::misc::g_GamePack::Instance();
  u32 size = 0;
  const void* bytes = pack.GetFile(_path, &size);
  if (!bytes) return;
  LoadFromMemory(bytes, size, _groupName, _path);
  pack.Release(bytes);
}

// Loading twice with group name "ui" reuses the root's child "ui", so its declarations accumulate;
// a null or empty name loads straight into the root.
void CResourceDeclarations::LoadFromMemory(const void* _bytes, std::size_t _size,
                                           const char* _groupName, const char* _file) {
  DeclarationGroup* target = this;
  const bool named = _groupName && *_groupName;
  if (named) {
    target = FindGroup(ClipId(_groupName), false);
    // The new group gets its id only after parsing, from the caller's name.
    if (!target) target = &m_Children.emplace_back();
  }
  DeclarationParseContext context(*target);
  vq::misc::XmlFault fault;
  if (!vq::misc::ParseXml(_bytes, _size, &context, OnXmlElement, OnXmlAttribute, OnXmlAttributesEnd,
                          nullptr, nullptr, &fault))
    VQ_LOG("resdecl", vq::diag::LogError, "%s", vq::misc::DescribeXmlFault(_file ? _file : "", fault));
  // The root element's own id attribute must not rename the group a caller asked for.
  if (named) target->m_Id = Intern(_groupName);
}

}  // namespace vq::core
