/*
 * Parses the demo description text into Items one line at a time, checking every value before
 * anything is made. ReadDescription drops comments and splits each line into a kind, a path and
 * key=value words. It hands the words to a CLine, which stores them in a map and lets the Read
 * helpers take each key once, with its range check. Any key no helper took is then refused, so a
 * misspelt key fails the line instead of being ignored. Each problem is logged with file and line
 * number and marks that line bad; a bad line is not kept, and the result is false if any line was
 * bad.
 */
#include "Description.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

#include "vq/diag/Log.h"

namespace k47demogen {
namespace {

// Log channel that every problem found here is reported on.
const char kChannel[] = "k47_demogen";

// Limits that keep a typing slip from asking for gigabytes or hours of media.
constexpr int kMaxSide = 4096;
constexpr int kMaxFrames = 1000;
// Also bounds how many numbers any comma list may hold, including the four-number "at" list.
constexpr int kMaxNotes = 512;
constexpr int kMaxNoteMs = 10000;

// One line being read: its values by key, each taken once; what is left over is refused.
class CLine {
 public:
  CLine(const std::string& _file, int _number) : m_File(_file), m_Number(_number) {}

  // Prefixes the message with "file:line: ", logs it as an error and marks the line bad; callers
  // carry on, so one line can report several problems.
  template <class... A>
  void Problem(const char* _format, const A&... _args) {
    const std::string where = m_File + ":" + std::to_string(m_Number) + ": ";
    VQ_LOG(kChannel, vq::diag::LogError, (where + _format).c_str(), _args...);
    m_Good = false;
  }

  bool Good() const { return m_Good; }

  // Splits a word at its first '=': "back=#000000" gives key "back" and value "#000000". A word
  // without '=', or starting with it, is refused, and a second use of a key keeps the first value
  // and marks the line bad.
  void Add(const std::string& _word) {
    const std::size_t equals = _word.find('=');
    if (equals == std::string::npos || equals == 0) return Problem("'%s' is not key=value", _word);
    if (!m_Values.emplace(_word.substr(0, equals), _word.substr(equals + 1)).second)
      Problem("'%s' is given twice", _word.substr(0, equals));
  }

  // The value of _key, or null when absent (a problem too when _required).
  const std::string* Take(const char* _key, bool _required) {
    const auto found = m_Values.find(_key);
    if (found == m_Values.end()) {
      if (_required) Problem("'%s' is missing", _key);
      return nullptr;
    }
    // The key is recorded even when its value later fails to parse, so RefuseUnknownKeys does not
    // report it a second time as unknown.
    m_Taken.push_back(_key);
    return &found->second;
  }

  // Reports each stored key that no Take asked for, such as "fps=30" on a sound line, so it must
  // run after all the Read helpers of the line.
  void RefuseUnknownKeys() {
    for (const auto& value : m_Values) {
      bool taken = false;
      for (const std::string& key : m_Taken) taken = taken || key == value.first;
      if (!taken) Problem("unknown key '%s'", value.first);
    }
  }

  // _out is written only when the key is present and valid, so its default (fps 25, for example)
  // stands when the key is absent.
  void Int(const char* _key, int& _out, int _min, int _max, bool _required) {
    if (const std::string* text = Take(_key, _required)) ParseInt(_key, *text, _out, _min, _max);
  }

  void ParseInt(const char* _key, const std::string& _text, int& _out, int _min, int _max) {
    char* end = nullptr;
    // errno is cleared first because strtol only sets it on overflow.
    errno = 0;
    const long value = std::strtol(_text.c_str(), &end, 10);
    // Refuses empty text, trailing characters ("12x"), overflow and values outside [_min, _max];
    // "0" for frames, whose minimum is 1, fails.
    if (_text.empty() || *end != '\0' || errno != 0 || value < _min || value > _max)
      return Problem("%s '%s' is not a whole number from %d to %d", _key, _text, _min, _max);
    _out = int(value);
  }

  void Float(const char* _key, float& _out, float _min, float _max) {
    const std::string* text = Take(_key, false);
    if (!text) return;
    char* end = nullptr;
    const float value = std::strtof(text->c_str(), &end);
    // Written as !(in range) so that NaN, which fails every comparison, is refused too.
    if (text->empty() || *end != '\0' || !(value >= _min && value <= _max))
      return Problem("%s '%s' is not a number from %f to %f", _key, *text, _min, _max);
    _out = value;
  }

