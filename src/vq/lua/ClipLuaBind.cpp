// vq.misc.anim for scripts: clip objects, the image and clip-view objects scripts may make,
// and whole clips.
#include <stdexcept>

#include "vq/graphics/Color.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/MiscLuaBindParts.h"
#include "vq/lua/ScriptTextChecks.h"
#include "vq/lua/vexbind/VexBind.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipObject.h"
#include "vq/misc/animation/ClipViewObject.h"
#include "vq/misc/animation/ImageObject.h"

namespace vq::misc {

using anim::CClip;
using anim::CClipObject;
using anim::CClipViewObject;
using anim::CImageObject;

namespace {

// Turns a nil renderer passed from a script into an invalid_argument exception; otherwise it
// returns the pointer unchanged, so callers can wrap the argument inline.
graphics::CRenderer* RequireRenderer(graphics::CRenderer* _renderer) {
  if (!_renderer) throw std::invalid_argument("the renderer is nil");
  return _renderer;
}

// Drawing changes nothing a script can see, so read-only objects (a clip's FindObject) draw
// too; the engine's members are not const because they bring the animation up to date.
void DrawObject(const CClipObject& _object, graphics::CRenderer* _renderer) {
  // The renderer is checked while the argument is evaluated, before Draw runs, so a nil renderer
  // throws and leaves the object untouched.
  const_cast<CClipObject&>(_object).Draw(RequireRenderer(_renderer));
}

// Same pattern for a whole clip: the const_cast lets read-only clips draw as well, and a nil
// renderer throws before the clip's Draw is called.
void DrawClip(const CClip& _clip, graphics::CRenderer* _renderer) {
  const_cast<CClip&>(_clip).Draw(RequireRenderer(_renderer));
}

// Factory behind a script's no-argument CImageObject constructor; the one-argument form below
// takes an image id instead.
CImageObject MakeEmptyImage() { return CImageObject(""); }
// The id passes through RequireText, labelled as the image id, before any object is built. A
// refused id therefore never reaches the engine's constructor.
CImageObject MakeImage(const char* _id) { return CImageObject(lua::RequireText(_id, "the image id")); }
// Same check as the factory above, applied when a script replaces the image of an existing object.
void SetImage(CImageObject& _object, const char* _id) { _object.SetImage(lua::RequireText(_id, "the image id")); }

// A copy for scripts, read-only like the clip's own field.
const Vector<float> GetClipPos(const CClip& _clip) { return _clip.GetPos(); }

// The const result reaches scripts as a read-only object. That is why DrawObject takes a const
// reference: a found object can still be drawn.
const CClipObject* FindObject(const CClip& _clip, const char* _id) {
  return _clip.FindObject(lua::RequireText(_id, "the object id"));
}

// Bound as a second Load beside the engine's own. It fixes the engine's second argument to true,
// so a script can pass just the id.
void LoadAndReset(CClip& _clip, const CClip::Id& _id) { _clip.Load(_id, true); }

// An object made from an id that no declaration has (a clip view of an unknown clip) has no
// declared flags to read: the engine asserts one.
bool IsSnapToPath(const CClipObject& _object) {
  // This check runs first, so the engine's IsSnapToPath is reached only for objects that have a
  // declaration. Undeclared ones raise a logic_error the script can catch.
  if (!_object.HasDeclaration()) throw std::logic_error("the clip object has no declaration");
  return _object.IsSnapToPath();
}

}  // namespace

// Adds CClipObject to _anim with its state, type, direction and flip constants and its methods.
// Draw and IsSnapToPath go through the checked wrappers above. A nested namespace of the same name
// makes LoadPathHelper reachable as CClipObject.LoadPathHelper.
void DeclareClipObjects(vexbind::Namespace& _anim) {
  using C = CClipObject;
  // The flip values are cast to int, so scripts see plain numbers they can combine and pass to the
  // flag setters.
  _anim.AddClass(vexbind::Class<C>("CClipObject")
                     .Constant("AnimationStatePlaying", C::AnimationStatePlaying)
                     .Constant("AnimationStatePaused", C::AnimationStatePaused)
                     .Constant("AnimationStateStopped", C::AnimationStateStopped)
                     .Constant("AnimationTypeOnce", C::AnimationTypeOnce)
                     .Constant("AnimationTypeLoop", C::AnimationTypeLoop)
                     .Constant("AnimationTypePingPong", C::AnimationTypePingPong)
                     .Constant("AnimationDirectionForward", C::AnimationDirectionForward)
                     .Constant("AnimationDirectionBackward", C::AnimationDirectionBackward)
                     .Method("Play", &C::Play)
                     .Method("Pause", &C::Pause)
                     .Method("Stop", &C::Stop)
                     .Method("Update", &C::Update)
                     .Method("ResetPoly", &C::ResetPoly)
                     .Method("StopAllSounds", &C::StopAllSounds)
                     .Method("AddFlipFlags", &C::AddFlipFlags)
                     .Method("RemFlipFlags", &C::RemFlipFlags)
                     .Method("SetFlipFlags", &C::SetFlipFlags)
                     .Method("AddCustomFlags", &C::AddCustomFlags)
                     .Method("RemCustomFlags", &C::RemCustomFlags)
                     .Method("SetCustomFlags", &C::SetCustomFlags)
                     .Method("SetUserFlags", &C::SetUserFlags)
                     .Method("GetTime", &C::GetTime)
                     .Method("GetPeriodTime", &C::GetPeriodTime)
                     .Method("GetFlipFlags", &C::GetFlipFlags)
                     .Method("GetCustomFlags", &C::GetCustomFlags)
                     .Method("GetUserFlags", &C::GetUserFlags)
                     .Method("SetAdditiveBlend", &C::SetAdditiveBlend)
                     .Method("SnapToPath", &C::SnapToPath)
                     .Method("SetVisible", &C::SetVisible)
                     .Method("DisableSounds", &C::DisableSounds)
                     .Method("IsAdditiveBlend", &C::IsAdditiveBlend)
                     .Method("IsSnapToPath", &IsSnapToPath)
                     .Method("IsVisible", &C::IsVisible)
                     .Method("GetId", &C::GetId)
                     .Method("GetResourceId", &C::GetResourceId)
                     .Method("GetSound", &C::GetSound)
                     .Constant("FlipHorizontal", int(C::FlipHorizontal))
                     .Constant("FlipVertical", int(C::FlipVertical))
                     .Method("Reload", &C::Reload)
                     .Method("SetAngle", &C::SetAngle)
                     .Method("GetAngle", &C::GetAngle)
                     .Method("SetPos", &C::SetPos)
                     .Method("GetPos", &C::GetPos)
                     .Method("IsContains", &C::IsContains)
                     .Method("SetPoly", &C::SetPoly)
                     .Method("GetPoly", &C::GetPoly)
                     .Method("SetColor", &C::SetColor)
                     .Method("GetColor", &C::GetColor)
                     .Method("GetLocation", &C::GetLocation)
                     .Method("SetAnimationType", &C::SetAnimationType)
                     .Method("GetAnimationState", &C::GetAnimationState)
                     .Method("SetAnimationDirection", &C::SetAnimationDirection)
                     .Method("GetAnimationDirection", &C::GetAnimationDirection)
                     .Method("SetTime", &C::SetTime)
                     .Method("Draw", &DrawObject)
                     .Method("GetType", &C::GetType)
                     .Method("SetPath", &C::SetPath)
                     .Method("GetPath", &C::GetPath)
                     .Method("GetState", &C::GetState)
                     .Method("Load", &C::Load))
      .AddNamespace(vexbind::Namespace("CClipObject").AddClass(vexbind::Class<C::LoadPathHelper>("LoadPathHelper")));
}

// Declares CImageObject and CClipViewObject with CClipObject as their base, so the CClipObject
// methods apply to them as well. Each class's GetClassType is a free function in a namespace named
// after the class, not a method. CClip repeats the flip constants under its own name, and its
// GetPos returns a copy.
void DeclareClipViews(vexbind::Namespace& _anim) {
  // Two factory constructors let a script build an image object either empty or from an image id;
  // both routes go through the helpers above.
  _anim.AddClass(vexbind::Class<CImageObject>("CImageObject")
                     .Base<CClipObject>()
                     .FactoryConstructor(&MakeEmptyImage)
                     .FactoryConstructor(&MakeImage)
                     .Method("SetImage", &SetImage)
                     .Method("GetImageId", &CImageObject::GetImageId))
      .AddNamespace(vexbind::Namespace("CImageObject")
                        .AddFunction(vexbind::Function("GetClassType", &CImageObject::GetClassType)))
      .AddClass(vexbind::Class<CClipViewObject>("CClipViewObject")
                    .Base<CClipObject>()
                    .Constructor<>()
                    .Constructor<const CClipViewObject::Id&>()
                    .Method("SetClip", &CClipViewObject::SetClip)
                    .Method("GetClipId", &CClipViewObject::GetClipId))
      .AddNamespace(vexbind::Namespace("CClipViewObject")
                        .AddFunction(vexbind::Function("GetClassType", &CClipViewObject::GetClassType)))
      .AddClass(vexbind::Class<CClip>("CClip")
                    .Constructor<>()
                    .ExplicitConstructor<const CClip&>()
                    .Constant("FlipHorizontal", int(CClipObject::FlipHorizontal))
                    .Constant("FlipVertical", int(CClipObject::FlipVertical))
                    .Method("Update", &CClip::Update)
                    .Method("Draw", &DrawClip)
                    .Method("GetViewSize", &CClip::GetViewSize)
                    .Method("SetPos", &CClip::SetPos)
                    .Method("GetPos", &GetClipPos)
                    .Method("SetSize", &CClip::SetSize)
                    .Method("GetSize", &CClip::GetSize)
                    .Method("SetAngle", &CClip::SetAngle)
                    .Method("GetAngle", &CClip::GetAngle)
                    .Method("SetColor", &CClip::SetColor)
                    .Method("GetColor", &CClip::GetColor)
                    .Method("DisableSounds", &CClip::DisableSounds)
                    .Method("Play", &CClip::Play)
                    .Method("Stop", &CClip::Stop)
                    .Method("Pause", &CClip::Pause)
                    .Method("Clear", &CClip::Clear)
                    .Method("SetTime", &CClip::SetTime)
                    .Method("MoveTime", &CClip::MoveTime)
                    .Method("FindObject", &FindObject)
                    .Method("Load", &CClip::Load)
                    .Method("Load", &LoadAndReset))
      .AddNamespace(vexbind::Namespace("CClip").AddFunction(vexbind::Function("ReloadClips", &CClip::ReloadClips)));
}

}  // namespace vq::misc
