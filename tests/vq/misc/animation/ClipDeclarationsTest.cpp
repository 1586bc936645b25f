// Clip declarations: the XML compiled into the block the dump holds, the dump used in place
// and checked once, the folder of clip files, the limits of one object and of one clip,
// and the values attributes give.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "ClipFixtures.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::misc::anim;

// One clip, one image object with two key points and a sound point: the block is
// 8 + 100 (index) + 116 (clip) + 276 + 96 + 2 x 72 + 100 (object) + 4 (terminator) bytes.
const char* kSmallClip =
    "<Clip id='a' x='0' y='0' w='100' h='50'><image id='o' i_id='red' p='10 20'>"
    "<kp t='0' p='1 2' itpl='true'/><kp t='500' p='3 4'/><sd k='0' id='tone'/></image></Clip>";
// The 8-byte header and one 100-byte index entry put the only clip record at byte 108.
constexpr u32 kClipOffset = 108;
// The clip record takes 116 bytes, so the object record starts at byte 224.
constexpr u32 kObjectOffset = kClipOffset + 116;
// The object takes 276 + 96 + 144 + 100 = 616 bytes and is followed by a 4-byte terminator: 224 +
// 620 gives 844 bytes in all.
constexpr u32 kSmallSize = kObjectOffset + 276 + 96 + 144 + 100 + 4;

// Copies the words as they lie in memory, 4 bytes each, so byte offsets into the result follow the
// host's byte order.
std::string Bytes(const std::vector<u32>& _block) {
  return std::string(reinterpret_cast<const char*>(_block.data()), _block.size() * 4);
}

// Overwrites the 4 bytes at _offset in host byte order, so _offset must leave 4 bytes before the
// end of _image.
void PutWord(std::string& _image, u32 _offset, u32 _value) { std::memcpy(&_image[_offset], &_value, 4); }

CClipsLoader::Id Id(const char* _text) { return CClipsLoader::Id(_text); }

// The loader logs this same line for a dump of another format revision and for a damaged dump.
const char* kDamagedMessage = "'properties/clips.bindump' has wrong format version or is corrupted.";

TEST(ClipDeclarations, CompiledXmlSavedAndLoadedAgainIsTheSameImageUsedInPlace) {
  ClipWorld world;
  world.Clips(std::string(kSmallClip) + "<Clip id='b' w='10' h='10'><path id='p' closed='1'>"
              "<p a='0 0' p1='0.3 0' p2='0 0'/><p a='1 1' p1='1 1' p2='0.6 1'/></path></Clip>");
  CClipsLoader& loader = *CClipsLoader::Instance();
  ASSERT_TRUE(loader.IsCompiled());
  ASSERT_EQ(loader.GetCount(), 2u);
  // Keeps a copy of the compiled block, which is compared with both the saved file and the block
  // read back from it.
  const std::string compiled(reinterpret_cast<const char*>(loader.GetData()), loader.GetSize());
  ASSERT_TRUE(loader.SaveBinary());
  EXPECT_EQ(ReadFile("properties/clips.bindump"), compiled);

  LogCapture log;
  loader.Load();
  EXPECT_FALSE(loader.IsCompiled()) << "the dump is taken before the XML";
  EXPECT_FALSE(loader.SaveBinary()) << "only a compiled block is written";
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(loader.GetData()), loader.GetSize()), compiled);
  const ClipBase* a = loader.GetClip(Id("a"));
  ASSERT_NE(a, nullptr);
  // With two clips the index takes 200 bytes after the 8-byte header, and clip 'a' is the first
  // record, so it starts at byte 208 of the block it is read from.
  EXPECT_EQ(reinterpret_cast<const u8*>(a), loader.GetData() + 8 + 2 * 100) << "behind the index of two";
  EXPECT_EQ(a->view.Width, 100.f);
  EXPECT_TRUE(log.Contains("[anim][1]: Clips loaded"));
}

