/*
 * Turns a clip declaration from CClipsLoader into live objects and places, draws and drives them
 * as one clip. Load clears the clip, looks up the declaration and refuses a clip already being
 * built further out, or one nested too deep, by checking a chain of ids shared by all clips. Build
 * then makes the path objects first and the other objects afterwards, and hooks each object to its
 * path through a helper that searches this clip's path list. Copying clones every object and
 * re-points it at the copy's own path with the same id. Draw maps the declared view rectangle onto
 * the clip's position, size, angle and flips. Playback calls are passed on to each object.
 */
#include "vq/misc/animation/Clip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/Renderer.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/animation/ClipViewObject.h"
#include "vq/misc/animation/ImageObject.h"
#include "vq/misc/animation/ParticleObject.h"
#include "vq/misc/animation/TextObject.h"

namespace vq::misc::anim {

namespace {

// Shared by every clip. Build reads it, so a change only affects clips loaded afterwards.
bool g_LoadInvisibleObjects = true;

// The ids of the clips being built inside one another, outermost first (main thread only).
std::vector<CClipsLoader::Id>& LoadingChain() {
  // Allocated once and never deleted, so no destructor runs for it at exit.
  static auto* chain = new std::vector<CClipsLoader::Id>();
  return *chain;
}

// Every clip points here until a Load succeeds, so m_Declaration is never null and GetId returns
// an empty id whose hash is already computed.
const ClipBase* EmptyDeclaration() {
  static const ClipBase* empty = [] {
    auto* clip = new ClipBase();
    clip->id.UpdateHash();
    return clip;
  }();
  return empty;
}

// A linear search that returns the first path with that id, or null when none has it.
CPathObject* FindPathIn(std::list<CPathObject>& _paths, const CClipObject::Id& _id) {
  for (CPathObject& path : _paths)
    if (path.GetId() == _id) return &path;
  return nullptr;
}

// Finds the clip's path objects by id for the objects that follow one.
class LoadPathHelper : public CClipObject::LoadPathHelper {
 public:
  explicit LoadPathHelper(std::list<CPathObject>* _paths) : m_Paths(_paths) {}
  // An empty id means the object follows no path, so the list is not searched.
  CPathObject* FindPath(const CClipObject::Id& _id) const override {
    return _id.empty() ? nullptr : FindPathIn(*m_Paths, _id);
  }

