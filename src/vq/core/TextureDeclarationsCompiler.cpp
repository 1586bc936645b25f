/*
 * Compiles an XML texture declaration document into one calloc'd binary block: a header, surface
 * records, group records, a table of texture records, then each texture's descriptor followed by
 * its UV rects. The parser callbacks fill a shared Context. Every surface must come before the
 * first group, because group offsets are computed from the surface count. An image takes the
 * innermost open group, and its descriptor is finished at its end tag into a byte block keyed by
 * id. Compile then lays those blocks out in id order, dropping textures that would pass
 * MaximumBlockSize, and hands the block to the caller.
 */
#include "vq/core/TextureDeclarationsCompiler.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/diag/Assert.h"
#include "vq/diag/Log.h"
#include "vq/graphics/PVRImageContainer.h"
#include "vq/graphics/SurfaceFormat.h"
#include "vq/misc/XmlReader.h"
#include "vq/misc/imagelib/ImageLib.h"

namespace vq::core {

namespace {

using Loader = CTextureDeclarationsLoader;
using Desc = Loader::TextureDesc;
using graphics::UVRect;

// A part's pixel rectangle on its surface, from rect_x, rect_y, rect_w and rect_h, each cut to 16
// bits after ParseInt.
struct PartSlot {
  s16 x, y, w, h;
};

// Everything read for one image between its start and end tags. surfaceIndex means something only
// when hasSurface is set.
struct TextureInProgress {
  Loader::TextureDesc desc{};
  std::vector<PartSlot> parts;
  std::vector<s32> delays;  // as declared: fitted to 16 bits when the image ends
  std::vector<s8> map;
  bool hasSurface = false;
  u32 surfaceIndex = 0;
};

// Parser state shared by all callbacks through the user pointer.
struct Context {
  CTextureDeclarationsCompiler::SurfaceInfoReader* reader = nullptr;
  std::vector<Loader::SurfaceRecord> surfaces;
  // Path -> first surface record with it, rebuilt whenever the records changed.
  std::unordered_map<std::string, u32> surfaceByPath;
  // Set by every added surface, path change or sort, so the next image path rebuilds surfaceByPath
  // before looking up.
  bool surfaceIndexStale = true;
  std::vector<Loader::GroupRecord> groups;
  // Open groups, innermost last; a new image attaches to the last one.
  std::vector<u32> groupStack;  // indexes into groups
  // The three flags let attributes apply only while the matching element is open.
  bool inSurface = false;
  bool inGroup = false;
  bool inPart = false;
  std::unique_ptr<TextureInProgress> texture;
  // Finished data blocks by id, in the string order of ids.
  std::map<std::string, std::vector<u8>> finished;
  u64 finishedBytes = 0;
};

std::string Slice(const char* _data, std::size_t _size) { return std::string(_data, _size); }

// Exact, case-sensitive match of the element name against the whole keyword.
bool NameIs(const misc::XmlElementInfo& _element, const char* _name) {
  return _element.nameLength == std::strlen(_name) && std::memcmp(_element.name, _name, _element.nameLength) == 0;
}

// Leading spaces, an optional sign, then digits up to the first other character; no digits
// read as 0. Values beyond 32 bits are held at the nearest limit.
s32 ParseInt(const char* _text) {
  while (*_text == ' ' || *_text == '\t' || *_text == '\n' || *_text == '\r') ++_text;
  // The value is held at 0x80000000 while digits accumulate, so the s64 never overflows and
  // -2147483648 stays reachable. A positive result is then cut to 0x7FFFFFFF. For example "  -12x"
  // gives -12 and "99999999999" gives 2147483647.
  bool negative = false;
  if (*_text == '+' || *_text == '-') negative = *_text++ == '-';
  s64 value = 0;
  while (*_text >= '0' && *_text <= '9') {
    value = value * 10 + (*_text++ - '0');
    if (value > 0x80000000LL) value = 0x80000000LL;
  }
  if (negative) value = -value;
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return s32(value);
}

// Commas and spaces both separate, and a run of them counts as one, so "1, 2,,3" gives {1, 2, 3}.
// Each token goes through ParseInt, so a non-numeric token becomes 0.
std::vector<s32> ParseList(const std::string& _text) {
  std::vector<s32> values;
  std::size_t i = 0;
  while (i < _text.size()) {
    while (i < _text.size() && (_text[i] == ',' || _text[i] == ' ')) ++i;
    if (i >= _text.size()) break;
    const std::size_t end = _text.find_first_of(", ", i);
    values.push_back(ParseInt(_text.substr(i, end == std::string::npos ? std::string::npos : end - i).c_str()));
    i = end == std::string::npos ? _text.size() : end;
  }
  return values;
}

// The value over its own length against each keyword in turn: a prefix selects the first
// keyword it begins, an empty value selects "once".
u32 ParseAnimType(const std::string& _value, u32 _current) {
  // The result is position + 1, from 1 for once to 5 for backward pingpong. "ping" gives 3, and
  // "backward" gives 4 because "backward loop" is tried first. A value that matches none leaves
  // _current.
  static const char* const keywords[] = {"once", "loop", "pingpong", "backward loop", "backward pingpong"};
  for (u32 i = 0; i < 5; ++i)
    if (_value.size() <= std::strlen(keywords[i]) && ::strncasecmp(_value.c_str(), keywords[i], _value.size()) == 0)
      return i + 1;
  return _current;
}

// Surface records sit one after another from FirstSurfaceOffset; index 2 lies at
// FirstSurfaceOffset + 2 * sizeof(SurfaceRecord).
u32 SurfaceOffset(u32 _index) { return Loader::FirstSurfaceOffset + _index * sizeof(Loader::SurfaceRecord); }

// Group records start right after the last surface record, so any surface added after a group
// would move every group offset already stored; OnElement refuses that case.
u32 GroupOffset(const Context& _ctx, u32 _index) {
  return SurfaceOffset(u32(_ctx.surfaces.size())) + _index * sizeof(Loader::GroupRecord);
}

// Delays and the animation time are 16-bit fields of the block: a value beyond them is held
// at the nearest limit and reported, rather than wrapping into a negative time.
s16 FitTime(s32 _ms, const char* _what, const Desc& _desc) {
  // For example, a 70000 ms total is stored as 32767 and logged.
  const s32 fitted = std::clamp<s32>(_ms, std::numeric_limits<s16>::min(), std::numeric_limits<s16>::max());
  if (fitted != _ms)
    VQ_LOG("texman", diag::LogError, "Texture declarations: %s of \"%s\" is %i ms, %i ms used", _what,
           _desc.id.c_str(), _ms, fitted);
  return s16(fitted);
}

// Pixel position over surface size as a UV coordinate. A zero size, as for an image whose surface
// was not found or not read, gives 0 instead of dividing.
float Ratio(s32 _a, u32 _b) { return _b ? float(_a) / float(_b) : 0.0f; }

template <class S>
void AssignWithHash(S& _string, const std::string& _text) {
  // UpdateHash follows each assignment, so the stored hash matches the new text.
  _string = _text.c_str();
  _string.UpdateHash();
}

void OnElement(void* _user, misc::XmlElementInfo* _stack, int _depth) {
  Context& ctx = *static_cast<Context*>(_user);
  const misc::XmlElementInfo& e = _stack[_depth];
  if (NameIs(e, "surface")) {
    // Only a direct child of a <surfaces> element at depth 2 counts, with the document root at
    // depth 0.
    if (_depth != 2 || !NameIs(_stack[1], "surfaces")) return;
    VQ_ASSERT_TEXT(ctx.groups.empty(), "context->bulk->groups_amount == 0");
    if (!ctx.groups.empty()) {
      // Group offsets are already fixed by the surfaces before them.
      VQ_LOG("texman", diag::LogError, "Texture declarations: a surface after the first group is ignored");
      return;
    }
    Loader::SurfaceRecord record{};
    // ARGB8888 until a .pvr path reports another format.
    record.internal_format = graphics::InternalFormatARGB8888;
    ctx.surfaces.push_back(record);
    ctx.surfaceIndexStale = true;
    ctx.inSurface = true;
  } else if (NameIs(e, "group")) {
    Loader::GroupRecord record{};
    // A nested group points at its parent's byte offset in the block; a top-level group uses 0.
    record.parent_offset = ctx.groupStack.empty() ? 0 : GroupOffset(ctx, ctx.groupStack.back());
    ctx.groups.push_back(record);
    ctx.groupStack.push_back(u32(ctx.groups.size() - 1));
    ctx.inGroup = true;
  } else if (NameIs(e, "image")) {
    VQ_ASSERT_TEXT(!ctx.groupStack.empty(), "!context->group_offsets.empty()");
    if (ctx.groupStack.empty()) {
      VQ_LOG("texman", diag::LogError, "Texture declarations: an image outside any group is ignored");
      return;
    }
    // The image inherits the innermost group's offset and flags. The end markers in slot 0 leave
    // the frame tables empty until FinishImage fills them.
    ctx.texture.reset(new TextureInProgress());
    Desc& d = ctx.texture->desc;
    const u32 group = ctx.groupStack.back();
    d.group_offset = GroupOffset(ctx, group);
    d.flags = ctx.groups[group].flags;
    d.frame_delays[0] = s16(Desc::DelayEnd);
    d.frame_map[0] = s8(Desc::MapEnd);
  } else if (NameIs(e, "part")) {
    VQ_ASSERT_TEXT(ctx.texture != nullptr, "context->current_texdesc != 0");
    // A part counts only directly inside an open image; the parts limit is checked before the slot
    // is added.
    if (!ctx.texture || _depth < 1 || !NameIs(_stack[_depth - 1], "image")) return;
    if (ctx.texture->parts.size() >= CTextureDeclarationsCompiler::MaximumParts) {
      VQ_LOG("texman", diag::LogError, "Texture declarations: more than %u parts in \"%s\", the rest are ignored",
             CTextureDeclarationsCompiler::MaximumParts, ctx.texture->desc.id.c_str());
      return;
    }
    ctx.texture->parts.push_back(PartSlot{0, 0, 0, 0});
    ctx.inPart = true;
  }
}

void OnAttribute(void* _user, misc::XmlElementInfo* _stack, int _depth, misc::XmlSlice _name, misc::XmlSlice _value,
                 bool) {
  Context& ctx = *static_cast<Context*>(_user);
  const misc::XmlElementInfo& e = _stack[_depth];
  const std::string name = Slice(_name.data, _name.size);
  const std::size_t limit = CTextureDeclarationsCompiler::MaximumAttributeLength;
  if (_value.size > limit)
    VQ_LOG("texman", diag::LogError, "Texture declarations: value of %s of <%s> has %u characters, cut to %u",
           name.c_str(), Slice(e.name, e.nameLength).c_str(), u64(_value.size), u64(limit));
  // A value over MaximumAttributeLength is cut before any branch uses it.
  const std::string value = Slice(_value.data, _value.size < limit ? _value.size : limit);
  // An attribute of an element that OnElement refused, such as a late surface or an image outside
  // any group, finds its flag unset or no texture open, so it is ignored.
  if (NameIs(e, "surface") && ctx.inSurface) {
    Loader::SurfaceRecord& s = ctx.surfaces.back();
    if (name == "path") {
      AssignWithHash(s.path, value);
      ctx.surfaceIndexStale = true;
      s.internal_format = graphics::InternalFormatARGB8888;
      // Each path resets the flags, and "!nearest" anywhere in the path selects nearest filtering.
      s.flags = value.find("!nearest") != std::string::npos ? Loader::SurfaceFlagNearest : 0;
      if (value.find(".pvr") != std::string::npos) {
        u32 w = 0, h = 0;
        u8 format = 0;
        // For a .pvr path only the reported format is kept; the width and height it reports are
        // discarded, and the surface's size comes from its width and height attributes or from
        // FinishImage.
        if ((*ctx.reader)(s.path.c_str(), w, h, format)) s.internal_format = format;
      }
    } else if (name == "width") {
      s.width = u16(ParseInt(value.c_str()));
    } else if (name == "height") {
      s.height = u16(ParseInt(value.c_str()));
    }
  } else if (NameIs(e, "group") && ctx.inGroup) {
    Loader::GroupRecord& g = ctx.groups[ctx.groupStack.back()];
    if (name == "id") AssignWithHash(g.id, value);
    // Any other flags text clears the flag.
    if (name == "flags") g.flags = value.find("load_on_demand") != std::string::npos ? Loader::GroupFlagLoadOnDemand : 0;
  } else if (NameIs(e, "image") && ctx.texture) {
    TextureInProgress& t = *ctx.texture;
    if (name == "id") {
      AssignWithHash(t.desc.id, value);
    } else if (name == "path") {
      if (ctx.surfaceIndexStale) {
        ctx.surfaceByPath.clear();
        // emplace keeps the first index when two surfaces share a path.
        for (u32 i = 0; i < ctx.surfaces.size(); ++i) ctx.surfaceByPath.emplace(ctx.surfaces[i].path.c_str(), i);
        ctx.surfaceIndexStale = false;
      }
      const vq::String<char, 120> path(value.c_str());
      const auto found = ctx.surfaceByPath.find(path.c_str());
      // An image whose path names no surface keeps hasSurface false, so FinishImage works with a
      // surface size of 0 and every UV comes out 0.
      t.hasSurface = found != ctx.surfaceByPath.end();
      if (t.hasSurface) {
        t.surfaceIndex = found->second;
        t.desc.surface_offset = SurfaceOffset(found->second);
      }
      VQ_ASSERT_TEXT(t.hasSurface, "TextureManagerLoader: image is using surface that is not listed in surfaces");
    } else if (name == "anim_type") {
      t.desc.anim_type = ParseAnimType(value, t.desc.anim_type);
    } else if (name == "cols") {
      t.desc.cols = u8(ParseInt(value.c_str()));
    } else if (name == "rows") {
      t.desc.rows = u8(ParseInt(value.c_str()));
    } else if (name == "frame_map" || name == "frame_delay") {
      std::vector<s32> list = ParseList(value);
      if (list.size() > Desc::MaximumFrames) {
        VQ_LOG("texman", diag::LogError, "Texture declarations: more than 32 entries in %s of \"%s\", the rest are ignored",
               name.c_str(), t.desc.id.c_str());
        list.resize(Desc::MaximumFrames);
      }
      if (name == "frame_map") {
        // Map entries are narrowed to s8.
        t.map.assign(list.begin(), list.end());
      } else {
        t.delays = std::move(list);
      }
    }
  } else if (NameIs(e, "part") && ctx.inPart && ctx.texture) {
    PartSlot& p = ctx.texture->parts.back();
    // All four rect attributes share one parse, cut to 16 bits; any other attribute name is
    // ignored.
    const s16 v = s16(ParseInt(value.c_str()));
    if (name == "rect_x") p.x = v;
    if (name == "rect_y") p.y = v;
    if (name == "rect_w") p.w = v;
    if (name == "rect_h") p.h = v;
  }
}

// With n = 4, pingpong (3) gives 0 1 2 3 2 1 and backward pingpong (5) gives 3 2 1 0 1 2. Fewer
// than 3 frames always play forward, even for backward loop, so n = 2 gives 0 1.
std::vector<s8> MakePlayOrder(u32 _animType, u32 _frames) {
  std::vector<s8> order;
  const s32 n = s32(_frames);
  if (_animType == 4 && n >= 3) {
    for (s32 i = n - 1; i >= 0; --i) order.push_back(s8(i));
  } else if (_animType == 3 && n >= 3) {
    for (s32 i = 0; i < n; ++i) order.push_back(s8(i));
    for (s32 i = n - 2; i >= 1; --i) order.push_back(s8(i));
  } else if (_animType == 5 && n >= 3) {
    for (s32 i = n - 1; i >= 0; --i) order.push_back(s8(i));
    for (s32 i = 1; i <= n - 2; ++i) order.push_back(s8(i));
  } else {
    for (s32 i = 0; i < n; ++i) order.push_back(s8(i));
  }
  return order;
}

void FinishImage(Context& _ctx) {
  TextureInProgress& t = *_ctx.texture;
  Desc& d = t.desc;
  // Parts count as explicit only if the first part has a nonzero width and height; otherwise the
  // declared parts are ignored and the grid is used.
  const bool explicitParts = !t.parts.empty() && t.parts[0].w != 0 && t.parts[0].h != 0;
  u32 surfaceW = 0, surfaceH = 0;
  std::vector<UVRect> rects;
  u32 frameW = 0, frameH = 0;
  const u32 cols = d.cols ? d.cols : 1;  // a grid of 0 would divide by zero
  const u32 rows = d.rows ? d.rows : 1;
  if (t.hasSurface) {
    Loader::SurfaceRecord& s = _ctx.surfaces[t.surfaceIndex];
    if (!explicitParts) {
      u32 w = 0, h = 0;
      u8 format = graphics::InternalFormatARGB8888;
      // Without explicit parts, the surface's width, height, format and flags are read again from
      // the reader, overwriting those from its attributes. A failed read leaves the size at 0.
      if (!(*_ctx.reader)(s.path.c_str(), w, h, format)) {
        w = h = 0;
        VQ_LOG("texman", diag::LogError, "Cannot load surface dimensions: \"%s\"", s.path.c_str());
      }
      s.width = u16(w);
      s.height = u16(h);
      s.internal_format = format;
      s.flags = std::strstr(s.path.c_str(), "!nearest") ? Loader::SurfaceFlagNearest : 0;
    } else {
      VQ_ASSERT_TEXT(s.height && s.width, "surface_height && surface_width");
    }
    surfaceW = s.width;
    surfaceH = s.height;
  }
  if (explicitParts) {
    for (const PartSlot& p : t.parts)
      rects.push_back(UVRect{Ratio(p.x, surfaceW), Ratio(p.y, surfaceH), Ratio(p.x + p.w, surfaceW),
                             Ratio(p.y + p.h, surfaceH)});
    frameW = u16(t.parts[0].w);
    frameH = u16(t.parts[0].h);
  } else {
    // For example, a 256x128 surface with 4 cols and 2 rows gives 64x64 frames.
    frameW = surfaceW / cols;
    frameH = surfaceH / rows;
  }
  // Animation needs at least two grid cells and a nonzero anim_type. Otherwise one full-surface
  // rect is used (unless parts are explicit), with a single delay of 0 and the map {0}.
  const bool animated = u32(d.cols) * d.rows >= 2 && d.anim_type != 0;
  std::vector<s16> delays;
  std::vector<s8> map;
  if (!animated) {
    if (!explicitParts) rects.assign(1, UVRect{0, 0, 1, 1});
    delays.assign(1, 0);
    map.assign(1, 0);
  } else {
    u32 n = u32(d.cols) * d.rows;
    VQ_ASSERT_TEXT(!explicitParts || n == rects.size(), "!valid_parts || frames_count == curr.parts_amount");
    if (n > Desc::MaximumFrames) {
      VQ_LOG("texman", diag::LogError, "Texture declarations: \"%s\" has more than 32 frames, the rest are ignored",
             d.id.c_str());
      n = Desc::MaximumFrames;
    }
    if (!explicitParts)
      for (u32 i = 0; i < n; ++i) {
        // Frames run row by row. With 4 cols on 256x128, frame 5 is col 1, row 1, so its UVs are
        // (0.25, 0.5) to (0.5, 1.0).
        const s32 c = s32(i % cols), r = s32(i / cols);
        rects.push_back(UVRect{Ratio(c * s32(frameW), surfaceW), Ratio(r * s32(frameH), surfaceH),
                               Ratio(c * s32(frameW) + s32(frameW), surfaceW),
                               Ratio(r * s32(frameH) + s32(frameH), surfaceH)});
      }
    std::vector<s16> declared;
    for (s32 delay : t.delays) declared.push_back(FitTime(delay, "a frame delay", d));
    // Missing delays repeat the last declared one, and none declared gives 0: {100, 50} over 4
    // frames becomes 100 50 50 50.
    for (u32 i = 0; i < n; ++i)
      delays.push_back(i < declared.size() ? declared[i] : (declared.empty() ? s16(0) : declared.back()));
    // A declared frame_map is used as given; otherwise the play order is built from anim_type.
    map = t.map.empty() ? MakePlayOrder(d.anim_type, n) : t.map;
    if (map.size() > Desc::MaximumFrames) map.resize(Desc::MaximumFrames);
  }
  d.width = u16(frameW);
  d.height = u16(frameH);
  // Unused slots are zeroed, and the end marker goes right after the last entry unless the table
  // is full.
  for (u32 i = 0; i < Desc::MaximumFrames; ++i) {
    d.frame_delays[i] = i < delays.size() ? delays[i] : 0;
    d.frame_map[i] = i < map.size() ? map[i] : 0;
  }
  if (delays.size() < Desc::MaximumFrames) d.frame_delays[delays.size()] = s16(Desc::DelayEnd);
  if (map.size() < Desc::MaximumFrames) d.frame_map[map.size()] = s8(Desc::MapEnd);
  d.frame_delays_count = u8(delays.size());
  d.frame_map_count = u8(map.size());
  s32 animTime = 0;
  // The time sums the delays in play order: a 4-frame pingpong at 100 ms each plays 0 1 2 3 2 1,
  // which gives 600. An entry that has no delay adds nothing.
  for (s8 frame : map) {
    const bool known = frame >= 0 && u32(frame) < delays.size();
    VQ_ASSERT_TEXT(known, "ptr->frame_map[i] < ptr->frame_delays_count");
    if (known) animTime += delays[u32(frame)];
  }
  d.anim_time = FitTime(animTime, "the animation time", d);
  d.parts_amount = u16(rects.size());
  // The block holds the descriptor first and the rects right after it.
  std::vector<u8> block(Desc::BlockSize(d.parts_amount));
  std::memcpy(block.data(), &d, sizeof(d));
  if (!rects.empty()) std::memcpy(block.data() + sizeof(d), rects.data(), rects.size() * sizeof(UVRect));
  const std::string id = d.id.c_str();
  // A later image with the same id replaces the earlier one, and the byte count swaps its old size
  // for the new one.
  auto old = _ctx.finished.find(id);
  if (old != _ctx.finished.end()) _ctx.finishedBytes -= old->second.size() + sizeof(Loader::TextureRecord);
  _ctx.finishedBytes += block.size() + sizeof(Loader::TextureRecord);
  _ctx.finished[id] = std::move(block);
}

void OnElementEnd(void* _user, misc::XmlElementInfo* _stack, int _depth) {
  Context& ctx = *static_cast<Context*>(_user);
  const misc::XmlElementInfo& e = _stack[_depth];
  if (NameIs(e, "surface")) {
    ctx.inSurface = false;
  } else if (NameIs(e, "surfaces")) {
    // Surfaces are ordered by path once the list ends. The sort is stable, so equal paths keep
    // document order, and the path map is marked stale because stored indexes changed.
    std::stable_sort(ctx.surfaces.begin(), ctx.surfaces.end(),
                     [](const Loader::SurfaceRecord& _a, const Loader::SurfaceRecord& _b) { return _a.path < _b.path; });
    ctx.surfaceIndexStale = true;
  } else if (NameIs(e, "group")) {
    ctx.inGroup = false;
    if (!ctx.groupStack.empty()) ctx.groupStack.pop_back();
  } else if (NameIs(e, "image")) {
    if (ctx.texture) FinishImage(ctx);
    ctx.texture.reset();
  } else if (NameIs(e, "part")) {
    ctx.inPart = false;
  }
}

}  // namespace

CTextureDeclarationsCompiler::CTextureDeclarationsCompiler(SurfaceInfoReader _reader)
    : m_Reader(_reader ? std::move(_reader) : SurfaceInfoReader(&ReadSurfaceInfoFromPack)) {}

bool CTextureDeclarationsCompiler::ReadSurfaceInfoFromPack(const char* _path, u32& _width, u32& _height, u8& _format) {
  // ".pvr" anywhere in the path selects the PVR header; any other image reports ARGB8888 and its
  // size from the image library.
  if (std::strstr(_path, ".pvr")) return graphics::CPVRImageContainer::ReadHeader(_path, &_width, &_height, &_format);
  _format = graphics::InternalFormatARGB8888;
  return misc::imagelib::ReadImageSize(_path, _width, _height);
}

bool CTextureDeclarationsCompiler::Compile(const void* _xml, std::size_t _size, u8*& _block, u32& _blockSize,
                                           misc::XmlFault* _fault) {
  // The outputs are cleared first, so any failure leaves a null block of size 0.
  _block = nullptr;
  _blockSize = 0;
  Context ctx;
  ctx.reader = &m_Reader;
  if (!misc::ParseXml(_xml, _size, &ctx, OnElement, OnAttribute, nullptr, OnElementEnd, nullptr, _fault)) return false;

  const u32 texturesStart = SurfaceOffset(u32(ctx.surfaces.size())) + u32(ctx.groups.size() * sizeof(Loader::GroupRecord));
  // The block stays within its limit: textures past it are left out, in id order.
  u64 total = texturesStart;
  u32 count = 0;
  // Each texture costs one record plus its data block. Once one would pass the limit, it and all
  // later ids are dropped, even smaller ones.
  for (const auto& entry : ctx.finished) {
    const u64 next = total + sizeof(Loader::TextureRecord) + entry.second.size();
    if (next > MaximumBlockSize) {
      VQ_LOG("texman", diag::LogError, "Texture declarations exceed %u bytes; \"%s\" and the textures after it are ignored",
             MaximumBlockSize, entry.first.c_str());
      break;
    }
    total = next;
    ++count;
  }
  // calloc zero-fills the whole block, padding included.
  u8* block = static_cast<u8*>(std::calloc(1, std::size_t(total)));
  if (!block) return false;
  Loader::Header header{Loader::Magic, u32(ctx.surfaces.size()), u32(ctx.groups.size()), count};
  std::memcpy(block, &header, sizeof(header));
  if (!ctx.surfaces.empty())
    std::memcpy(block + Loader::FirstSurfaceOffset, ctx.surfaces.data(), ctx.surfaces.size() * sizeof(Loader::SurfaceRecord));
  if (!ctx.groups.empty())
    std::memcpy(block + SurfaceOffset(u32(ctx.surfaces.size())), ctx.groups.data(),
                ctx.groups.size() * sizeof(Loader::GroupRecord));
  u32 recordOffset = texturesStart;
  // All texture records form one table ahead of the data: the k-th texture's data starts at
  // texturesStart + count * sizeof(TextureRecord) plus the sizes of the blocks before it.
  u32 dataOffset = texturesStart + count * u32(sizeof(Loader::TextureRecord));
  u32 written = 0;
  for (auto& entry : ctx.finished) {
    // Stops at the count that passed the size check, so the writes stay inside total.
    if (written == count) break;
    Desc& d = *reinterpret_cast<Desc*>(entry.second.data());
    VQ_ASSERT_TEXT(d.parts_amount > 0, "(*i).second->parts_amount > 0");
    // The group index comes back from the stored offset: SurfaceOffset(surface count) + 2 *
    // sizeof(GroupRecord) gives 2.
    const u32 groupIndex = (d.group_offset - SurfaceOffset(u32(ctx.surfaces.size()))) / sizeof(Loader::GroupRecord);
    // The flags are copied from the group again, so the group's final flags attribute wins over
    // what the image saw at its start tag.
    d.flags = ctx.groups[groupIndex].flags;
    Loader::TextureRecord record{};
    record.id = d.id;
    record.data_offset = dataOffset;
    record.group_offset = d.group_offset;
    std::memcpy(block + recordOffset, &record, sizeof(record));
    std::memcpy(block + dataOffset, entry.second.data(), entry.second.size());
    recordOffset += sizeof(record);
    dataOffset += u32(entry.second.size());
    ++written;
  }
  _block = block;
  _blockSize = u32(total);
  return true;
}

}  // namespace vq::core
