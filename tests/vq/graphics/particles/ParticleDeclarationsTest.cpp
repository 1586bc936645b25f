// Particle declarations: compiled from the XML files of the working folder or taken from the
// bindump, found by id, and refused whole when the bindump is damaged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ParticleFixtures.h"
#include "vq/graphics/ParticlesCompiler.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;
using Id = vq::String<char, 88>;

// Every attribute is given a value that differs from its default. The numbers are decimal forms of
// hex words. The flags 1050624 are 0x100800. The start colour 4294901760 is 0xFFFF0000. The mid
// colour 2147549183 is 0x8000FFFF. The end colour 16777215 is 0x00FFFFFF. A var_color of -1 reads
// as all 32 bits set.
const char kFullDeclaration[] =
    "<particle id='full' pos='12.5 -3' direction='0.25' spread='1.5' start_speed_max='40' "
    "start_speed_min='20' rad_acc_max='7' rad_acc_min='-7' tang_acc_max='5' tang_acc_min='-5' "
    "grav_max='90' grav_min='80' wind_max='3' wind_min='2' life_time_max='2000' life_time_min='1500' "
    "max_life_particles='300' emission='100' system_life_time='5000' flags='1050624' "
    "wind_direction='0.5' emiter_type='1' emiter_size='64 32' emiter_angle='0.75' "
    "spin='0.1 0.2 0.3 0.4 0.5' size='1 2 0.5 0 0' start_color='4294901760' mid_color='2147549183' "
    "end_color='16777215' var_color='-1' base_var_color='0' tex_id='spark'/>";

// Copies the loader's whole block, the 8-byte header followed by the records, so tests can index
// it at file offsets or compare it byte for byte with a dump.
std::string Block(const CParticlesLoader& _loader) {
  return std::string(reinterpret_cast<const char*>(_loader.GetData()), _loader.GetSize());
}

TEST(ParticleDeclarations, EveryAttributeLandsInItsField) {
  DeclaredParticles declared(kFullDeclaration);
  const ParticleDesc* d = CParticlesLoader::Instance()->Find(Id("full"));
  ASSERT_NE(d, nullptr);
  const struct {
    const char* name;
    float got, expected;
  } floats[] = {
      {"pos.x", d->pos.x, 12.5f},
      {"pos.y", d->pos.y, -3},
      {"direction", d->direction, 0.25f},
      {"spread", d->spread, 1.5f},
      {"start_speed_max", d->start_speed_max, 40},
      {"start_speed_min", d->start_speed_min, 20},
      {"rad_acc_max", d->rad_acc_max, 7},
      {"rad_acc_min", d->rad_acc_min, -7},
      {"tang_acc_max", d->tang_acc_max, 5},
      {"tang_acc_min", d->tang_acc_min, -5},
      {"grav_max", d->grav_max, 90},
      {"grav_min", d->grav_min, 80},
      {"wind_max", d->wind_max, 3},
      {"wind_min", d->wind_min, 2},
      {"life_time_max", d->life_time_max, 2000},
      {"life_time_min", d->life_time_min, 1500},
      {"emission", d->emission, 100},
      {"system_life_time", d->system_life_time, 5000},
      {"wind_direction", d->wind_direction, 0.5f},
      {"emiter_size.x", d->emiter_size.x, 64},
      {"emiter_size.y", d->emiter_size.y, 32},
      {"emiter_angle", d->emiter_angle, 0.75f},
      {"spin start", d->spin[0], 0.1f},
      {"spin base variation", d->spin[4], 0.5f},
      {"size start", d->size[0], 1},
      {"size middle", d->size[1], 2},
      {"size end", d->size[2], 0.5f},
      {"size variation", d->size[3], 0},
      {"size base variation", d->size[4], 0},
      {"unused", d->unused, 0.0001f},
      {"wind vector (filled in by a system)", d->wind_vector.x, 0},
  };
  // Each failure names its field, because the float table alone cannot show which row broke.
  for (const auto& f : floats) EXPECT_FLOAT_EQ(f.got, f.expected) << f.name;
  EXPECT_EQ(d->max_life_particles, 300);
  // The decimal 1050624 from the XML is 0x100800, stored as an unsigned word.
  EXPECT_EQ(d->flags, 0x100800u);
  EXPECT_EQ(d->emiter_type, 1);
  // Colours are the decimal 0xAARRGGBB word: opaque red, half-transparent cyan, transparent white.
  EXPECT_EQ(d->start_color.ToARGB(), 0xFFFF0000u);
  // The colour keeps per-channel members besides the packed word, so both views are checked.
  EXPECT_EQ(d->start_color.Red, 255);
  EXPECT_EQ(d->start_color.Green, 0);
  EXPECT_EQ(d->mid_color.ToARGB(), 0x8000FFFFu);
  EXPECT_EQ(d->end_color.ToARGB(), 0x00FFFFFFu);
  // A signed -1 in the XML lands as all bits set, opaque white.
  EXPECT_EQ(d->var_color.ToARGB(), 0xFFFFFFFFu);
  EXPECT_EQ(d->base_var_color.ToARGB(), 0u);
  EXPECT_STREQ(d->id.c_str(), "full");
  EXPECT_STREQ(d->tex_id.c_str(), "spark");
}

