// The game's own small functions for scripts: the difficulty and volumes of the game
// options, a character's signed code, effects put on widgets, texts of the string table,
// opening a file with the desktop, and a clip drawn inside bands of one colour.
#pragma once
#include <string>
#include <vector>

#include "vq/graphics/Color.h"
#include "vq/misc/Rect.h"
#include "vq/misc/String.h"
#include "vq/misc/Vector.h"

namespace vq::graphics {
class CRenderer;
}
namespace vq::gui {
class CBaseWidget;
}
namespace vq::misc::anim {
class CClip;
}

namespace k47 {

// The character's code as a signed 8-bit value on every platform (233 gives -23).
int CharToInt(char _char);

int GetDificultyLevel();
void SetDificultyLevel(int _level);
// The options' volumes truncated toward zero.
int GetSoundVolume();
int GetMusicVolume();

// Nil widgets raise a script error.
void AddEffectToWidget(vq::gui::CBaseWidget* _widget, float _time, const vq::misc::Vector<float>& _pivot,
                       const vq::misc::Vector<float>& _beginScale, const vq::misc::Vector<float>& _endScale);
void AddRemoveEffectToWidget(vq::gui::CBaseWidget* _widget, float _delay);

namespace misc {

// Opens an existing file or folder with the desktop's program for it; nothing happens for a
// path where nothing exists.
void ExecuteFile(const vq::String<char, 88>& _path);
std::u16string GetString(int _number);

// The bands (x, y, width, height) that paint the logical screen of _screen around a clip of
// _clipSize at (_x, _y), in painting order: above, left, right, below; the hole is one unit
// smaller than the clip each way. A clip wholly off screen gets only the band above and is
// not drawn.
struct BorderedClip {
  std::vector<vq::misc::Rect<float>> bands;
  bool clipShown = false;
};
BorderedClip BorderBands(const vq::misc::Vector<float>& _clipSize, float _x, float _y,
                         const vq::misc::Vector<int>& _screen);
// Fills the bands in the colour, then draws the clip over the hole, tinted with it.
void RenderBorderedClip(vq::graphics::CRenderer* _renderer, vq::misc::anim::CClip* _clip, float _x, float _y,
                        const vq::graphics::Color& _color);

}  // namespace misc

}  // namespace k47
