// The render snapshot: one recorded frame, its counters and its report file.
#include <gtest/gtest.h>

#include <dirent.h>

#include <memory>
#include <regex>

#include "RecordingDevice.h"
#include "support/TestSupport.h"
#include "vq/diag/RenderDeviceSnapshotProfile.h"
#include "vq/graphics/RenderDevice.h"

namespace {

using namespace k47test;

// Lists the entries of a folder, skipping names that begin with a dot, such as . and ... It gives
// an empty list when the folder cannot be opened.
std::vector<std::string> FilesIn(const std::string& _folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(_folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    }
    closedir(dir);
  }
  return names;
}

class SnapshotProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_Scope.CreateDevice());
    ASSERT_TRUE(m_Device->ResetStates());
    // Snapshot reports of this test go to its own temporary folder, so each test sees only the
    // file it wrote.
    vq::diag::SetSnapshotFolder(m_Dir.Path());
  }
  void TearDown() override {
    // Clears the report folder so no later snapshot is written to this fixture's temporary folder.
    vq::diag::SetSnapshotFolder("");
    for (CDeviceTexture* t : m_Textures) t->Release();
  }
  CDeviceTexture* Texture(u32 _w, u32 _h) {
    CDeviceTexture* t = nullptr;
    m_Scope.Device()->CreateTexture(_w, _h, FormatA8R8G8B8, false, &t);
    m_Textures.push_back(t);
    return t;
  }
  void Triangle(CDeviceTexture* _texture, float _size = 10) {
    // A right triangle with legs of _size, UVs spanning half the texture. The colour 0xFF102030
    // shows in the report as a=255 r=16 g=32 b=48.
    ScreenVertex v[3] = {{0, 0, 0, 1, 0xFF102030u, 0, 0, 0},
                         {_size, 0, 0, 1, 0xFF102030u, 0, 1, 0},
                         {0, _size, 0, 1, 0xFF102030u, 0, 0, 1}};
    m_Device->SetTexture(0, _texture);
    m_Device->PushVertices(PrimitiveTriangleList, v, 3);
  }
  // Records one frame drawn by _draw and returns the report's text.
  template <class F>
  std::string Record(F _draw) {
    // The request must come before BeginScene. After Present it has been consumed and exactly one
    // report file exists.
    m_Device->RequestSnapshot();
    EXPECT_TRUE(m_Device->BeginScene());
    _draw();
    EXPECT_TRUE(m_Device->Present());
    EXPECT_FALSE(m_Device->IsSnapshotRequested());
    auto files = FilesIn(m_Dir.Path());
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? "" : ReadFile(m_Dir.File(files[0]));
  }

  RecordingDeviceScope m_Scope;
  std::unique_ptr<CRenderDevice> m_Device = std::make_unique<CRenderDevice>();
  std::vector<CDeviceTexture*> m_Textures;
  TempDir m_Dir;
};

TEST_F(SnapshotProfileTest, OneTextureDrawnThreeTimesIsOneChange) {
  CDeviceTexture* a = Texture(64, 64);
  std::string report = Record([&] {
    for (int i = 0; i < 3; ++i) Triangle(a);
  });
  EXPECT_NE(report.find("Total sub-optimal texture changes (non-batching): 0\n"), std::string::npos) << report;
  // Three draws of the same 64x64 texture (16384 texels) show one change and no sub-optimal ones.
  // The zero-texture row is listed separately.
  EXPECT_NE(report.find("  2,   64,   64,   16384,  1,      9,"), std::string::npos) << report;
  EXPECT_NE(report.find("  1,    0,    0,       0,  1,      0,      0,      0,       0,    0.00, zero texture\n"),
            std::string::npos) << report;
}

TEST_F(SnapshotProfileTest, ReturningToAnEarlierTextureIsSubOptimal) {
  CDeviceTexture* a = Texture(64, 64);
  CDeviceTexture* b = Texture(32, 32);
  std::string report = Record([&] {
    Triangle(a);
    Triangle(b);
    Triangle(a);
  });
  // Going back to a after b is counted as sub-optimal, since a draw with a earlier could not be
  // batched with this one.
  EXPECT_NE(report.find("Total sub-optimal texture changes (non-batching): 1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Total texture state changes occurs: 4\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  2,   64,   64,   16384,  2,"), std::string::npos) << report;
  EXPECT_NE(report.find("texture change: #2(64x64): \n"), std::string::npos) << report;
}

TEST_F(SnapshotProfileTest, CountsPixelsTexelsAndWritesEveryVertex) {
  CDeviceTexture* a = Texture(64, 64);
  std::string report = Record([&] { Triangle(a); });
  // The triangle covers 10 * 10 / 2 = 50 pixels. Its UVs cover half of the 64x64 texture, 4096 / 2
  // = 2048 texels.
  EXPECT_NE(report.find("Total pixels rasterized: 50\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Total texels fetched: 2048\n"), std::string::npos) << report;
  EXPECT_NE(report.find("Total triangles drawn: 1\n"), std::string::npos) << report;
  EXPECT_NE(report.find("push a TriangleList with 3 vertices:\n"
                        "    >x=   0.0 y=   0.0 u=0.00 v=0.00 a=255 r= 16 g= 32 b= 48\n"
                        "     x=  10.0 y=   0.0 u=1.00 v=0.00 a=255 r= 16 g= 32 b= 48\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("blend mode change: BlendNormal\n"), std::string::npos);
  // "End of render log.\n" is 19 characters, so the report must end with it.
  EXPECT_EQ(report.rfind("End of render log.\n"), report.size() - 19);
}

TEST_F(SnapshotProfileTest, ReportIsNamedAfterTheLocalTime) {
  Record([&] { Triangle(nullptr); });
  auto files = FilesIn(m_Dir.Path());
  ASSERT_EQ(files.size(), 1u);
  // Weekday, month, a day padded to two places, hours, minutes, seconds and a four-digit year,
  // joined by underscores.
  EXPECT_TRUE(std::regex_match(files[0], std::regex("render_snapshot_at_[A-Z][a-z]{2}_[A-Z][a-z]{2}_[ _0-9]{2}_"
                                                    "[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{4}")))
      << files[0];
}

TEST_F(SnapshotProfileTest, WithoutAReportFolderNothingIsWrittenAndTheFrameEnds) {
  LogCapture log;
  vq::diag::SetSnapshotFolder("");
  m_Device->RequestSnapshot();
  ASSERT_TRUE(m_Device->BeginScene());
  // With no folder the snapshot still starts at BeginScene and ends at Present, but nothing is
  // written.
  EXPECT_TRUE(vq::diag::IsSnapshotRunning());
  ASSERT_TRUE(m_Device->Present());
  EXPECT_FALSE(vq::diag::IsSnapshotRunning());
  EXPECT_TRUE(FilesIn(m_Dir.Path()).empty());
  EXPECT_TRUE(log.Contains("render snapshot: no report folder set"));
}

}  // namespace