TEST(ParticleDeclarations, RecordsKeepTheFileLayout) {
  DeclaredParticles declared(kFullDeclaration);
  const std::string block = Block(*CParticlesLoader::Instance());
  // One declaration gives the 8-byte header plus exactly one 384-byte record.
  ASSERT_EQ(block.size(), 8u + 384u);
  // Offsets are relative to the first record, so 8 is added to step over the header.
  const auto floatAt = [&block](std::size_t _offset) {
    float value = 0;
    std::memcpy(&value, block.data() + 8 + _offset, 4);
    return value;
  };
  const auto wordAt = [&block](std::size_t _offset) {
    u32 value = 0;
    std::memcpy(&value, block.data() + 8 + _offset, 4);
    return value;
  };
  // Offset 168, between emission (164) and system_life_time (172), holds the field that reads
  // 0.0001 when nothing is declared for it.
  const struct {
    std::size_t offset;
    float value;
  } floats[] = {{96, 12.5f},   {100, -3},     {104, 0.25f}, {108, 1.5f}, {112, 40},   {116, 20},  {120, 7},
                {124, -7},     {128, 5},      {132, -5},    {136, 90},   {140, 80},   {144, 3},   {148, 2},
                {152, 2000},   {156, 1500},   {164, 100},   {168, 0.0001f}, {172, 5000}, {180, 0.5f},
                {188, 64},     {192, 32},     {196, 0.75f}, {200, 0.1f}, {216, 0.5f}, {220, 1},   {228, 0.5f}};
  for (const auto& f : floats) EXPECT_FLOAT_EQ(floatAt(f.offset), f.value) << "offset " << f.offset;
  // Offsets 160, 176 and 184 hold integers (max_life_particles, flags, emiter_type), so they are
  // read as raw words rather than floats.
  EXPECT_EQ(wordAt(160), 300u);
  EXPECT_EQ(wordAt(176), 0x100800u);
  EXPECT_EQ(wordAt(184), 1u);
  // Colours as four 16-bit channels R, G, B, A; names as stored strings (size first).
  const s16 red[4] = {255, 0, 0, 255};
  // start_color 0xFFFF0000 is stored at offset 240 as the 16-bit channels 255, 0, 0, 255.
  EXPECT_EQ(std::memcmp(block.data() + 8 + 240, red, 8), 0);
  // The id's size byte sits at record offset 0 and its text at offset 8. The damaged-bindump test
  // alters offset 4 in between.
  EXPECT_EQ(block[8 + 0], 4);
  EXPECT_EQ(std::string(block.data() + 8 + 8), "full");
  // tex_id follows the same layout, starting at offset 288: size 5 there, text at 296.
  EXPECT_EQ(block[8 + 288], 5);
  EXPECT_EQ(std::string(block.data() + 8 + 296), "spark");
}