  // "#RRGGBB" (opaque) or "#AARRGGBB".
  void Colour(const char* _key, Argb& _out, bool _required) {
    const std::string* text = Take(_key, _required);
    if (!text) return;
    // Only "#" plus six or eight hex digits has the right size, 7 or 9 characters.
    const bool sized = text->size() == 7 || text->size() == 9;
    char* end = nullptr;
    const unsigned long value = sized && (*text)[0] == '#' ? std::strtoul(text->c_str() + 1, &end, 16) : 0;
    // strtoul would accept a sign after '#', so a sign is refused here.
    if (!sized || (*text)[0] != '#' || *end != '\0' || (*text)[1] == '-' || (*text)[1] == '+')
      return Problem("%s '%s' is not a colour #RRGGBB or #AARRGGBB", _key, *text);
    // Six digits get full alpha: "#FF8000" becomes 0xFFFF8000, while "#80FF0000" stays 0x80FF0000.
    _out = Argb(value) | (text->size() == 7 ? 0xFF000000u : 0u);
  }

  // "WIDTHxHEIGHT".
  void Dimensions(Size& _out) {
    const std::string* text = Take("size", true);
    if (!text) return;
    // The first 'x' splits "640x480" into width 640 and height 480; "x480" fails because its width
    // text is empty.
    const std::size_t x = text->find('x');
    if (x == std::string::npos) return Problem("size '%s' is not WIDTHxHEIGHT", *text);
    ParseInt("width", text->substr(0, x), _out.width, 1, kMaxSide);
    ParseInt("height", text->substr(x + 1), _out.height, 1, kMaxSide);
  }

  // Comma-separated whole numbers.
  std::vector<int> List(const char* _key, int _min, int _max, std::size_t _count) {
    std::vector<int> values;
    // A _count above 0 makes the key required and fixes how many numbers it needs; with 0, an
    // absent key yields an empty list and no problem.
    const std::string* text = Take(_key, _count > 0);
    if (!text) return values;
    std::stringstream parts(*text);
    std::string part;
    while (std::getline(parts, part, ',')) {
      int value = 0;
      // A part that fails to parse still adds a 0, but the line is then bad and its item is never
      // kept.
      ParseInt(_key, part, value, _min, _max);
      values.push_back(value);
    }
    if (_count > 0 && values.size() != _count) Problem("%s needs %u numbers", _key, unsigned(_count));
    if (values.empty() || values.size() > std::size_t(kMaxNotes)) Problem("%s has no numbers or too many", _key);
    return values;
  }

