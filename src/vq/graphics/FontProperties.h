// Reads a font properties file (elements Char and Font) into a working font. The XML reader
// delivers the events; this context turns them into glyph records, metrics and kerning.
#pragma once
#include <string>
#include <string_view>

#include "vq/graphics/FontBuild.h"
#include "vq/misc/XmlReader.h"

namespace vq::core {

class FontParseContext {
 public:
  // Values this long or longer are refused (logged, ignored): the file format never held more.
  static constexpr std::size_t kMaxValueSize = 32768;

  explicit FontParseContext(FontBuild& _font, std::string _fontId);

  void OnElement(std::string_view _name);
  void OnAttribute(std::string_view _name, std::string_view _value);
  void OnAttributesEnd();
  // Spreads the collected kerning pairs over the glyphs; call after the last element.
  void Finish();

 private:
  enum class Element { Other, Char, Font };
  void OnCharAttribute(std::string_view _name, std::string_view _value);
  void OnFontAttribute(std::string_view _name, std::string_view _value);
  // Metrics are 32-bit: a value past that range is logged and held at its edge.
  s32 Clamped(const char* _attribute, double _value) const;

  FontBuild& m_Font;
  std::string m_FontId;
  Element m_Element = Element::Other;
  FontCharRecord m_Char;
  u16 m_Code = 0;
  std::u16string m_KernPairs;
  std::u16string m_KernData;
};

// Parses a font properties document into _font and spreads its kerning; false when the
// document is not read whole (_fault: why).
bool ReadFontProperties(const void* _xml, std::size_t _size, FontBuild& _font,
                        const std::string& _fontId, misc::XmlFault* _fault = nullptr);

}  // namespace vq::core