 private:
  std::list<CPathObject>* m_Paths;
};

// The caller owns the new object. PathType, like any unknown type, gives null here, which is why
// Build's second pass skips paths.
CClipObject* CreateObject(u32 _type) {
  switch (_type) {
    case CClipsLoader::ImageType: return new CImageObject("");
    case CClipsLoader::ParticleType: return new CParticleObject("");
    case CClipsLoader::ClipType: return new CClipViewObject();
    case CClipsLoader::TextType: return new CTextObject();
    default: return nullptr;
  }
}

}  // namespace

void CClip::SetLoadInvisibleObjects(bool _load) { g_LoadInvisibleObjects = _load; }
bool CClip::IsLoadInvisibleObjects() { return g_LoadInvisibleObjects; }

CClip::CClip() : m_Declaration(EmptyDeclaration()) {}

CClip::CClip(const CClip& _other)
    : m_Paths(_other.m_Paths),
      m_View(_other.m_View),
      m_Declaration(_other.m_Declaration),
      m_Position(_other.m_Position),
      m_Size(_other.m_Size),
      m_Angle(_other.m_Angle),
      m_Color(_other.m_Color),
      m_FlipFlags(_other.m_FlipFlags),
      m_Additive(_other.m_Additive),
      m_SoundsDisabled(_other.m_SoundsDisabled) {
  m_Objects.reserve(_other.m_Objects.size());
  for (const auto& object : _other.m_Objects) {
    // The clone still points at the path of _other. The lines below re-point it at the path with
    // the same id in this copy's own list, which is already filled because m_Paths is initialised
    // above.
    std::unique_ptr<CClipObject> clone(object->Clone());
    if (const CPathObject* followed = clone->GetPath()) {
      CPathObject* own = FindPathObject(followed->GetId());
      VQ_ASSERT_TEXT(own, "path");
      clone->SetPath(own);
    }
    m_Objects.push_back(std::move(clone));
  }
}

CClip& CClip::operator=(const CClip& _other) {
  if (this != &_other) {
    // Copy and swap: if the copy throws, *this stays as it was, and the old contents are destroyed
    // together with the copy.
    CClip copy(_other);
    Swap(copy);
  }
  return *this;
}

CClip::~CClip() { Clear(); }

void CClip::Swap(CClip& _other) noexcept {
  // List nodes keep their addresses: the objects' path pointers move along with them.
  m_Objects.swap(_other.m_Objects);
  m_Paths.swap(_other.m_Paths);
  std::swap(m_View, _other.m_View);
  std::swap(m_Declaration, _other.m_Declaration);
  std::swap(m_Position, _other.m_Position);
  std::swap(m_Size, _other.m_Size);
  std::swap(m_Angle, _other.m_Angle);
  std::swap(m_Color, _other.m_Color);
  std::swap(m_FlipFlags, _other.m_FlipFlags);
  std::swap(m_Additive, _other.m_Additive);
  std::swap(m_SoundsDisabled, _other.m_SoundsDisabled);
}

void CClip::Clear() {
  // Objects hold pointers into m_Paths, so they are freed before the paths. Plain member
  // destruction would free m_Paths first, since it is declared after m_Objects.
  m_Objects.clear();
  m_Paths.clear();
}

bool CClip::Load(const Id& _id, bool _reset) {
  Clear();
  // Clear ran first, so every failure below leaves the clip empty. An empty id fails without a
  // warning.
  const ClipBase* clip = CClipsLoader::Instance()->GetClip(_id);
  if (!clip) {
    if (!_id.empty()) VQ_LOG("anim", diag::LogWarning, "Clip '%s' is not declared", _id.c_str());
    return false;
  }
  VQ_ASSERT_TEXT(reinterpret_cast<std::uintptr_t>(clip) % 4 == 0, "((size_t)clip) % 4 == 0");
  // Bad data can make a clip show itself, directly or through others: the inner view is left
  // empty there instead of recursing until the stack runs out.
  std::vector<Id>& chain = LoadingChain();
  // For example, with the chain [A, B], loading A again is refused. With MaxNestingDepth (32) ids
  // already in the chain, the 33rd is refused.
  if (std::find(chain.begin(), chain.end(), _id) != chain.end() || chain.size() >= std::size_t(MaxNestingDepth)) {
    VQ_LOG("anim", diag::LogError, "Clip '%s' is not shown inside itself or deeper than %i clips", _id.c_str(),
           MaxNestingDepth);
    return false;
  }
  // A Build that loads an inner clip comes back into Load with this id on the chain. The pop
  // afterwards lets sibling clips load the same id.
  chain.push_back(_id);
  Build(clip);
  chain.pop_back();
  if (_reset) {
    m_Position = Vector<float>();
    // The displayed size starts at the view's own size, so the scale in Draw is 1.
    m_Size = GetViewSize();
    m_Angle = 0.f;
    m_Color = graphics::Color();
    m_FlipFlags = 0;
    m_Additive = false;
    m_SoundsDisabled = false;
  }
  // Runs with or without _reset. A reload always starts playing.
  Play();
  return true;
}

void CClip::Build(const ClipBase* _clip) {
  m_Declaration = _clip;
  m_View = _clip->view;
  const LoadPathHelper paths(&m_Paths);
  // Paths first, so an object may follow a path declared after it.
  for (const ClipObjectBase* object = _clip->FirstObject(); object->size != 0; object = object->Next()) {
    if (object->type != CClipsLoader::PathType) continue;
    // The path is loaded after it is placed in the list, so its address is fixed before any object
    // stores a pointer to it.
    m_Paths.emplace_back();
    m_Paths.back().Load(object, paths);
  }
  for (const ClipObjectBase* object = _clip->FirstObject(); object->size != 0; object = object->Next()) {
    if (!object->visible && !g_LoadInvisibleObjects) continue;
    std::unique_ptr<CClipObject> built(CreateObject(object->type));
    // Path declarations, and any type CreateObject does not know, are skipped here.
    if (!built) continue;
    built->Load(object, paths);
    m_Objects.push_back(std::move(built));
  }
}

void CClip::Update() {
  // Every object of the clip sees the same frame.
  const CClipObject::FrameTime frame = CClipObject::CurrentFrameTime();
  for (const auto& object : m_Objects) object->UpdateAndAnimate(frame);
}

void CClip::Draw(graphics::CRenderer* _renderer) {
  if (!_renderer) return;
  // A view of no width or height shows nothing (and would scale by a division by zero).
  if (std::fabs(m_View.Width) < kGeometryEpsilon || std::fabs(m_View.Height) < kGeometryEpsilon) return;
  graphics::CRenderStateGuard guard(*_renderer);
  // A flip is a negative scale on that axis.
  const float fx = (m_FlipFlags & CClipObject::FlipHorizontal) ? -1.f : 1.f;
  const float fy = (m_FlipFlags & CClipObject::FlipVertical) ? -1.f : 1.f;
  // Centres the view on the origin, scales it to the displayed size, rotates it and moves it to
  // m_Position. For a 200×100 view shown at 400×100, the x scale is 400 / 200 = 2 and the y scale
  // is 1.
  const FloatMatrix matrix =
      MatrixTranslation(-m_View.X - m_View.Width / 2, -m_View.Y - m_View.Height / 2) *
      MatrixScale(m_Size.x / m_View.Width * fx, m_Size.y / m_View.Height * fy) * MatrixRotation(m_Angle) *
      MatrixTranslation(m_Position.x, m_Position.y);
  _renderer->ApplyMatrix(matrix);
  _renderer->SetClipPoly(Poly4FromRect(m_View));
  // Multiplied by the colour already set, so a clip drawn inside another is tinted by both.
  _renderer->SetColor(_renderer->GetColor() * m_Color);
  if (m_Additive) _renderer->SetBlendMode(graphics::BlendAdditive);
  for (const auto& object : m_Objects) object->Draw(_renderer);
}

void CClip::Play() {
  for (const auto& object : m_Objects) object->Play();
}

void CClip::Pause() {
  for (const auto& object : m_Objects) object->Pause();
}

void CClip::Stop() {
  for (const auto& object : m_Objects) object->Stop();
}

void CClip::SetTime(int _ms) {
  // Each object redraws its state at once (_update true).
  for (const auto& object : m_Objects) object->SetTime(_ms, true);
}

void CClip::MoveTime(int _ms) {
  for (const auto& object : m_Objects) object->MoveTime(_ms, true);
}

void CClip::DisableSounds(bool _disable) {
  m_SoundsDisabled = _disable;
  for (const auto& object : m_Objects) object->DisableSounds(_disable);
}

void CClip::StopAllSounds() {
  for (const auto& object : m_Objects) object->StopAllSounds();
}

void CClip::Reload() {
  for (const auto& object : m_Objects) object->Reload();
  for (CPathObject& path : m_Paths) path.Reload();
}

// A null id gives null. Otherwise this returns the first object whose id matches.
CClipObject* CClip::FindObject(const char* _id) const {
  if (!_id) return nullptr;
  for (const auto& object : m_Objects)
    if (object->GetId() == _id) return object.get();
  return nullptr;
}

CPathObject* CClip::FindPathObject(const Id& _id) { return FindPathIn(m_Paths, _id); }

}  // namespace vq::misc::anim