 private:
  std::string m_File;
  int m_Number;
  bool m_Good = true;
  // A map, so a duplicate key is caught on insert; m_Taken lists the keys the helpers asked for.
  std::map<std::string, std::string> m_Values;
  std::vector<std::string> m_Taken;
};

// A path below the output folder: relative, no "..", no empty part.
bool SafePath(const std::string& _path) {
  // Refuses absolute paths and backslashes; then every part between '/' must be a real name, so
  // "a//b.png", "./a.png" and "../a.png" all fail.
  if (_path.empty() || _path[0] == '/' || _path.find('\\') != std::string::npos) return false;
  std::stringstream parts(_path);
  std::string part;
  while (std::getline(parts, part, '/'))
    if (part.empty() || part == "." || part == "..") return false;
  // getline yields no empty last part for "a/", so a trailing '/' is checked separately.
  return _path.back() != '/';
}

bool EndsWith(const std::string& _text, const char* _end) {
  const std::string end = _end;
  return _text.size() >= end.size() && _text.compare(_text.size() - end.size(), end.size(), end) == 0;
}

void ReadSound(CLine& _line, SoundItem& _sound) {
  // Notes are hertz from 0 to 20000, where 0 is a rest.
  for (const int note : _line.List("notes", 0, 20000, 0)) _sound.notes.push_back(note);
  _line.Int("note_ms", _sound.noteMs, 10, kMaxNoteMs, true);
  _line.Float("volume", _sound.volume, 0.0f, 1.0f);
  // rate is a long in SoundItem but is read as an int; the round trip keeps the 22050 default when
  // rate= is absent.
  int rate = int(_sound.rate);
  _line.Int("rate", rate, 8000, 48000, false);
  _sound.rate = rate;
}

void ReadVideo(CLine& _line, VideoItem& _video) {
  _line.Dimensions(_video.size);
  _line.Int("frames", _video.frames, 1, kMaxFrames, true);
  _line.Int("fps", _video.fps, 1, 60, false);
  _line.Colour("back", _video.back, true);
  _line.Colour("band", _video.band, true);
}

// The shape keys of a "picture" or "draw" line; absent on a picture line, none is drawn.
void ReadShape(CLine& _line, std::vector<ShapeItem>& _shapes, bool _required) {
  // When _required is false, a missing shape key is no problem and no shape is added.
  const std::string* name = _line.Take("shape", _required);
  if (!name) return;
  ShapeItem shape;
  if (*name == "rect")
    shape.shape = Shape::Rect;
  else if (*name == "ellipse")
    shape.shape = Shape::Ellipse;
  else if (*name == "frame")
    shape.shape = Shape::Frame;
  else
    _line.Problem("shape '%s' is not rect, ellipse or frame", *name);
  _line.Colour("color", shape.color, true);
  const std::vector<int> at = _line.List("at", 0, kMaxSide, 4);
  for (std::size_t i = 0; i < at.size(); ++i) shape.at[i] = at[i];
  // border keeps its default of 4 unless it is given; only frames use it.
  _line.Int("border", shape.border, 1, kMaxSide, false);
  _shapes.push_back(shape);
}

void ReadPicture(CLine& _line, PictureItem& _picture) {
  _line.Dimensions(_picture.size);
  _line.Colour("top", _picture.top, true);
  // bottom starts as top, so a picture without bottom= is one flat colour.
  _picture.bottom = _picture.top;
  _line.Colour("bottom", _picture.bottom, false);
  ReadShape(_line, _picture.shapes, false);
}

}  // namespace

bool ReadDescription(const std::string& _text, const std::string& _name, std::vector<Item>& _items) {
  std::stringstream lines(_text);
  std::string text;
  bool good = true;
  int number = 0;
  while (std::getline(lines, text)) {
    ++number;
    const std::size_t hash = text.find('#');
    // A '#' inside a value is a colour; a comment starts a word.
    if (hash != std::string::npos && (hash == 0 || text[hash - 1] == ' ' || text[hash - 1] == '\t'))
      text.erase(hash);
    std::stringstream words(text);
    std::string kind, path, word;
    // Blank and comment-only lines have no kind and are skipped without becoming items.
    if (!(words >> kind)) continue;
    CLine line(_name, number);
    if (kind == "draw") {
      while (words >> word) line.Add(word);
      // A draw line extends the last kept item, which must be a picture; a picture line that was
      // refused was not kept, so its draw lines fail too.
      const bool follows = !_items.empty() && _items.back().kind == Item::Kind::Picture;
      if (!follows) line.Problem("'draw' adds a shape to the picture on the line before");
      std::vector<ShapeItem> shapes;
      ReadShape(line, shapes, true);
      line.RefuseUnknownKeys();
      // line.Good() also ensures ReadShape pushed a shape, because a missing shape key is a
      // problem here, so shapes.front() exists.
      if (follows && line.Good()) _items.back().picture.shapes.push_back(shapes.front());
      good = good && line.Good();
      continue;
    }
    Item item;
    item.line = number;
    // A bad or missing path is a problem, but the rest of the line is still read so that its other
    // problems are logged too.
    if (!(words >> path) || !SafePath(path)) line.Problem("'%s' needs a relative path without '..'", kind);
    item.path = path;
    while (words >> word) line.Add(word);
    if (kind == "sound") {
      item.kind = Item::Kind::Sound;
      if (!EndsWith(path, ".ogg")) line.Problem("a sound is written as .ogg, not '%s'", path);
      ReadSound(line, item.sound);
    } else if (kind == "video") {
      item.kind = Item::Kind::Video;
      if (!EndsWith(path, ".ogv")) line.Problem("a video is written as .ogv, not '%s'", path);
      ReadVideo(line, item.video);
    } else if (kind == "picture") {
      item.kind = Item::Kind::Picture;
      if (!EndsWith(path, ".png") && !EndsWith(path, ".jpg"))
        line.Problem("a picture is written as .png or .jpg, not '%s'", path);
      ReadPicture(line, item.picture);
    } else {
      line.Problem("unknown kind '%s' (sound, video, picture or draw)", kind);
    }
    line.RefuseUnknownKeys();
    // Paths are compared with items already kept, so two lines writing one file fail, and the
    // report names the first of them.
    for (const Item& earlier : _items)
      if (earlier.path == item.path) line.Problem("'%s' is made on line %d already", path, earlier.line);
    good = good && line.Good();
    // Only good lines are kept, while good remembers that some line failed.
    if (line.Good()) _items.push_back(item);
  }
  // A description with no items is refused even when no line was bad.
  if (good && _items.empty()) {
    VQ_LOG(kChannel, vq::diag::LogError, "%s describes nothing to make", _name);
    return false;
  }
  return good;
}

}  // namespace k47demogen
