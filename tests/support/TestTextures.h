// The textures of a test program, declared once for the whole program: generated PNGs (solid
// colours, or strips of frames that animate) and existing image files, written with one
// resources.xml into a temporary folder. The texture manager builds its table once per process
// and cannot build it again, so every file of a program declares its textures at namespace
// scope and the table is built at the first use:
//
//   const k47test::CTextureDeclaration g_Red(k47test::SolidTexture("red", 100, 50, 0xFFFF0000));
//
//   TEST(..) { k47test::CTestTexturesUse textures; ... CImage image("red"); ... }
//
// Surfaces load on demand into whatever device is current (the recording device of
// CRecordingRenderer, or Mesa's OpenGL in image tests).
#pragma once
#include <string>
#include <vector>

#include "vq/misc/Types.h"

namespace k47test {

struct TestTexture {
  std::string Id;
  // The size of one frame.
  int Width = 0;
  int Height = 0;
  // 0xAARRGGBB of each frame, side by side; more than one frame loops through them unless
  // the texture is one still picture of bands.
  std::vector<vq::u32> Frames;
  bool Animated = true;
  vq::u32 FrameDelayMs = 100;
  // An existing image file instead of a generated one (its own size is used).
  std::string File;
};

TestTexture SolidTexture(const std::string& _id, int _width, int _height, vq::u32 _argb);
TestTexture StripTexture(const std::string& _id, int _width, int _height, const std::vector<vq::u32>& _frames,
                         vq::u32 _frameDelayMs = 100);
// One still picture of vertical bands, each _bandWidth wide (e.g. a frame for box drawing).
TestTexture BandsTexture(const std::string& _id, int _bandWidth, int _height, const std::vector<vq::u32>& _bands);
TestTexture FileTexture(const std::string& _id, const std::string& _path);

// Adds a texture to the program's declarations; made before the first CTestTexturesUse (at
// namespace scope).
class CTextureDeclaration {
 public:
  explicit CTextureDeclaration(const TestTexture& _texture);
};

// Builds the texture table from every declaration the first time; later calls only report
// whether that worked. A test failure says why when it did not (a table some other code built
// already, a declaration that did not load).
bool BuildTestTextures();
// The folder the generated files live in (removed when the process ends).
const std::string& TestTexturesFolder();

// Held by a test that draws declared textures, after (below) its renderer: builds the table
// when needed and, at the end, lets every surface go, so the next test's device loads them
// again.
class CTestTexturesUse {
 public:
  CTestTexturesUse();
  ~CTestTexturesUse();
  CTestTexturesUse(const CTestTexturesUse&) = delete;
  CTestTexturesUse& operator=(const CTestTexturesUse&) = delete;
  bool Ready() const { return m_Ready; }

 private:
  bool m_Ready;
};

}  // namespace k47test
