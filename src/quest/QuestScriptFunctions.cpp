/*
 * Implements the script-facing helpers: formatting into a fixed buffer, an alpha test that falls
 * back to a pixel copy of the texture, dollar replacement, clip queries, and the two calls into
 * quest.lua. StartLevel prepares a state by binding the engine, defining __g_InitScript and
 * loading the quest script before it calls quest.StartLevel. OnClose neither binds nor loads
 * anything: it calls quest.OnClose in whatever the state already holds. Both calls send a null
 * state to the current host's error report and return their failure value.
 */
#include "quest/QuestScriptFunctions.h"

#include <algorithm>

#include "minigames/MiniGamesLuaBind.h"
#include "quest/Level.h"
#include "quest/ObjectsBox.h"
#include "quest/QuestLuaBind.h"
#include "quest/SceneObject.h"
#include "quest/TexturePixels.h"
#include "vq/core/Settings.h"
#include "vq/graphics/Image.h"
#include "vq/gui/Window.h"
#include "vq/lua/Lua.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/ProtectedBinding.h"
#include "vq/lua/vexbind/CallLuaFunction.h"
#include "vq/misc/StringFormat.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipObject.h"

namespace qe {

namespace {

const char* const QUEST_SCRIPT = "scripts/game_engine/quest.lua";

template <class... A>
std::u16string Formatted(const std::u16string& _format, const A&... _args) {
  // The buffer has one element past the limit given to StringFormat, and that element stays zero,
  // so the text ends in a terminator even when the formatter fills all it is allowed.
  char16_t buffer[STRING_FORMAT_LIMIT + 1] = {};
  vq::misc::StringFormat(buffer, STRING_FORMAT_LIMIT, _format.c_str(), _args...);
  // The returned string is built up to the first zero character.
  return buffer;
}

// A call without a state has no host of its own to report through: the calling script's
// host reports it.
void ReportNoState(const char* _function) {
  if (vexbind::CHost* host = vexbind::CHost::GetCurrent()) host->Error("%s: no Lua state given.", _function);
}

void BindQuestEngine(vq::lua::CLua& _lua) {
  BindQE(_lua);
  kminigames::BindMiniGames(_lua);
}

}  // namespace

std::u16string StringFormat(const std::u16string& _format, const std::u16string& _text) {
  // The text goes in as a C string, so anything after an embedded zero character is not formatted.
  return Formatted(_format, _text.c_str());
}
std::u16string StringFormat(const std::u16string& _format, int _a) { return Formatted(_format, _a); }
std::u16string StringFormat(const std::u16string& _format, int _a, int _b) { return Formatted(_format, _a, _b); }
std::u16string StringFormat(const std::u16string& _format, int _a, int _b, int _c) {
  return Formatted(_format, _a, _b, _c);
}

bool TryAlpha(vq::graphics::CImage _image, int _x, int _y) {
  const vq::graphics::CTexture* texture = _image.GetTexture();
  if (!texture) return false;
  const vq::u32* pixel = texture->GetPixelPtr(_x, _y, -1);
  // When the texture gives no pixel pointer, a pixel copy is made and the lookup is tried once
  // more. If the copy fails or the point is still outside, the answer is false.
  if (!pixel && MakeTexturePixelCopy(*texture)) pixel = texture->GetPixelPtr(_x, _y, -1);
  // The top byte of the 32-bit pixel is taken as its alpha: 0x00FFFFFF counts as transparent,
  // 0x01000000 as not.
  return pixel && (*pixel >> 24) != 0;
}

std::u16string ReplaceDollarByS(const std::u16string& _text) {
  std::u16string result = _text;
  std::replace(result.begin(), result.end(), u'$', u'S');
  return result;
}

int StartLevel(vq::lua::CLua* _lua, vq::gui::CWindow* _window, CLevel* _level, const std::string& _first,
               const vq::core::CSettings* _settings, const std::string& _initScript, const std::u16string& _wide,
               const std::string& _second, bool _flag) {
  if (!_lua) {
    ReportNoState("qe.StartLevel");
    return 0;
  }
  // Binding comes before any script text runs, so the init function and quest.lua already find qe
  // and kminigames.
  vq::lua::BindProtected(*_lua, "the quest engine", &BindQuestEngine);
  // The line break ends a closing "--" comment of the script before "end".
  _lua->Run("__g_InitScript = function () " + _initScript + "\nend");
  // A level script that failed was reported with its file, line and reason: a quest.StartLevel
  // it did not get to define is not reported missing on top of that.
  const bool failed = _lua->LoadScript(QUEST_SCRIPT) == vq::lua::CLua::ScriptLoad::Failed;
  if (failed && !_lua->IsLuaObjectExists("quest.StartLevel")) return 0;
  // A script that failed but still defined quest.StartLevel is called all the same, and its int
  // result is returned as it is.
  return vexbind::CallLuaFunction<int>(*_lua, "quest.StartLevel", _window, _level, _first, _settings, _wide, _second,
                                       _flag);
}

bool OnClose(vq::lua::CLua* _lua) {
  if (!_lua) {
    ReportNoState("qe.OnClose");
    return false;
  }
  return vexbind::CallLuaFunction<bool>(*_lua, "quest.OnClose");
}

CSceneObject* FindObjectInventCondition(CBaseSceneObject* _object) {
  return dynamic_cast<CSceneObject*>(GetInventConditionObject(_object));
}

CSceneObject* FindObjectCursorInventState(CBaseSceneObject* _object) {
  return dynamic_cast<CSceneObject*>(GetCursorInventStateObject(_object));
}

float GetClipTime(const vq::misc::anim::CClip* _clip) {
  if (!_clip) return 0.0f;
  int longest = -1;
  bool found = false;
  for (const auto& object : _clip->GetObjects()) {
    if (object->GetAnimationType() != vq::misc::anim::CClipObject::AnimationTypeOnce) continue;
    // The found flag makes the first play-once period count even if it is not above -1. With
    // periods 300 and 1200 the result is 1200.0, and a clip whose objects all loop gives -1.
    if (!found || object->GetPeriodTime() > longest) longest = object->GetPeriodTime();
    found = true;
  }
  return found ? static_cast<float>(longest) : -1.0f;
}

vq::misc::anim::CClipObject* Clip_GetObjectById(vq::misc::anim::CClip* _clip, const char* _id) {
  return _clip ? _clip->FindObject(_id) : nullptr;
}

}  // namespace qe