TEST(ClipDeclarations, ADumpOfAnotherRevisionShowsBothNumbersAndLoadsNoClip) {
  ClipWorld world;
  // The small clip is compiled on its own so that its block can be altered byte by byte. The XML
  // put beside it declares the same clip.
  CompiledClips small(kSmallClip);
  std::string dump = Bytes(small.Block());
  // Changes one byte of the header, which the loader then reports as format 2 against the
  // supported 1.
  dump[3] = 2;
  world.Folder().Put("properties/clips.bindump", dump);
  world.Folder().Put("properties/clips.xml", ClipXml(kSmallClip));
  LogCapture log;
  AssertionRecorder asserts;
  CClipsLoader::Instance()->Load();
  EXPECT_TRUE(log.Contains(std::string(kDamagedMessage) + "\nSupported format: 1, format in bindump: 2"));
  EXPECT_EQ(CClipsLoader::Instance()->GetCount(), 0u) << "the XML is not tried";
  EXPECT_EQ(CClipsLoader::Instance()->GetClip(Id("a")), nullptr);
}

// Each damage is found by the check at load, before anything reads a record in place.
TEST(ClipDeclarations, DamagedDumpsAreRefusedWhole) {
  CompiledClips small(kSmallClip);
  const std::string good = Bytes(small.Block());
  ASSERT_EQ(good.size(), kSmallSize);
  struct Damage {
    const char* what;
    u32 offset;  // of a word to overwrite; ~0u: cut the file to `value` bytes
    u32 value;
  };
  // No offset in an 844-byte image can reach ~0u, so this value marks the entries that cut the
  // file.
  const u32 cut = ~0u;
  // Offsets 8 and 8 + 96 fall inside the first index entry. The other offsets count from the clip
  // and object records: 268 is the object's key point count, and 276 + 96 + 144 is where the sound
  // point starts, after the two key points.
  const Damage damages[] = {
      {"cut short", cut, kSmallSize - 4},
      {"header only half there", cut, 6},
      {"count past the index", 4, 9},
      {"clip offset past the end", 8 + 96, kSmallSize},
      {"clip offset inside the index", 8 + 96, 8},
      {"clip offset not aligned", 8 + 96, kClipOffset + 2},
      {"clip size of 0", kClipOffset, 0},
      {"clip size past the end", kClipOffset, kSmallSize},
      {"clip size not a multiple of 4", kClipOffset, kSmallSize - kClipOffset - 2},
      {"object size of 0 before the end", kObjectOffset, 0},
      {"object size not a multiple of 4", kObjectOffset, 616 + 2},
      {"object size past its clip", kObjectOffset, 1000},
      {"object of no kind", kObjectOffset + 4, 0},
      {"object of an unknown kind", kObjectOffset + 4, 9},
      {"key point count against the size", kObjectOffset + 268, 0x03000000u},
      {"object name with a wrong hash", kObjectOffset + 8 + 4, 0x1234},
      {"sound name with a wrong hash", kObjectOffset + 276 + 96 + 144 + 4 + 4, 0x1234},
      {"index name as long as its capacity", 8, 0x00580058u},
  };
  // One loader takes every damaged image in turn, so each refusal must also leave its count at 0.
  CClipsLoader loader;
  LogCapture log;
  for (const Damage& d : damages) {
    std::string image = good;
    if (d.offset == cut)
      image.resize(d.value);
    else
      PutWord(image, d.offset, d.value);
    // CheckImage on its own must find the damage, and the load must then refuse the whole image.
    EXPECT_NE(CClipsLoader::CheckImage(reinterpret_cast<const u8*>(image.data()), u32(image.size())), nullptr) << d.what;
    EXPECT_FALSE(loader.LoadBindumpFromMemory(image.data(), u32(image.size()))) << d.what;
    EXPECT_EQ(loader.GetCount(), 0u) << d.what;
  }
  EXPECT_TRUE(log.Contains(kDamagedMessage));
  // A dump that does not start on a 4-byte boundary is read through an aligned copy.
  std::string shifted = " " + good;
  ASSERT_TRUE(loader.LoadBindumpFromMemory(shifted.data() + 1, u32(good.size())));
  const ClipBase* a = loader.GetClip(Id("a"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % 4, 0u);
  // The second key point was declared with p='3 4', so its y reads 4 through the aligned copy.
  EXPECT_EQ(a->FirstObject()->KeyPoints()[1].pos.y, 4.f);
}

TEST(ClipDeclarations, WithoutClipsXmlEveryClipFileButTheGroupsFileIsReadAndTheLastReadWins) {
  ClipWorld world;
  // One clip file is a bare document and the other wraps its clip in Clips; both forms are read.
  world.Folder().Put("clips/a_first.xml", ClipXml("<Clip id='shared' w='1' h='1'/><Clip id='one' w='2' h='2'/>"));
  world.Folder().Put("clips/b_second.xml", ClipXml("<Clips><Clip id='shared' w='3' h='3'/></Clips>"));
  world.Folder().Put("clips/Groups.xml", ClipXml("<Clip id='group' w='4' h='4'/>"));
  world.Folder().Put("clips/broken.xml", "not a document");
  LogCapture log;
  CClipsLoader& loader = *CClipsLoader::Instance();
  loader.Load();
  // Four files are found, the groups file and the broken one included. Only two clips remain,
  // because 'shared' from b_second.xml replaces the one from a_first.xml.
  EXPECT_TRUE(log.Contains("[anim][0]: Found 4 clips"));
  // The broken file is reported with its line and reason, and the other files still load.
  EXPECT_TRUE(log.Contains("[anim][3]: Can't load clip: 'clips/broken.xml' is damaged at line 1: no XML declaration"))
      << log.Text();
  EXPECT_EQ(loader.GetCount(), 2u);
  ASSERT_NE(loader.GetClip(Id("shared")), nullptr);
  EXPECT_EQ(loader.GetClip(Id("shared"))->view.Width, 3.f);
  EXPECT_NE(loader.GetClip(Id("one")), nullptr);
  EXPECT_EQ(loader.GetClip(Id("group")), nullptr);
}

TEST(ClipDeclarations, NoClipFilesGiveAValidEmptyTable) {
  ClipWorld world;
  LogCapture log;
  CClipsLoader& loader = *CClipsLoader::Instance();
  loader.Load();
  EXPECT_TRUE(log.Contains("Found 0 clips"));
  EXPECT_EQ(loader.GetCount(), 0u);
  // An empty table is only the header, with no index entries after it.
  EXPECT_EQ(loader.GetSize(), CClipsLoader::HeaderSize);
  EXPECT_EQ(loader.GetClip(Id("")), nullptr);
  EXPECT_EQ(loader.GetClip(Id("any")), nullptr);
}

TEST(ClipDeclarations, GetClipFindsEveryClipByBinarySearch) {
  std::string body;
  // i * 7 % 37 visits each number from 0 to 36 once, because 7 and 37 share no factor. The ids are
  // therefore declared out of order (c0, c7, c14, ...), and w='i' records which declaration each
  // one was.
  for (int i = 0; i < 37; ++i) body += "<Clip id='c" + std::to_string(i * 7 % 37) + "' w='" + std::to_string(i) + "'/>";
  CompiledClips many(body);
  ASSERT_TRUE(many.IsReadable());
  for (int i = 0; i < 37; ++i) {
    const ClipBase* clip = many.Clip(("c" + std::to_string(i * 7 % 37)).c_str());
    ASSERT_NE(clip, nullptr) << i;
    EXPECT_EQ(clip->view.X, 0.f);
    // A width of i ties the record found to the i-th declaration.
    EXPECT_EQ(clip->view.Width, float(i));
  }
  // 'c37' would sort inside the run of ids, 'b' before the first and 'd' after the last, and all
  // three must miss.
  EXPECT_EQ(many.Clip("c37"), nullptr);
  EXPECT_EQ(many.Clip("b"), nullptr);
  EXPECT_EQ(many.Clip("d"), nullptr);
  CompiledClips one("<Clip id='only'/>");
  EXPECT_NE(one.Clip("only"), nullptr);
  EXPECT_EQ(one.Clip("other"), nullptr);
}

TEST(ClipDeclarations, AttributesFillTheirFieldsWithDefaultsClampingAndCuts) {
  // 70 characters, more than the 55 that a text payload keeps.
  const std::string longText(70, 'x');
  CompiledClips clips(
      "<Clip id='v'>"
      "<image id='plain' i_id='red'><kp t='0'/></image>"
      "<image id='white' c='-1' flip='-1' uflags='7' at='99999999999' ad='-99999999999' snap='TRUE' add_b='true' "
      "vis='true' py='1 2 3'><kp t='-5' c='4294967295' p='7.5' k='0.25' cf='12' fl='2' itpl='true' a='abc'/>"
      "<extra p='9 9'/></image>"
      "<text id='t' ft='sans' tx_fl='4096' bnd='1 2 3 4' bk='panel' bk_c='-16711936' ins='5 6 7 8' tx='" +
      longText + "'><kp t='0'/></text>"
      "<particle id='pa' p_id='fire' adv_time='250' fix_emit='true' scale='false'><kp t='0'/></particle>"
      "<clip id='cv' clip_id='inner'><kp t='0'/></clip>"
      "<group><path id='deep'><p a='0.5 0.5'/></path></group>"
      "<path id='pp' closed='2'><p a='0.1 0.2' p1='0.3 0.4' p2='0.5 0.6'/><kp t='0'/><sd k='4' id='blip'/></path>"
      "</Clip>");
  ASSERT_TRUE(clips.IsReadable());
  const auto objects = clips.Objects("v");
  // The path inside group is skipped, which leaves plain, white, t, pa, cv and pp.
  ASSERT_EQ(objects.size(), 6u) << "a path below another element is no object";
  const ClipObjectBase& plain = *objects[0];
  EXPECT_EQ(plain.color.ToARGB(), 0xFFFFFFFFu) << "objects are opaque white";
  EXPECT_EQ(plain.KeyPoints()[0].color.ToARGB(), 0u) << "key points are transparent black";
  EXPECT_EQ(plain.visible, 0) << "not visible unless it says so";
  EXPECT_EQ(plain.PayloadAs<CClipsLoader::ImagePayload>().image, CClipsLoader::Id("red"));

  const ClipObjectBase& white = *objects[1];
  EXPECT_EQ(white.color.ToARGB(), 0xFFFFFFFFu);
  // flip='-1' reads back with all 32 bits set.
  EXPECT_EQ(white.flip_flags, 0xFFFFFFFFu);
  EXPECT_EQ(white.user_flags, 7u);
  // at and ad lie past the signed 32-bit range, so they clamp to its ends, 0x7FFFFFFF and the bits
  // of -2147483648.
  EXPECT_EQ(white.animation_type, 0x7FFFFFFFu);
  EXPECT_EQ(white.animation_direction, 0x80000000u);
  EXPECT_EQ(white.snap, 0) << "only the exact text true";
  EXPECT_EQ(white.additive_blend, 1);
  // py='1 2 3' sets the first point to (1, 2) and only the x of the second point.
  EXPECT_EQ(white.poly.Point(0), misc::Vector<float>(1, 2));
  EXPECT_EQ(white.poly.Point(1), misc::Vector<float>(3, 0)) << "missing numbers keep their value";
  EXPECT_EQ(white.pos, misc::Vector<float>(9, 9)) << "a foreign element inside fills the object";
  const KeyPoint& kp = white.KeyPoints()[0];
  EXPECT_EQ(kp.time, -5);
  EXPECT_EQ(kp.color.ToARGB(), 0x7FFFFFFFu) << "clamped to the signed range";
  // A single number in p sets only x.
  EXPECT_EQ(kp.pos, misc::Vector<float>(7.5f, 0));
  EXPECT_EQ(kp.coef, 0.25f);
  EXPECT_EQ(kp.custom_flags, 12u);
  EXPECT_EQ(kp.flip_flags, 2u);
  EXPECT_EQ(kp.interpolate, 1);
  EXPECT_EQ(kp.angle, 0.f) << "not a number: the value stays";

  const auto& text = objects[2]->PayloadAs<CClipsLoader::TextPayload>();
  EXPECT_EQ(text.font, CClipsLoader::Id("sans"));
  EXPECT_EQ(text.flags, 4096u);
  EXPECT_EQ(text.bounds.Height, 4.f);
  EXPECT_EQ(text.background, CClipsLoader::Id("panel"));
  EXPECT_EQ(text.background_color.ToARGB(), 0xFF00FF00u);
  EXPECT_EQ(text.insets.X, 5.f);
  EXPECT_EQ(text.insets.Height, 8.f);
  // The text keeps the first 55 of its 70 characters.
  EXPECT_EQ(std::string(text.text.c_str()), longText.substr(0, 55));

  const auto& particle = objects[3]->PayloadAs<CClipsLoader::ParticlePayload>();
  EXPECT_EQ(particle.particle, CClipsLoader::Id("fire"));
  EXPECT_EQ(particle.advance_time, 250u);
  EXPECT_EQ(particle.fix_emit, 1);
  EXPECT_EQ(particle.scale, 0);
  EXPECT_EQ(objects[4]->PayloadAs<CClipsLoader::ClipPayload>().clip, CClipsLoader::Id("inner"));

  const ClipObjectBase& path = *objects[5];
  EXPECT_EQ(path.type, CClipsLoader::PathType);
  const auto& head = path.PayloadAs<CClipsLoader::PathPayload>();
  EXPECT_EQ(head.closed, 1) << "any non-zero number closes";
  ASSERT_EQ(head.count, 1);
  EXPECT_EQ(head.Points()[0].p2, misc::Vector<float>(0.5f, 0.6f));
  ASSERT_EQ(path.keypointsnum, 1);
  ASSERT_EQ(path.soundpointsnum, 1);
  EXPECT_EQ(path.SoundPoints()[0].time, 4u);
  // The size adds 276 bytes of object, a 4-byte path head, one 24-byte point made of three float
  // pairs, one 72-byte key point and one 100-byte sound point.
  EXPECT_EQ(path.size, 276u + 4 + 24 + 72 + 100);
}

TEST(ClipDeclarations, RecordsAreLaidOutInOrderWhateverTheDocumentOrder) {
  CompiledClips mixed(
      "<Clip id='m'><image id='i'><sd k='1' id='s1'/><kp t='0' p='1 1'/><sd k='2' id='s2'/><kp t='9' p='2 2'/>"
      "</image></Clip>");
  const auto objects = mixed.Objects("m");
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0]->KeyPoints()[1].pos, misc::Vector<float>(2, 2));
  EXPECT_EQ(objects[0]->SoundPoints()[0].id, CClipsLoader::Id("s1"));
  EXPECT_EQ(objects[0]->SoundPoints()[1].id, CClipsLoader::Id("s2"));
}

