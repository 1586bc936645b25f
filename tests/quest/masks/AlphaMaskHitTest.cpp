// Hit tests when the game ships texturesalpha.bindump: the masks, written by k47_texdump from
// the textures' files and loaded from the working folder, answer instead of the pixels. A
// program of its own, since the masks are loaded once per process.
#include <cstdlib>
#include <filesystem>

#include "quest/ImageObject.h"
#include "quest/QuestTestSupport.h"
#include "vq/graphics/AlphaMasks.h"
#include "vq/graphics/Surface.h"

namespace k47test {
namespace {

using qe::CImageObject;

// The process's masks, made by the tool from the program's test textures (their declarations
// name the files by absolute path).
void LoadQuestAlphaMasks() {
  static TempDir* folder = nullptr;
  if (folder) return;
  folder = new TempDir();
  ASSERT_TRUE(BuildTestTextures());
  WriteFile(folder->File("properties/resources.xml"), ReadFile(TestTexturesFolder() + "/resources.xml"));
  const std::string command = std::string(K47_BINARY_DIR) + "/k47_texdump '" + folder->Path() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder->Path());
  const bool available = vq::graphics::CAlphaMasks::Instance()->IsAvailable();
  std::filesystem::current_path(previous);
  ASSERT_TRUE(available);
}

class AlphaMaskHitTest : public QuestTest {
 protected:
  void SetUp() override {
    QuestTest::SetUp();
    LoadQuestAlphaMasks();
  }
};

TEST_F(AlphaMaskHitTest, HitsFollowTheMasksWithoutTouchingTheTexturePixels) {
  boost::intrusive_ptr<CImageObject> image(new CImageObject());
  image->SetTextureId(ProbeTexture);
  image->SetPos({300, 300});
  image->SetSize({200, 100});
  const struct {
    vq::misc::Vector<float> point;
    bool hit;
  } cases[] = {{{300, 300}, true}, {{210, 260}, true}, {{302, 300}, false}, {{401, 300}, false}};
  for (const auto& c : cases) EXPECT_EQ(image->IsContains(c.point), c.hit) << c.point.x << ", " << c.point.y;
  const vq::graphics::CTexture* texture = QuestTexture(ProbeTexture);
  EXPECT_FALSE(texture->SurfaceIsBuffer());
  EXPECT_FALSE(texture->GetSurface()->IsValid()) << "the surface was never loaded";
}

TEST_F(AlphaMaskHitTest, AnObjectWithoutItsTextureStillMisses) {
  LogCapture log;
  CImageObject image;
  image.SetTextureId("no_such_texture");
  image.SetPos({10, 10});
  image.SetSize({10, 10});
  EXPECT_FALSE(image.IsContains({10, 10}));
  EXPECT_TRUE(log.Contains("Error using texture tex_id=no_such_texture"));
}

}  // namespace
}  // namespace k47test
