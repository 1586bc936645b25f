/*
 * Compiles XML texture declarations into a binary block, with a fake reader in place of the
 * surface files, and checks the descriptors a loader of the test's own reads back. The tests cover
 * frame maps, delays and animation times, the anim_type keywords, frames turned into UV rects,
 * surface sorting and flags, nested groups, binary search by id, and the limits that are logged
 * and clamped. The bindump tests save a compiled block, load it back, then corrupt, retag or
 * truncate it and expect the loader to refuse it. The offsets they use assume a 16-byte header,
 * 136-byte surface records and 104-byte group and texture records.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/TestSupport.h"
#include "vq/core/TextureDeclarationsCompiler.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/Texture.h"

using vq::s16;
using vq::s8;
using vq::u16;
using vq::u32;
using vq::u8;
using vq::core::CTextureDeclarationsCompiler;
using vq::core::CTextureDeclarationsLoader;
using Desc = CTextureDeclarationsLoader::TextureDesc;

namespace {

// Width, height and internal format that the fake reader reports for one path.
struct FakeFile {
  u32 width, height;
  u8 format;
};

// Surface files as the compiler sees them, without touching the disk.
CTextureDeclarationsCompiler::SurfaceInfoReader FakeFiles(std::map<std::string, FakeFile> _files) {
  // The lambda holds its own copy of the map, so the reader outlives the argument. A path missing
  // from the map makes it return false, which the compiler logs as an unreadable surface and
  // records with width 0.
  return [_files](const char* _path, u32& _w, u32& _h, u8& _format) {
    auto it = _files.find(_path);
    if (it == _files.end()) return false;
    _w = it->second.width;
    _h = it->second.height;
    _format = it->second.format;
    return true;
  };
}

// grid.png is 40x20 so that a 2x2 grid gives 20x10 frames. Format 11 of a.pvr is checked to reach
// the surface record, and the "!nearest" in one name is what sets that surface's nearest flag.
const std::map<std::string, FakeFile> kFiles = {
    {"gfx/b.png", {64, 32, 1}}, {"gfx/a.pvr", {128, 128, 11}}, {"gfx/grid.png", {40, 20, 1}},
    {"gfx/c!nearest.png", {8, 8, 1}}};

std::string Xml(const std::string& _body) { return "<?xml version=\"1.0\"?>\n<resources>" + _body + "</resources>"; }

// The surfaces are declared out of path order so that the compiler's sorting shows. b.png gives no
// size, so its size comes from the reader.
const std::string kSurfaces =
    "<surfaces><surface path='gfx/grid.png' width='40' height='20'/><surface path='gfx/b.png'/>"
    "<surface path='gfx/a.pvr' width='128' height='128'/><surface path='gfx/c!nearest.png'/></surfaces>";

// Compiles into a loader of its own (not the process-wide one).
struct Compiled {
  // Each Compiled owns this loader, so tests never touch the loader that the texture manager
  // reads.
  CTextureDeclarationsLoader loader;
  // The loader adopts the block only when Compile succeeds. Otherwise ok stays false and the
  // loader is left as default-constructed.
  explicit Compiled(const std::string& _xml, std::map<std::string, FakeFile> _files = kFiles) {
    u8* block = nullptr;
    u32 size = 0;
    ok = CTextureDeclarationsCompiler(FakeFiles(std::move(_files))).Compile(_xml.data(), _xml.size(), block, size);
    if (ok) loader.AdoptCompiled(block, size);
  }
  // The id is looked up as a String<char, 88> record. Gives nullptr when no record matches,
  // otherwise the descriptor that the record points to.
  const Desc* Get(const char* _id) const {
    const auto* record = loader.Find(vq::String<char, 88>(_id));
    return record ? loader.GetDesc(*record) : nullptr;
  }
  bool ok = false;
};

// Only the counted entries are copied, so the end markers after them are checked separately at the
// case loop.
std::vector<int> Map(const Desc& _d) { return std::vector<int>(_d.frame_map, _d.frame_map + _d.frame_map_count); }
std::vector<int> Delays(const Desc& _d) {
  return std::vector<int>(_d.frame_delays, _d.frame_delays + _d.frame_delays_count);
}

}  // namespace

// Delays are indexed by frame and the time is summed over the play order. For '50, 60' with map
// 0,1,1,0 that is 50+60+60+50 = 220. A delay list shorter than the frame count repeats its last
// value: '10 20' over 3 frames gives 10,20,20 and 50 ms. Pingpong goes back without repeating
// either end, so 4 frames give 0,1,2,3,2,1 and 2 frames give just 0,1. With no anim_type the
// texture is a single still frame.
TEST(TextureDeclarations, AnimationsGetTheirPlayOrderDelaysAndTime) {
  const struct {
    const char* attributes;
    std::vector<int> map;
    std::vector<int> delays;
    int animTime;
  } cases[] = {
      {"anim_type='loop' cols='2' rows='2'", {0, 1, 2, 3}, {0, 0, 0, 0}, 0},
      {"anim_type='once' cols='4' rows='1' frame_delay='100'", {0, 1, 2, 3}, {100, 100, 100, 100}, 400},
      {"anim_type='pingpong' cols='2' rows='2'", {0, 1, 2, 3, 2, 1}, {0, 0, 0, 0}, 0},
      {"anim_type='backward loop' cols='2' rows='2'", {3, 2, 1, 0}, {0, 0, 0, 0}, 0},
      {"anim_type='backward pingpong' cols='2' rows='2'", {3, 2, 1, 0, 1, 2}, {0, 0, 0, 0}, 0},
      {"anim_type='pingpong' cols='2' rows='1'", {0, 1}, {0, 0}, 0},
      {"anim_type='loop' cols='2' rows='1' frame_delay='50, 60' frame_map='0,1,1,0'", {0, 1, 1, 0}, {50, 60}, 220},
      {"anim_type='loop' cols='3' rows='1' frame_delay='10 20'", {0, 1, 2}, {10, 20, 20}, 50},
      {"cols='2' rows='2'", {0}, {0}, 0},
  };
  for (const auto& c : cases) {
    const Compiled compiled(
        Xml(kSurfaces + "<group id='g'><image id='t' path='gfx/grid.png' " + c.attributes + "/></group>"));
    ASSERT_TRUE(compiled.ok);
    const Desc* d = compiled.Get("t");
    ASSERT_NE(d, nullptr) << c.attributes;
    EXPECT_EQ(Map(*d), c.map) << c.attributes;
    EXPECT_EQ(Delays(*d), c.delays) << c.attributes;
    EXPECT_EQ(d->anim_time, c.animTime) << c.attributes;
    // The arrays hold 32 entries, so a MapEnd or DelayEnd marker follows the last entry only when
    // there is room for it.
    if (d->frame_map_count < 32) {
      EXPECT_EQ(u8(d->frame_map[d->frame_map_count]), Desc::MapEnd);
    }
    if (d->frame_delays_count < 32) {
      EXPECT_EQ(u16(d->frame_delays[d->frame_delays_count]), Desc::DelayEnd);
    }
  }
}

// Types are 0 none, 1 once, 2 loop, 3 pingpong, 4 backward loop and 5 backward pingpong. The value
// is compared case-insensitively with each keyword over the value's own length. So "l" gives loop,
// "backward" gives 4 before "backward p" can reach 5, and the empty value gives 1. "loops" is
// longer than "loop" and matches nothing.
TEST(TextureDeclarations, AnimTypeIsMatchedOverTheValuesLength) {
  const struct {
    const char* value;
    u32 type;
  } cases[] = {{"LOOP", 2}, {"l", 2}, {"", 1}, {"once", 1}, {"Ping", 3}, {"backward", 4},
               {"backward p", 5}, {"loops", 0}, {"bounce", 0}};
  for (const auto& c : cases) {
    const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='t' path='gfx/grid.png' cols='2' rows='1' anim_type='" +
                                std::string(c.value) + "'/></group>"));
    const Desc* d = compiled.Get("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->anim_type, c.type) << c.value;
  }
}

// Parts are pixel rects divided by the surface size. For the cut from 128x128 a.pvr, u1 = 32/128 =
// 0.25 and v2 = (64+32)/128 = 0.75. The last cell of the 2x2 grid spans 0.5 to 1 on both axes. An
// image with no grid and no part covers its whole surface with one frame and one delay entry.
TEST(TextureDeclarations, FramesOfAGridAndExplicitPartsBecomeUVRects) {
  const Compiled compiled(Xml(kSurfaces +
                              "<group id='g'><image id='grid' path='gfx/grid.png' anim_type='loop' cols='2' rows='2'/>"
                              "<image id='cut' path='gfx/a.pvr'><part rect_x='32' rect_y='64' rect_w='16' rect_h='32'/>"
                              "</image><image id='whole' path='gfx/b.png'/></group>"));
  const Desc* grid = compiled.Get("grid");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->width, 20);
  EXPECT_EQ(grid->height, 10);
  ASSERT_EQ(grid->parts_amount, 4);
  const vq::graphics::UVRect last = grid->Parts()[3];
  EXPECT_FLOAT_EQ(last.u1, 0.5f);
  EXPECT_FLOAT_EQ(last.v1, 0.5f);
  EXPECT_FLOAT_EQ(last.u2, 1.0f);
  EXPECT_FLOAT_EQ(last.v2, 1.0f);
  const Desc* cut = compiled.Get("cut");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->width, 16);
  EXPECT_EQ(cut->height, 32);
  ASSERT_EQ(cut->parts_amount, 1);
  EXPECT_FLOAT_EQ(cut->Parts()[0].u1, 0.25f);
  EXPECT_FLOAT_EQ(cut->Parts()[0].v2, 0.75f);
  const Desc* whole = compiled.Get("whole");
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->width, 64);
  EXPECT_EQ(whole->height, 32);
  EXPECT_FLOAT_EQ(whole->Parts()[0].u2, 1.0f);
  EXPECT_EQ(whole->frame_delays_count, 1);
}

// Surfaces are sorted by path in byte order. A texture's surface_offset is the byte offset of its
// surface record: 16 + index*136, so 16 for a.pvr at index 0 and 16 + 2*136 for c!nearest at index
// 2.
TEST(TextureDeclarations, SurfacesAreSortedSizedAndFlagged) {
  const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='a' path='gfx/a.pvr'/>"
                                          "<image id='n' path='gfx/c!nearest.png'/></group>"));
  const auto& header = compiled.loader.GetHeader();
  ASSERT_EQ(header.surfaces_amount, 4u);
  const auto* s = compiled.loader.GetSurfaces();
  EXPECT_STREQ(s[0].path.c_str(), "gfx/a.pvr");
  EXPECT_STREQ(s[1].path.c_str(), "gfx/b.png");
  EXPECT_STREQ(s[2].path.c_str(), "gfx/c!nearest.png");
  EXPECT_STREQ(s[3].path.c_str(), "gfx/grid.png");
  EXPECT_EQ(s[0].internal_format, 11);
  EXPECT_EQ(s[0].width, 128);
  EXPECT_EQ(s[2].flags, CTextureDeclarationsLoader::SurfaceFlagNearest);
  EXPECT_EQ(s[3].flags, 0);
  EXPECT_EQ(compiled.Get("a")->surface_offset, 16u);
  EXPECT_EQ(compiled.Get("n")->surface_offset, 16u + 2 * 136);
}

// Outer is written first, straight after the four surface records at 16 + 4*136, and inner follows
// 104 bytes later. A parent_offset of 0 marks a top-level group. Each texture takes the flags of
// its own group, not of its parent: t in inner gets 0 and u in outer gets load_on_demand (1).
TEST(TextureDeclarations, GroupsNestAndPassTheirFlagsToTextures) {
  const Compiled compiled(Xml(kSurfaces + "<group id='outer' flags='load_on_demand'><group id='inner'>"
                                          "<image id='t' path='gfx/b.png'/></group>"
                                          "<image id='u' path='gfx/b.png'/></group>"));
  const auto* groups = compiled.loader.GetGroups();
  ASSERT_EQ(compiled.loader.GetHeader().groups_amount, 2u);
  const u32 outerOffset = 16 + 4 * 136;
  EXPECT_EQ(groups[0].flags, 1u);
  EXPECT_EQ(groups[0].parent_offset, 0u);
  EXPECT_EQ(groups[1].parent_offset, outerOffset);
  EXPECT_EQ(compiled.Get("t")->flags, 0u);
  EXPECT_EQ(compiled.Get("t")->group_offset, outerOffset + 104);
  EXPECT_EQ(compiled.Get("u")->flags, 1u);
}

// Ids go in unsorted and are found by binary search over the sorted records. The misses fall
// before, between and after the stored ids, and include "mm", which starts like "m", and the empty
// id. One-record and zero-record tables are checked too.
TEST(TextureDeclarations, FindUsesTheSortedIds) {
  std::string images;
  for (const char* id : {"m", "c", "x", "a", "q"}) images += "<image id='" + std::string(id) + "' path='gfx/b.png'/>";
  const Compiled compiled(Xml(kSurfaces + "<group id='g'>" + images + "</group>"));
  for (const char* id : {"a", "c", "m", "q", "x"}) EXPECT_NE(compiled.Get(id), nullptr) << id;
  for (const char* id : {"b", "0", "z", "mm", ""}) EXPECT_EQ(compiled.Get(id), nullptr) << id;
  const Compiled one(Xml(kSurfaces + "<group id='g'><image id='only' path='gfx/b.png'/></group>"));
  EXPECT_NE(one.Get("only"), nullptr);
  EXPECT_EQ(one.Get("other"), nullptr);
  const Compiled none(Xml(kSurfaces));
  EXPECT_EQ(none.Get("only"), nullptr);
}

// A second image with id t overwrites the first in place, so the count stays 1 and the width is
// grid.png's 40 rather than b.png's 64.
TEST(TextureDeclarations, LaterImageWithTheSameIdReplacesTheEarlier) {
  const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='t' path='gfx/b.png'/>"
                                          "<image id='t' path='gfx/grid.png'/></group>"));
  EXPECT_EQ(compiled.loader.GetHeader().textures_amount, 1u);
  EXPECT_EQ(compiled.Get("t")->width, 40);
}

// gone.png is missing from the fake files, so the reader fails. The texture is still compiled.
TEST(TextureDeclarations, UnreadableSurfaceIsLoggedAndGetsSizeZero) {
  k47test::LogCapture log;
  const Compiled compiled(Xml("<surfaces><surface path='gfx/gone.png'/></surfaces>"
                              "<group id='g'><image id='t' path='gfx/gone.png'/></group>"));
  ASSERT_NE(compiled.Get("t"), nullptr);
  EXPECT_EQ(compiled.loader.GetSurfaces()[0].width, 0);
  EXPECT_TRUE(log.Contains("[texman][3]: Cannot load surface dimensions: \"gfx/gone.png\"")) << log.Text();
}

// The 8x8 grid would give 64 frames and the list has 40 delays. Both are cut to 32 entries, and
// the last kept delay is the 32nd value, 32. A 0x0 grid gives no cells, and z falls back to the
// whole 40-pixel-wide surface.
TEST(TextureDeclarations, BeyondTheLimitsIsLoggedAndLeftOut) {
  k47test::LogCapture log;
  std::string delays;
  for (int i = 0; i < 40; ++i) delays += std::to_string(i + 1) + ",";
  const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='t' path='gfx/grid.png' anim_type='loop' "
                                          "cols='8' rows='8' frame_delay='" + delays + "'/>"
                                          "<image id='z' path='gfx/grid.png' anim_type='loop' cols='0' rows='0'/></group>"));
  const Desc* d = compiled.Get("t");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->frame_delays_count, 32);
  EXPECT_EQ(d->frame_map_count, 32);
  EXPECT_EQ(d->frame_delays[31], 32);
  EXPECT_TRUE(log.Contains("more than 32")) << log.Text();
  ASSERT_NE(compiled.Get("z"), nullptr);
  EXPECT_EQ(compiled.Get("z")->width, 40);
}

// Times are stored in signed 16 bits. 32 frames of 1100 ms make 35200, which is held at 32767. A
// delay of 40000 becomes 32767, and the total 32767+10 is held as well. A delay of -40000 becomes
// -32768, and the total -32768+10 = -32758 fits.
TEST(TextureDeclarations, TimesBeyond16BitsAreHeldAtTheLimitAndLogged) {
  const struct {
    const char* attributes;
    int firstDelay;
    int animTime;
    const char* line;
  } cases[] = {
      {"cols='8' rows='4' frame_delay='1100'", 1100, 32767, "the animation time of \"t\" is 35200 ms, 32767 ms used"},
      {"cols='2' rows='1' frame_delay='40000, 10'", 32767, 32767, "a frame delay of \"t\" is 40000 ms, 32767 ms used"},
      {"cols='2' rows='1' frame_delay='-40000, 10'", -32768, -32758,
       "a frame delay of \"t\" is -40000 ms, -32768 ms used"},
  };
  for (const auto& c : cases) {
    k47test::LogCapture log;
    const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='t' path='gfx/grid.png' anim_type='loop' " +
                                c.attributes + "/></group>"));
    const Desc* d = compiled.Get("t");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->frame_delays[0], c.firstDelay) << c.attributes;
    EXPECT_EQ(d->anim_time, c.animTime) << c.attributes;
    EXPECT_TRUE(log.Contains(std::string("[texman][3]: Texture declarations: ") + c.line)) << log.Text();
  }
  // The long animation starts on its first frame instead of standing on its last.
  const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='t' path='gfx/grid.png' anim_type='loop' "
                                          "cols='8' rows='4' frame_delay='1100'/></group>"));
  vq::graphics::CTexture texture;
  texture.SetDeclaredData(compiled.Get("t"));
  // Time 0 falls in frame 0, and 2250 ms lies between 2*1100 and 3*1100, so it falls in frame 2.
  EXPECT_EQ(texture.GetFrameByTime(0), 0);
  EXPECT_EQ(texture.GetFrameByTime(2250), 2);
}

// 1100 spaces plus the 14-character keyword make 1114 characters. Only 1023 are kept.
TEST(TextureDeclarations, OverlongValueIsCutAndLogged) {
  k47test::LogCapture log;
  const std::string flags = std::string(1100, ' ') + "load_on_demand";
  const Compiled compiled(
      Xml(kSurfaces + "<group id='g' flags='" + flags + "'><image id='t' path='gfx/b.png'/></group>"));
  ASSERT_NE(compiled.Get("t"), nullptr);
  EXPECT_EQ(compiled.Get("t")->flags, 0u);  // the keyword lay past the cut
  EXPECT_TRUE(
      log.Contains("[texman][3]: Texture declarations: value of flags of <group> has 1114 characters, cut to 1023"))
      << log.Text();
}

// The undeclared surface triggers an assertion. The texture still gets a descriptor, with
// surface_offset 0 and a single whole-surface part.
TEST(TextureDeclarations, ImageOfAnUndeclaredSurfaceIsReportedAndHasNoSurface) {
  k47test::AssertionRecorder asserts;
  const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='t' path='gfx/none.png'/></group>"));
  EXPECT_TRUE(asserts.Saw("TextureManagerLoader: image is using surface that is not listed in surfaces"));
  const Desc* d = compiled.Get("t");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->surface_offset, 0u);
  EXPECT_EQ(d->parts_amount, 1);
}

TEST(TextureDeclarations, NotXmlCompilesNothing) {
  const Compiled compiled("just text");
  EXPECT_FALSE(compiled.ok);
}

namespace {

// A good block used as the base for the damage tests: four surfaces, one group and two textures
// (the animated grid and b), followed by their variable data.
std::string CompiledBytes() {
  const Compiled compiled(Xml(kSurfaces + "<group id='g' flags='load_on_demand'>"
                                          "<image id='grid' path='gfx/grid.png' anim_type='loop' cols='2' rows='2'/>"
                                          "<image id='b' path='gfx/b.png'/></group>"));
  return std::string(reinterpret_cast<const char*>(compiled.loader.GetData()), compiled.loader.GetSize());
}

// Writes the value little-endian, lowest byte first.
void Put32(std::string& _bytes, std::size_t _offset, u32 _value) {
  for (int i = 0; i < 4; ++i) _bytes[_offset + i] = char((_value >> (8 * i)) & 0xFF);
}

}  // namespace

// The reloaded block must match the saved file byte for byte, and lookups must work on it.
TEST(TextureBindump, SavedBlockLoadsBackUnchanged) {
  const Compiled compiled(Xml(kSurfaces + "<group id='g'><image id='b' path='gfx/b.png'/></group>"));
  k47test::TempDir dir;
  ASSERT_TRUE(compiled.loader.SaveBindumpAs(dir.File("resources.bindump").c_str()));
  const std::string saved = k47test::ReadFile(dir.File("resources.bindump"));
  CTextureDeclarationsLoader loader;
  ASSERT_TRUE(loader.LoadBindumpFromMemory(saved.data(), u32(saved.size())));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(loader.GetData()), loader.GetSize()), saved);
  ASSERT_NE(loader.Find(vq::String<char, 88>("b")), nullptr);
  EXPECT_FALSE(loader.SaveBindumpAs(dir.File("again.bindump").c_str()));  // only compiled blocks are written
}

// Only byte 3 is changed, and the log then reports 7 as the bindump's revision. A refused load
// leaves the loader empty.
TEST(TextureBindump, WrongMagicIsLoggedWithTheRevisions) {
  std::string bytes = CompiledBytes();
  bytes[3] = 7;
  k47test::LogCapture log;
  CTextureDeclarationsLoader loader;
  EXPECT_FALSE(loader.LoadBindumpFromMemory(bytes.data(), u32(bytes.size())));
  EXPECT_TRUE(log.Contains("[texman][3]: Textures bindump is corrupted or has another version. Current revision: 1, "
                           "bindump's revision7"))
      << log.Text();
  EXPECT_EQ(loader.GetSize(), 0u);
}

// Each case changes one field of a good block: the surface count at 4, the texture count at 12,
// the data and group offsets at 96 and 100 in the first texture record, and entries in the first
// texture's data. Every case must be refused with the corrupted-bindump log line.
TEST(TextureBindump, DamagedBlocksAreRefusedWithOneLogLine) {
  const std::string good = CompiledBytes();
  const u32 texturesStart = 16 + 4 * 136 + 104;
  const u32 firstData = texturesStart + 2 * 104;
  auto with = [&](std::size_t _offset, u32 _value) {
    std::string s = good;
    Put32(s, _offset, _value);
    return s;
  };
  std::string badHash = good;
  badHash[16 + 4] ^= 0x01;  // first surface path's stored hash
  std::string badMap = good;
  badMap[firstData + 172] = char(-3);
  std::string longName = good;
  longName[16] = char(200);  // path longer than its capacity
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"surface count past the end", with(4, 1000)},
      {"texture count past the end", with(12, 0x01000000)},
      {"counts that overflow 32 bits", with(4, 0xFFFFFFFF)},
      {"data offset past the end", with(texturesStart + 96, u32(good.size()))},
      {"data offset into the tables", with(texturesStart + 96, 16)},
      {"parts past the end", with(firstData + 216, 0x7FFF0000)},
      {"group outside the group records", with(texturesStart + 100, 17)},
      {"stored hash does not match", badHash},
      {"frame map entry below zero", badMap},
      {"string longer than its capacity", longName},
  };
  for (const auto& c : cases) {
    k47test::LogCapture log;
    CTextureDeclarationsLoader loader;
    EXPECT_FALSE(loader.LoadBindumpFromMemory(c.bytes.data(), u32(c.bytes.size()))) << c.name;
    EXPECT_TRUE(log.Contains("[texman][3]: Textures bindump is corrupted")) << c.name;
  }
}

// Every prefix shorter than the whole block, from empty to one byte short, must be refused.
TEST(TextureBindump, EveryTruncationIsRefused) {
  const std::string good = CompiledBytes();
  for (std::size_t n = 0; n < good.size(); ++n) {
    const std::string cut = good.substr(0, n);
    CTextureDeclarationsLoader loader;
    EXPECT_FALSE(loader.LoadBindumpFromMemory(cut.data(), u32(cut.size()))) << n;
  }
}