// 255 points of a kind load; the 256th shows the message and drops that clip alone.
TEST(ClipDeclarations, MoreThan255PointsInOneObjectDropTheClipWithTheMessage) {
  struct Limit {
    const char* object;
    const char* point;
    const char* message;
  };
  const Limit limits[] = {
      {"image", "<kp t='0'/>", "ClipsLoader - clip can't have more than 255 keypoints, aborting"},
      {"image", "<sd k='0' id='s'/>", "ClipsLoader - clip can't have more than 255 soundpoints, aborting"},
      {"path", "<p a='0 0'/>", "ClipsLoader - path can't have more than 255 points, aborting"},
  };
  for (const Limit& l : limits) {
    // Builds one element of the object's kind holding _points copies of the point element.
    auto object = [&](int _points) {
      std::string xml = std::string("<") + l.object + " id='o'>";
      for (int i = 0; i < _points; ++i) xml += l.point;
      return xml + "</" + l.object + ">";
    };
    LogCapture log;
    // Clips side by side at the top, so a path is directly under its clip.
    CompiledClips clips("<Clip id='full'>" + object(255) + "</Clip><Clip id='over'>" + object(256) +
                        "</Clip><Clip id='after'/>");
    // 255 points of one kind still fit in a clip.
    ASSERT_NE(clips.Clip("full"), nullptr) << l.message;
    EXPECT_EQ(clips.Objects("full").size(), 1u);
    EXPECT_EQ(clips.Clip("over"), nullptr) << l.message;
    // The clip after the dropped one must still compile.
    EXPECT_NE(clips.Clip("after"), nullptr) << "the program goes on";
    EXPECT_TRUE(log.Contains(l.message));
    EXPECT_TRUE(log.Contains("Clip 'over' is dropped"));
  }
}

