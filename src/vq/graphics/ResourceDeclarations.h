// Font declarations read from "properties/fonts.xml": a tree of groups mirroring the file,
// each holding the fonts declared in it (texture, properties file, tint).
#pragma once
#include <list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vq/graphics/Color.h"
#include "vq/misc/InternedString.h"
#include "vq/misc/Types.h"

namespace vq::core {

class Declaration {
 public:
  // Ids pass through a fixed string of 88 characters.
  static constexpr std::size_t kMaxIdLength = 87;

  virtual ~Declaration() = default;
  virtual void SetAttribute(std::string_view _name, std::string_view _value) = 0;
  virtual void OnLoaded() = 0;

  vq::misc::InternedString m_Id;
  u32 m_Flags = 0;
};

class FontDeclaration : public Declaration {
 public:
  void SetAttribute(std::string_view _name, std::string_view _value) override;
  void OnLoaded() override {}
  // Compares what the font is made of; id and flags take no part.
  bool operator==(const FontDeclaration& _other) const;

  vq::misc::InternedString m_Image;  // id of the glyph texture
  std::string m_File;                // the font properties file
  vq::graphics::Color m_Color;       // tint
};

class DeclarationGroup {
 public:
  // The first direct child with exactly this id; with _recursive, then each child's tree
  // in order.
  DeclarationGroup* FindGroup(std::string_view _id, bool _recursive);

  vq::misc::InternedString m_Id;
  u32 m_Flags = 0;
  std::list<DeclarationGroup> m_Children;  // nodes never move, so found groups stay valid
  std::vector<FontDeclaration> m_Declarations;
};

// Turns the XML reader's element events into groups and declarations below a target group.
// Within one parse the first declaration of an id wins; later ones are logged and dropped.
class DeclarationParseContext {
 public:
  static constexpr int kMaxDepth = 64;

  explicit DeclarationParseContext(DeclarationGroup& _target) : m_Target(_target) {}

  void OnElement(int _depth, std::string_view _name);
  void OnAttribute(int _depth, std::string_view _name, std::string_view _value);
  void OnAttributesEnd(int _depth);

 private:
  struct Record {
    DeclarationGroup* group = nullptr;
    FontDeclaration* declaration = nullptr;
  };
  DeclarationGroup& m_Target;
  Record m_Stack[kMaxDepth];
  std::set<std::string> m_Ids;
};

// The registry of declarations: the root group of the tree.
class CResourceDeclarations : public DeclarationGroup {
 public:
  // Reads a declarations file through the game pack; a missing file adds nothing, silently.
  void Load(const char* _path, const char* _groupName);
  // With a group name, into the root's direct child of that id (made when absent). A damaged
  // document keeps the declarations read before the damage and is logged under _file.
  void LoadFromMemory(const void* _bytes, std::size_t _size, const char* _groupName,
                      const char* _file = "resource declarations");
  DeclarationGroup& GetFonts() { return *this; }
};

}  // namespace vq::core
