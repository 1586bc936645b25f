// Writer of the game's own XML files (options, saves, records): UTF-8 collected in 256 KB
// blocks that never move, written out in one safe save. Elements are scoped: construction
// writes the start tag, attributes extend it, Flush (or destruction) closes it. An element
// whose writer is gone (a script let it go first) writes nothing.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "vq/misc/Types.h"
#include "vq/misc/WeakLink.h"

namespace vq::misc {

class CXmlWriter {
 public:
  static constexpr u32 ChunkSize = 262144;

  // The second argument is accepted for callers that pass one; it has no effect.
  explicit CXmlWriter(bool _header, int _unused = 0);
  CXmlWriter(const CXmlWriter&) = delete;
  CXmlWriter& operator=(const CXmlWriter&) = delete;

  // A negative length means the text is zero-terminated.
  void Write(const char* _value, int _length = -1);
  // Escaped for XML on the way (UnicodeToXmlText).
  void Write(const char16_t* _value);

  // One new block holding the whole stream; false when nothing was ever allocated.
  bool GetData(std::unique_ptr<char[]>& _data, u32& _size) const;
  std::size_t GetChunkCount() const { return m_Chunks.size(); }
  u32 GetCurrentChunkSize() const { return m_CurrentChunkSize; }

  // Replaces the file at _path (UTF-16) safely. On failure the old file is kept, the log
  // gets "Cannot open file to save" and the result is false.
  bool SaveToFile(const char16_t* _path) const;

  // Scripts make writers and elements of their own and keep them in any order; they watch them.
  const CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  std::vector<std::unique_ptr<char[]>> m_Chunks;
  u32 m_CurrentChunkSize = 0;
  CLifeToken m_Life;
};

class CXmlElement {
 public:
  // The name is copied: a script's text may be collected before the element closes.
  CXmlElement(CXmlWriter& _writer, const char* _name);
  CXmlElement(CXmlElement& _parent, const char* _name);
  ~CXmlElement() { Flush(); }
  CXmlElement(const CXmlElement&) = delete;
  CXmlElement& operator=(const CXmlElement&) = delete;

  // The text is written as given: callers with user text use AttrW, which escapes.
  void Attr(const char* _name, const char* _text);
  void AttrInt(const char* _name, int _value);
  void AttrBool(const char* _name, bool _value);
  void AttrFloat(const char* _name, float _value);
  void AttrW(const char* _name, const char16_t* _text);
  void Flush();
  // False once the writer is gone: the element writes nothing more.
  bool HasWriter() const { return m_Writer.Get() != nullptr; }

  const CLifeToken& GetLifeToken() const { return m_Life; }

 private:
  void OnChildAdded();
  template <class Text>
  void Write(const Text* _text) const;

  // Watched, not referred to: scripts keep elements longer than their writer.
  CWeakLink<CXmlWriter> m_Writer;
  std::string m_Name;
  bool m_HasChildren = false;
  bool m_Closed = false;
  CLifeToken m_Life;
};

}  // namespace vq::misc