TEST(ClipDeclarations, AClipReachingTheBuildBufferIsDroppedWithALogLine) {
  // 228 text objects of 576 bytes each pass 131072 bytes; 227 stay below.
  auto clip = [](const char* _id, int _objects) {
    std::string xml = std::string("<Clip id='") + _id + "'>";
    for (int i = 0; i < _objects; ++i) xml += "<text id='t'/>";
    return xml + "</Clip>";
  };
  LogCapture log;
  CompiledClips clips("<Clips>" + clip("fits", 227) + clip("large", 228) + "</Clips>");
  ASSERT_NE(clips.Clip("fits"), nullptr);
  // 116 bytes of clip, 227 × 576 = 130752 bytes of objects and a 4-byte terminator make 130872,
  // which is under 131072. A 228th object brings the total to 131448.
  EXPECT_EQ(clips.Clip("fits")->size, 116u + 227 * 576 + 4);
  EXPECT_EQ(clips.Clip("large"), nullptr);
  EXPECT_TRUE(log.Contains("[anim][3]: Clip 'large' is dropped: its declaration reaches 131072 bytes"));
}

TEST(ClipDeclarations, OutOfRangeValuesAreCutAndADamagedDocumentDeclaresNothing) {
  // 5000 digits, far past any 32-bit integer and past the 1023 characters that an attribute keeps.
  const std::string huge(5000, '7');
  const std::string whole = "<Clips><Clip id='whole' w='" + huge + "'><image id='i' p='1e60 -1e60' py='nan'>" +
                            "<kp t='" + huge + "'/><kp t='-" + huge + "'/></image></Clip>";
  {
    // A clip that ended before the damage is part of a file the game cannot trust either.
    CompiledClips cut(whole + "<Clip id='cut'><image id='j'");
    // Without its closing tags the document is refused whole, including the clip that was complete
    // before the cut.
    EXPECT_FALSE(cut.IsReadable());
    EXPECT_EQ(cut.Clip("whole"), nullptr);
    EXPECT_EQ(cut.Clip("cut"), nullptr);
  }
  LogCapture log;
  CompiledClips clips(whole + "</Clips>");
  ASSERT_NE(clips.Clip("whole"), nullptr);
  const ClipObjectBase& image = *clips.Objects("whole")[0];
  // Times of 5000 digits clamp to the ends of the signed 32-bit range.
  EXPECT_EQ(image.KeyPoints()[0].time, 2147483647);
  EXPECT_EQ(image.KeyPoints()[1].time, -2147483647 - 1);
  // 1e60 overflows a float, so the position holds infinity and is not clamped.
  EXPECT_TRUE(std::isinf(image.pos.x));
  EXPECT_TRUE(log.Contains("clip attribute 'w' is cut to 1023 characters"));
}

}  // namespace