TEST(ParticleDeclarations, CompiledRecordsAreTheSameOnEveryRun) {
  // Fields without a declared default are 0, never left over from memory.
  std::string first;
  // Each run builds a fresh folder and loads it, then releases the loader when `declared` goes out
  // of scope at the end of the iteration.
  for (int run = 0; run < 3; ++run) {
    DeclaredParticles declared("<particle id='bare'/>");
    const ParticleDesc* d = CParticlesLoader::Instance()->Find(Id("bare"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->wind_max, 0);
    EXPECT_EQ(d->wind_min, 0);
    EXPECT_EQ(d->system_life_time, 0);
    EXPECT_EQ(d->flags, 0u);
    EXPECT_EQ(d->wind_direction, 0);
    // Undeclared colours default to opaque white rather than zero.
    EXPECT_EQ(d->start_color.ToARGB(), 0xFFFFFFFFu);
    EXPECT_EQ(d->base_var_color.ToARGB(), 0xFFFFFFFFu);
    // The first run's block is the reference. Any byte left over from earlier memory would make a
    // later run differ.
    if (run == 0) first = Block(*CParticlesLoader::Instance());
    EXPECT_EQ(Block(*CParticlesLoader::Instance()), first);
  }
}

TEST(ParticleDeclarations, OddValuesAreReadLeniently) {
  // One mebibyte of sevens is far beyond the float range, so it reads as infinity.
  const std::string huge(1 << 20, '7');
  const std::string longName(200, 'n');
  const struct {
    const char* name;
    std::string attribute;
    // A pointer to member lets one table check a different float field per case.
    float ParticleDesc::*field;
    float expected;
  } cases[] = {
      {"not a number", "emission='lots'", &ParticleDesc::emission, 0},
      {"number then text", "emission='12abc'", &ParticleDesc::emission, 12},
      {"negative", "life_time_max='-50'", &ParticleDesc::life_time_max, -50},
      {"enormous", "life_time_max='" + huge + "'", &ParticleDesc::life_time_max, HUGE_VALF},
      {"overflowing float", "emission='1e60'", &ParticleDesc::emission, HUGE_VALF},
      {"empty", "spread=''", &ParticleDesc::spread, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The compiler is driven directly, with no loader or working folder, and its first record is
    // read out of the built block.
    const std::string xml = ParticleXml("<particle id='x' " + c.attribute + "/>");
    CParticlesCompiler compiler;
    ASSERT_TRUE(compiler.Read(xml.data(), xml.size()));
    const std::vector<u32> block = compiler.Build();
    ParticleDesc d;
    // The copy skips the 8-byte header and takes the first record whole.
    std::memcpy(static_cast<void*>(&d), reinterpret_cast<const u8*>(block.data()) + 8, sizeof(d));
    // Infinite expectations are checked with isinf, so an infinity of either sign passes.
    if (std::isinf(c.expected))
      EXPECT_TRUE(std::isinf(d.*c.field));
    else
      EXPECT_FLOAT_EQ(d.*c.field, c.expected);
  }
  // One number of two, or of five, keeps the defaults of the others; names are cut to their field.
  LogCapture log;
  // pos has one number of two and size two of five; both names run to 200 characters; flags
  // overflow 32 bits; max_life_particles is negative.
  DeclaredParticles declared("<particle id='" + longName + "' pos='4' size='1 2' tex_id='" + longName +
                             "' flags='99999999999' max_life_particles='-3'/>");
  // The single declaration is record 0.
  const ParticleDesc& d = CParticlesLoader::Instance()->GetRecords()[0];
  EXPECT_EQ(d.pos.x, 4);
  EXPECT_EQ(d.pos.y, 0);
  EXPECT_EQ(d.size[1], 2);
  EXPECT_EQ(d.size[2], 0);
  // An id field of 88 slots keeps 87 characters.
  EXPECT_EQ(d.id.GetSize(), 87u);
  EXPECT_EQ(d.tex_id.GetSize(), 87u);
  // Truncation is logged under level 2 with the full original name.
  EXPECT_TRUE(log.Contains("[particle][2]: particle name '" + longName + "' is cut to 87 characters")) << log.Text();
  // 99999999999 does not fit in 32 bits and is held at 0xFFFFFFFF.
  EXPECT_EQ(d.flags, 0xFFFFFFFFu);
  // A negative count is kept as written, not clamped to zero.
  EXPECT_EQ(d.max_life_particles, -3);
  // The search matches the cut name, because the cut name is what was stored.
  EXPECT_NE(CParticlesLoader::Instance()->Find(Id(longName.substr(0, 87).c_str())), nullptr);
}

TEST(ParticleDeclarations, ParticleElementsAtAnyDepthAreFoundSortedById) {
  // The `other` element carries id z but is not a particle, so it is skipped. Particles inside
  // `group` and `deeper` are still collected.
  DeclaredParticles declared(
      "<particle id='m'/><group><particle id='c' emission='1'/><other id='z'/>"
      "<deeper><particle id='x'/></deeper></group><particle id='a'/><particle id='c' emission='2'/>");
  const CParticlesLoader& loader = *CParticlesLoader::Instance();
  // Five particles result: m, c, x, a and the second c.
  ASSERT_EQ(loader.GetCount(), 5u);
  const char* order[] = {"a", "c", "c", "m", "x"};
  // Records are stored sorted by id regardless of document order; the two c records sit side by
  // side.
  for (u32 i = 0; i < 5; ++i) EXPECT_STREQ(loader.GetRecords()[i].id.c_str(), order[i]) << i;
  for (const char* id : {"a", "m", "x"}) {
    ASSERT_NE(loader.Find(Id(id)), nullptr) << id;
    EXPECT_STREQ(loader.Find(Id(id))->id.c_str(), id);
  }
  // Both records of a repeated id stay; the search finds one of them.
  ASSERT_NE(loader.Find(Id("c")), nullptr);
  // Which of the two c records comes back is not pinned down, only that the result has that id.
  EXPECT_STREQ(loader.Find(Id("c"))->id.c_str(), "c");
  // Each probe misses in a different way. The empty id misses, b falls between a and c, z appears
  // only on a non-particle element, and mm extends an existing id.
  for (const char* id : {"", "b", "z", "mm"}) EXPECT_EQ(loader.Find(Id(id)), nullptr) << id;
}

// A cut file would compile to a dump the game then prefers over the XML: it declares nothing,
// and the log says where it is damaged.
TEST(ParticleDeclarations, ADamagedDocumentDeclaresNothingAndIsLoggedWithItsLine) {
  CParticlesLoader& loader = *CParticlesLoader::Instance();
  const struct {
    const char* name;
    std::string text;
    const char* line;
  } cases[] = {
      {"cut inside an element", "<?xml version=\"1.0\"?>\n<particles><particle id='first'/><particle id='sec",
       "[particle][3]: 'properties/particle.xml' is damaged at line 2: an attribute value is not closed"},
      {"not XML at all", "particle id='first'",
       "[particle][3]: 'properties/particle.xml' is damaged at line 1: no XML declaration"},
      {"empty file", "", "[particle][3]: 'properties/particle.xml' is empty or cannot be read"},
  };
  // Each case gets a fresh folder and captures only its own log.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkingFolder folder;
    folder.Put("properties/particle.xml", c.text);
    LogCapture log;
    // Load still reports success; the damage shows only as zero records and the level-3 log line.
    EXPECT_TRUE(loader.Load());
    EXPECT_EQ(loader.GetCount(), 0u);
    EXPECT_TRUE(log.Contains(c.line)) << log.Text();
    // Release empties the process-wide loader so the next case starts clean.
    loader.Release();
  }
}

TEST(ParticleDeclarations, TheSingleFileWinsOverTheFolder) {
  CParticlesLoader& loader = *CParticlesLoader::Instance();
  {
    WorkingFolder folder;
    // b.xml is written before a.xml, and notes.txt is not an .xml file, so only two particles are
    // loaded.
    folder.Put("properties/particles/b.xml", ParticleXml("<particle id='from_b'/>"));
    folder.Put("properties/particles/a.xml", ParticleXml("<particle id='from_a'/>"));
    folder.Put("properties/particles/notes.txt", ParticleXml("<particle id='from_txt'/>"));
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.GetCount(), 2u);
    EXPECT_NE(loader.Find(Id("from_a")), nullptr);
    EXPECT_NE(loader.Find(Id("from_b")), nullptr);
    // Adding the single file to the same folder and reloading replaces the folder's two records
    // with its one.
    folder.Put("properties/particle.xml", ParticleXml("<particle id='single'/>"));
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.GetCount(), 1u);
    EXPECT_NE(loader.Find(Id("single")), nullptr);
  }
  {
    // No declarations at all: an empty block, so a look-up simply finds nothing.
    WorkingFolder empty;
    // With no files at all, Load succeeds with an empty block, and Find returns null without
    // asserting.
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.GetCount(), 0u);
    EXPECT_EQ(loader.Find(Id("single")), nullptr);
  }
  // After Release there is no block at all. Find then raises the `m_Data != 0` assertion and still
  // returns null.
  loader.Release();
  AssertionRecorder asserts;
  EXPECT_EQ(loader.Find(Id("single")), nullptr);
  EXPECT_TRUE(asserts.Saw("m_Data != 0"));
}

