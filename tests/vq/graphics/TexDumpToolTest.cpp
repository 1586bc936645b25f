/*
 * Checks that alpha masks built from texture declarations report each declared image's per-pixel
 * opacity. One test builds the masks in-process with BuildAlphaMasks from a loaded XML; the other
 * runs the k47_texdump tool, which writes a resources bindump and a texturesalpha bindump next to
 * the XML. Both tests read the results back and share the same opacity checks. WriteDataFolder
 * lays out a PNG, an LZO-packed PVR and a resources.xml naming both in a temporary folder. The
 * in-process test passes absolute paths through the prefix, and the tool test passes relative
 * ones.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestSupport.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/graphics/AlphaMaskBuilder.h"
#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/PVRFixtures.h"
#include "vq/graphics/Texture.h"

using vq::u32;
using vq::core::CTextureDeclarationsLoader;
using vq::graphics::CAlphaMasks;
using Id = vq::String<char, 88>;

namespace {

// A 4x2 RGBA PNG whose left half is transparent, and a 2x2 ARGB PVR with one opaque pixel.
void WriteDataFolder(const k47test::TempDir& _dir, const std::string& _prefix) {
  // Columns 0 and 1 get alpha 0 and columns 2 and 3 get alpha 255, so the image's right half, x >=
  // 2, is opaque on both rows.
  k47test::PngLayout png;
  png.width = 4;
  png.height = 2;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) png.rows.insert(png.rows.end(), {255, 0, 0, static_cast<unsigned char>(x < 2 ? 0 : 255)});
  k47test::WriteFile(_dir.File("gfx/half.png"), k47test::EncodePng(png));
  // 2 x 2 pixels at four bytes each is 16 bytes; left zeroed, every pixel but the first has alpha
  // 0.
  std::string pvrPixels(16, '\0');
  pvrPixels[3] = char(0xFF);  // pixel (0, 0): alpha is the top byte of its ARGB word
  // The PVR image is 2 x 2 and is packed with LZO before it is written.
  k47test::WriteFile(_dir.File("gfx/dot.pvrlzo"), k47test::MakePvrLzo(k47test::MakePvr(5, 2, 2, pvrPixels)));
  // The prefix goes before every path. 'right' is the part of half.png starting at x 2 that is 2
  // wide, which is its opaque half. 'dot' is the whole PVR.
  k47test::WriteFile(_dir.File("properties/resources.xml"),
                     "<?xml version=\"1.0\"?>\n<resources><surfaces>"
                     "<surface path='" + _prefix + "gfx/half.png'/><surface path='" + _prefix + "gfx/dot.pvrlzo'/>"
                     "</surfaces><group id='g'><image id='half' path='" + _prefix + "gfx/half.png'/>"
                     "<image id='right' path='" + _prefix + "gfx/half.png'><part rect_x='2' rect_y='0' rect_w='2' rect_h='2'/></image>"
                     "<image id='dot' path='" + _prefix + "gfx/dot.pvrlzo'/></group></resources>");
}

// Mask coordinates are relative to each image. For 'right', (0, 0) is PNG pixel (2, 0), which is
// opaque; for 'dot', only (0, 0) has a set alpha byte.
void ExpectMasks(const CAlphaMasks& _masks) {
  EXPECT_FALSE(_masks.IsOpaque(Id("half"), 0, 0));
  EXPECT_TRUE(_masks.IsOpaque(Id("half"), 3, 1));
  EXPECT_TRUE(_masks.IsOpaque(Id("right"), 0, 0));
  EXPECT_TRUE(_masks.IsOpaque(Id("dot"), 0, 0));
  EXPECT_FALSE(_masks.IsOpaque(Id("dot"), 1, 1));
}

}  // namespace

TEST(AlphaMaskBuilder, MasksFollowTheDeclaredTexturesPixels) {
  k47test::TempDir dir;
  WriteDataFolder(dir, dir.Path() + "/");
  CTextureDeclarationsLoader declarations;
  ASSERT_TRUE(declarations.LoadXml(dir.File("properties/resources.xml").c_str()));
  const auto* dot = declarations.GetDesc(*declarations.Find(Id("dot")));
  EXPECT_EQ(dot->width, 2);
  EXPECT_EQ(declarations.GetSurfaces()[0].internal_format, 1);
  // Preset to a nonzero value so the check shows that BuildAlphaMasks writes the count; zero means
  // no declared image was skipped.
  u32 skipped = 99;
  const std::string bytes = vq::graphics::BuildAlphaMasks(declarations, &skipped);
  EXPECT_EQ(skipped, 0u);
  CAlphaMasks masks;
  ASSERT_TRUE(masks.LoadFromMemory(bytes.data(), u32(bytes.size())));
  ExpectMasks(masks);
  // The texture overload finds the mask through the declaration set on the texture: x 2 is in the
  // opaque half and x 1 is not.
  vq::graphics::CTexture half;
  half.SetDeclaredData(declarations.GetDesc(*declarations.Find(Id("half"))));
  EXPECT_TRUE(masks.IsOpaque(&half, 2, 0));
  EXPECT_FALSE(masks.IsOpaque(&half, 1, 0));
}

TEST(TexDumpTool, WritesBothBindumpsFromTheXml) {
  k47test::TempDir dir;
  // An empty prefix leaves the XML paths relative to the data folder handed to the tool.
  WriteDataFolder(dir, "");
  const std::string command = std::string(K47_BINARY_DIR) + "/k47_texdump '" + dir.Path() + "' > /dev/null";
  // std::system returns 0 here only when the tool exits successfully.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string resources = k47test::ReadFile(dir.File("properties/resources.bindump"));
  CTextureDeclarationsLoader declarations;
  ASSERT_TRUE(declarations.LoadBindumpFromMemory(resources.data(), u32(resources.size())));
  ASSERT_NE(declarations.Find(Id("half")), nullptr);
  EXPECT_EQ(declarations.GetDesc(*declarations.Find(Id("half")))->width, 4);
  const std::string alpha = k47test::ReadFile(dir.File("properties/texturesalpha.bindump"));
  CAlphaMasks masks;
  ASSERT_TRUE(masks.LoadFromMemory(alpha.data(), u32(alpha.size())));
  ExpectMasks(masks);
}
