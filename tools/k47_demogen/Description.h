// The text that says what k47_demogen makes: one item a line, "<kind> <path> key=value ...",
// '#' starting a comment. Every value is checked here, before anything is made, so that a
// bad line costs the whole run and leaves nothing behind.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace k47demogen {

// A colour as 0xAARRGGBB.
using Argb = std::uint32_t;

struct Size {
  int width = 0;
  int height = 0;
};

// A tune: notes in hertz (0 is a rest), each note_ms long, faded in and out so that notes
// do not click.
struct SoundItem {
  std::vector<double> notes;
  int noteMs = 0;
  float volume = 0.5f;
  long rate = 22050;
};

// A short Theora clip: a band of one colour sweeping over a background, once across.
struct VideoItem {
  Size size;
  int frames = 0;
  int fps = 25;
  Argb back = 0;
  Argb band = 0;
};

enum class Shape { Rect, Ellipse, Frame };

// One shape of one colour in the rectangle "at" (left, top, width, height); a frame's edges
// are "border" pixels wide.
struct ShapeItem {
  Shape shape = Shape::Rect;
  Argb color = 0;
  int at[4] = {0, 0, 0, 0};
  int border = 4;
};

// A picture: a vertical gradient from top to bottom, then its shapes in order, each over the
// ones before ("draw" lines after a "picture" line add shapes to it). JPEG for ".jpg"
// paths, else PNG.
struct PictureItem {
  Size size;
  Argb top = 0;
  Argb bottom = 0;
  std::vector<ShapeItem> shapes;
};

struct Item {
  enum class Kind { Sound, Video, Picture } kind = Kind::Sound;
  std::string path;  // relative to the output folder
  int line = 0;
  SoundItem sound;
  VideoItem video;
  PictureItem picture;
};

// Reads the description; every bad line is a problem of the run (logged with its number).
// Returns false when any line was refused.
bool ReadDescription(const std::string& _text, const std::string& _name, std::vector<Item>& _items);

}  // namespace k47demogen
