// The free functions that scripts reach in the table qe: the level start, the quest's close
// question, text helpers, the pixel test of an image and clip lookups.
#pragma once
#include <string>

namespace vq::core {
class CSettings;
}
namespace vq::graphics {
class CImage;
}
namespace vq::gui {
class CWindow;
}
namespace vq::lua {
class CLua;
}
namespace vq::misc::anim {
class CClip;
class CClipObject;
}  // namespace vq::misc::anim

namespace qe {

class CBaseSceneObject;
class CLevel;
class CSceneObject;

// The size of the text a StringFormat gives, its terminator included.
constexpr std::size_t STRING_FORMAT_LIMIT = 1023;

// The format filled with the arguments given; longer output is cut to 1022 characters.
std::u16string StringFormat(const std::u16string& _format, const std::u16string& _text);
std::u16string StringFormat(const std::u16string& _format, int _a);
std::u16string StringFormat(const std::u16string& _format, int _a, int _b);
std::u16string StringFormat(const std::u16string& _format, int _a, int _b, int _c);

// Whether the image's pixel is not fully transparent; false without a texture or outside it.
bool TryAlpha(vq::graphics::CImage _image, int _x, int _y);

std::u16string ReplaceDollarByS(const std::u16string& _text);

// Binds qe and kminigames into _lua, defines __g_InitScript from _initScript, runs the quest
// script and gives quest.StartLevel the level; its result, 0 on every failure.
int StartLevel(vq::lua::CLua* _lua, vq::gui::CWindow* _window, CLevel* _level, const std::string& _first,
               const vq::core::CSettings* _settings, const std::string& _initScript, const std::u16string& _wide,
               const std::string& _second, bool _flag);

// quest.OnClose's answer in _lua; false on every failure.
bool OnClose(vq::lua::CLua* _lua);

// The inventory-condition and cursor states of an object, when they are scene objects.
CSceneObject* FindObjectInventCondition(CBaseSceneObject* _object);
CSceneObject* FindObjectCursorInventState(CBaseSceneObject* _object);

// The longest period of the clip's play-once objects; -1 without one, 0 for no clip.
float GetClipTime(const vq::misc::anim::CClip* _clip);
// The clip's first object of that id, or null.
vq::misc::anim::CClipObject* Clip_GetObjectById(vq::misc::anim::CClip* _clip, const char* _id);

}  // namespace qe
