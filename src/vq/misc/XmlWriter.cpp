/*
 * Builds an XML text in memory and saves it. CXmlWriter appends bytes to a list of fixed-size
 * chunks, which GetData or SaveToFile join in order. CXmlElement writes one element through a weak
 * link to its writer: its constructor opens the start tag, and the Attr methods append attributes.
 * The first child closes the start tag and Flush writes the end, so all attributes must be set
 * before the first child is made.
 */
#include "vq/misc/XmlWriter.h"

#include <cstring>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/misc/Unicode.h"
#include "vq/misc/Utf.h"
#include "vq/misc/ValueText.h"
#include "vq/misc/sys/SafeSave.h"

namespace vq::misc {

CXmlWriter::CXmlWriter(bool _header, int /*_unused*/) {
  m_Chunks.reserve(16);
  m_Chunks.emplace_back(new char[ChunkSize]);
  if (_header) Write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
}

void CXmlWriter::Write(const char* _value, int _length) {
  VQ_ASSERT(_value);
  if (!_value) return;
  std::size_t left = _length < 0 ? std::strlen(_value) : static_cast<std::size_t>(_length);
  // Fills the current chunk and starts a new one only while bytes remain, so a chunk can end
  // exactly full; the next write then opens a fresh one.
  while (left > 0) {
    const std::size_t free = ChunkSize - m_CurrentChunkSize;
    const std::size_t part = left < free ? left : free;
    if (part > 0) {
      std::memcpy(m_Chunks.back().get() + m_CurrentChunkSize, _value, part);
      m_CurrentChunkSize += static_cast<u32>(part);
      _value += part;
      left -= part;
    }
    if (left > 0) {
      m_Chunks.emplace_back(new char[ChunkSize]);
      m_CurrentChunkSize = 0;
    }
  }
  VQ_ASSERT(m_CurrentChunkSize <= ChunkSize);
}

void CXmlWriter::Write(const char16_t* _value) {
  if (!_value) return;
  const std::string text = UnicodeToXmlText(_value);
  Write(text.data(), static_cast<int>(text.size()));
}

bool CXmlWriter::GetData(std::unique_ptr<char[]>& _data, u32& _size) const {
  if (m_Chunks.empty()) return false;
  // Every chunk but the last is full: with three chunks the size is twice ChunkSize plus the last
  // chunk's used bytes. At least one byte is allocated, so an empty text still gives a buffer.
  _size = static_cast<u32>((m_Chunks.size() - 1) * ChunkSize + m_CurrentChunkSize);
  _data.reset(new char[_size ? _size : 1]);
  char* out = _data.get();
  for (std::size_t i = 0; i < m_Chunks.size(); ++i) {
    const u32 used = i + 1 < m_Chunks.size() ? ChunkSize : m_CurrentChunkSize;
    std::memcpy(out, m_Chunks[i].get(), used);
    out += used;
  }
  return true;
}

bool CXmlWriter::SaveToFile(const char16_t* _path) const {
  if (m_Chunks.empty() || !_path) return false;
  std::vector<sys::SaveBlock> blocks;
  for (std::size_t i = 0; i < m_Chunks.size(); ++i) {
    blocks.push_back({m_Chunks[i].get(), i + 1 < m_Chunks.size() ? ChunkSize : m_CurrentChunkSize});
  }
  if (sys::SaveFileSafely(Utf16ToUtf8(_path), blocks)) return true;
  VQ_ASSERT_TEXT(false, "f");
  diag::CLog::Instance()->WriteW("xmlwriter", diag::LogError, u"Cannot open file to save (\"%ls\")", _path);
  return false;
}

CXmlElement::CXmlElement(CXmlWriter& _writer, const char* _name) : m_Name(_name ? _name : "") {
  m_Writer.Set(&_writer);
  Write("<");
  Write(m_Name.c_str());
  Write(" ");
}

// The child writes to its parent's writer, and first closes the parent's start tag with ">" and a
// newline, only on the first child.
CXmlElement::CXmlElement(CXmlElement& _parent, const char* _name) : m_Writer(_parent.m_Writer), m_Name(_name ? _name : "") {
  _parent.OnChildAdded();
  Write("<");
  Write(m_Name.c_str());
  Write(" ");
}

template <class Text>
void CXmlElement::Write(const Text* _text) const {
  // Once the writer is destroyed, the link reads null and writes are dropped without notice.
  if (CXmlWriter* writer = m_Writer.Get()) writer->Write(_text);
}

void CXmlElement::OnChildAdded() {
  if (m_HasChildren) return;
  Write(">\n");
  m_HasChildren = true;
}

void CXmlElement::Attr(const char* _name, const char* _text) {
  Write(_name);
  Write("=\"");
  Write(_text ? _text : "");
  Write("\" ");
}

void CXmlElement::AttrInt(const char* _name, int _value) {
  // The text is copied out of the formatters' shared buffer. AttrBool needs no copy, since
  // BoolToString does not use that buffer.
  const std::string text = IntToString(_value);
  Attr(_name, text.c_str());
}

void CXmlElement::AttrBool(const char* _name, bool _value) { Attr(_name, BoolToString(_value)); }

void CXmlElement::AttrFloat(const char* _name, float _value) {
  const std::string text = FloatToString(_value);
  Attr(_name, text.c_str());
}

void CXmlElement::AttrW(const char* _name, const char16_t* _text) {
  Write(_name);
  Write("=\"");
  Write(_text ? _text : u"");
  Write("\" ");
}

// Runs only once. An element with children gets a closing tag; one without closes its still open
// start tag with "/>".
void CXmlElement::Flush() {
  if (m_Closed) return;
  m_Closed = true;
  if (m_HasChildren) {
    Write("</");
    Write(m_Name.c_str());
    Write(">\n");
  } else {
    Write("/>\n");
  }
}

}  // namespace vq::misc