// Writes the declarations through the tool's path (compile, save) and returns the bytes.
std::string CompiledBindump(const std::string& _elements) {
  // The folder is restored when the function returns, after ReadFile in the return expression has
  // already read the dump.
  WorkingFolder folder;
  folder.Put("properties/particle.xml", ParticleXml(_elements));
  // A local loader compiles and saves, leaving the process-wide instance untouched.
  CParticlesLoader loader;
  EXPECT_TRUE(loader.LoadXml());
  EXPECT_TRUE(loader.SaveBindump());
  return ReadFile("properties/particles.bindump");
}

TEST(ParticleDeclarations, TheBindumpIsUsedInPlaceInsteadOfTheXml) {
  // Two declarations give a dump of the header plus two records.
  const std::string dump = CompiledBindump(std::string(kFullDeclaration) + "<particle id='second' emission='5'/>");
  ASSERT_EQ(dump.size(), 8u + 2 * 384u);
  WorkingFolder folder;
  // The bindump and an XML file share the folder, so the test shows which of the two is read.
  folder.Put("properties/particles.bindump", dump);
  folder.Put("properties/particle.xml", ParticleXml("<particle id='xml_only'/>"));
  CParticlesLoader& loader = *CParticlesLoader::Instance();
  ASSERT_TRUE(loader.Load());
  // Not owned means the block is the loaded file data used in place, not a compiled copy.
  EXPECT_FALSE(loader.IsOwned());
  // `xml_only` exists only in the XML, so its absence proves the XML was not read.
  EXPECT_EQ(loader.Find(Id("xml_only")), nullptr);
  ASSERT_NE(loader.Find(Id("second")), nullptr);
  EXPECT_EQ(loader.Find(Id("second"))->emission, 5);
  // Loading the tool's output gives the declarations that compiling gives, byte for byte.
  EXPECT_EQ(Block(loader), dump);
  // Only a compiled block is written back.
  EXPECT_FALSE(loader.SaveBindumpAs("again.bindump"));
  loader.Release();
}

TEST(ParticleDeclarations, DamagedBindumpsAreRefusedWhole) {
  // This is a valid two-record dump (a, b) from which each damaged variant below is derived.
  const std::string dump = CompiledBindump("<particle id='a'/><particle id='b'/>");
  ASSERT_EQ(dump.size(), 8u + 2 * 384u);
  std::string wrongMagic = dump;
  // Byte 3 holds the format revision, which the log then reports as 2.
  wrongMagic[3] = 2;
  std::string badHash = dump;
  // Offset 4 of the second record is altered, the byte the `a name without its hash` case targets.
  badHash[8 + 384 + 4] ^= 0x5A;
  std::string overlongName = dump;
  // A size byte of 100 exceeds the 87 characters a name field keeps.
  overlongName[8] = 100;
  std::string countTooLarge = dump;
  // Byte 4 carries the record count, raised from 2 to 3 while only two records follow.
  countTooLarge[4] = 3;
  const struct {
    const char* name;
    std::string bytes;
    bool accepted;
    int revision;
  } cases[] = {
      {"whole records", dump, true, 1},
      {"383 spare bytes", dump + std::string(383, '\0'), true, 1},
      {"one byte short", dump.substr(0, dump.size() - 1), false, 1},
      {"one record more than the count", dump + std::string(384, '\0'), false, 1},
      {"count past the records", countTooLarge, false, 1},
      {"header only, count 2", dump.substr(0, 8), false, 1},
      {"shorter than the header", dump.substr(0, 5), false, 1},
      {"another revision", wrongMagic, false, 2},
      {"a name without its hash", badHash, false, 1},
      {"a name longer than its field", overlongName, false, 1},
  };
  // 383 trailing bytes, less than a whole record, are tolerated. A full extra record is not, since
  // it disagrees with the count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkingFolder folder;
    folder.Put("properties/particles.bindump", c.bytes);
    // The XML also declares `a`, so a refused dump is shown not to fall back to it.
    folder.Put("properties/particle.xml", ParticleXml("<particle id='a'/>"));
    LogCapture log;
    AssertionRecorder asserts;
    CParticlesLoader& loader = *CParticlesLoader::Instance();
    EXPECT_TRUE(loader.Load());
    // Loading a system by id is the game-side check that the declarations are usable.
    CParticleSystem system(NewTimer());
    EXPECT_EQ(system.LoadById(Id("a")), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(loader.GetCount(), 2u);
      // An accepted dump raises no message box.
      EXPECT_FALSE(log.Contains("[message]"));
    } else {
      // No declarations, not even the XML's: the box says which revision the file holds.
      EXPECT_EQ(loader.GetData(), nullptr);
      EXPECT_TRUE(log.Contains("'properties/particles.bindump' has wrong format version or is corrupted.\n"
                               "Supported format: 1, format in bindump: " + std::to_string(c.revision)))
          << log.Text();
      EXPECT_TRUE(log.Contains("[particle][3]: cannot load particle: a")) << log.Text();
      // The system's look-up on the missing block trips the `m_Data != 0` assertion.
      EXPECT_TRUE(asserts.Saw("m_Data != 0"));
    }
    // Release resets the shared loader between cases.
    loader.Release();
  }
}

TEST(ParticleDeclarations, SystemsAskedForUnknownOrEmptyIdsLoadNothing) {
  // The texture id names nothing declared, to show that a system still loads without its texture.
  DeclaredParticles declared("<particle id='known' tex_id='no_such_texture' emission='10' "
                             "max_life_particles='20' life_time_max='500' flags='2048'/>");
  LogCapture log;
  CParticleSystem system(NewTimer());
  EXPECT_FALSE(system.LoadById(Id("")));
  EXPECT_FALSE(system.LoadById(Id("unknown")));
  EXPECT_TRUE(log.Contains("[particle][3]: cannot load particle: unknown"));
  EXPECT_FALSE(log.Contains("cannot load particle: \n"));
  // A missing texture is logged at level 2 but does not stop the load; the system simply has no
  // texture.
  EXPECT_TRUE(system.LoadById(Id("known")));
  EXPECT_TRUE(log.Contains("[particle][2]: texture not found: no_such_texture")) << log.Text();
  EXPECT_EQ(system.GetTexture(), nullptr);
  EXPECT_STREQ(system.GetId().c_str(), "known");
}

}  // namespace
