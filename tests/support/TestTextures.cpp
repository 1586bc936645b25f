#include "support/TestTextures.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "support/TestSupport.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/misc/Utf.h"

namespace k47test {

namespace {

std::vector<TestTexture>& Declarations() {
  // A function-local static is built on first use, so CTextureDeclaration objects at namespace
  // scope in other files can push into it whatever order static initialisation runs in.
  static std::vector<TestTexture> s_Declarations;
  return s_Declarations;
}

// Frames side by side, in RGBA rows.
std::string StripPng(const TestTexture& _texture) {
  // The frames go side by side in each RGBA row: 3 frames of 2x1 give a 6x1 PNG whose row is frame
  // 0 twice, then frame 1 twice, then frame 2 twice. For example, 0xFFFF0000 becomes the bytes FF,
  // 00, 00, FF.
  PngLayout png;
  const int frames = static_cast<int>(_texture.Frames.size());
  png.width = _texture.Width * frames;
  png.height = _texture.Height;
  for (int y = 0; y < _texture.Height; ++y)
    for (int frame = 0; frame < frames; ++frame) {
      const vq::u32 argb = _texture.Frames[static_cast<std::size_t>(frame)];
      for (int x = 0; x < _texture.Width; ++x)
        png.rows.insert(png.rows.end(), {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                                         static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24)});
    }
  return EncodePng(png);
}

std::string Attribute(const char* _name, const std::string& _value) {
  return std::string(" ") + _name + "='" + _value + "'";
}

bool Build() {
  vq::core::CTextureManager& manager = *vq::core::CTextureManager::Instance();
  if (manager.IsInitialised()) {
    ADD_FAILURE() << "the texture table was built before the test textures were declared";
    return false;
  }
  if (Declarations().empty()) {
    ADD_FAILURE() << "no test texture is declared";
    return false;
  }
  std::string surfaces;
  std::string images;
  std::set<std::string> paths;
  for (const TestTexture& texture : Declarations()) {
    std::string path = texture.File;
    if (path.empty()) {
      // Only a texture without File is generated, as <folder>/<Id>.png; a FileTexture keeps its
      // own path and nothing is written for it.
      path = TestTexturesFolder() + "/" + texture.Id + ".png";
      WriteFile(path, StripPng(texture));
    }
    // The set keeps one surface per path, so two ids naming the same file share one surface but
    // still get one image each.
    if (paths.insert(path).second) surfaces += "<surface" + Attribute("path", path) + "/>";
    images += "<image" + Attribute("id", texture.Id) + Attribute("path", path);
    // A single frame, or a BandsTexture, gets no animation attributes. For example, 4 frames at
    // 100 ms give cols='4' rows='1' frame_delay='100'.
    if (texture.Animated && texture.Frames.size() > 1)
      images += Attribute("anim_type", "loop") + Attribute("cols", std::to_string(texture.Frames.size())) +
                Attribute("rows", "1") + Attribute("frame_delay", std::to_string(texture.FrameDelayMs));
    images += "/>";
  }
  const std::string xml = TestTexturesFolder() + "/resources.xml";
  WriteFile(xml, "<?xml version=\"1.0\"?>\n<resources><surfaces>" + surfaces +
                     "</surfaces><group id='test_textures' flags='load_on_demand'>" + images + "</group></resources>");
  vq::core::CTextureDeclarationsLoader& loader = *vq::core::CTextureDeclarationsLoader::Instance();
  if (!loader.LoadXml(xml.c_str())) {
    ADD_FAILURE() << "the test textures' declarations did not load: " << xml;
    return false;
  }
  manager.SetAllOnDemand(true);
  manager.CreateTextureInfo(&loader);
  // Checks that every declared id actually reached the manager's table, failing the test on the
  // first one missing.
  for (const TestTexture& texture : Declarations())
    if (!manager.GetItem(texture.Id.c_str())) {
      ADD_FAILURE() << "test texture \"" << texture.Id << "\" is not in the table";
      return false;
    }
  return true;
}

}  // namespace

TestTexture SolidTexture(const std::string& _id, int _width, int _height, vq::u32 _argb) {
  return StripTexture(_id, _width, _height, {_argb});
}

TestTexture StripTexture(const std::string& _id, int _width, int _height, const std::vector<vq::u32>& _frames,
                         vq::u32 _frameDelayMs) {
  TestTexture texture;
  texture.Id = _id;
  texture.Width = _width;
  texture.Height = _height;
  texture.Frames = _frames;
  texture.FrameDelayMs = _frameDelayMs;
  return texture;
}

TestTexture BandsTexture(const std::string& _id, int _bandWidth, int _height, const std::vector<vq::u32>& _bands) {
  TestTexture texture = StripTexture(_id, _bandWidth, _height, _bands);
  texture.Animated = false;
  return texture;
}

TestTexture FileTexture(const std::string& _id, const std::string& _path) {
  TestTexture texture;
  texture.Id = _id;
  texture.File = _path;
  return texture;
}

CTextureDeclaration::CTextureDeclaration(const TestTexture& _texture) { Declarations().push_back(_texture); }

const std::string& TestTexturesFolder() {
  // The TempDir is held in a static, so the folder and every generated file are removed when the
  // process ends.
  static const std::unique_ptr<TempDir> s_Folder = std::make_unique<TempDir>();
  return s_Folder->Path();
}

bool BuildTestTextures() {
  // The static is initialised only once, so Build runs at most once per process, and every later
  // call returns that first result.
  static const bool s_Built = Build();
  return s_Built;
}

CTestTexturesUse::CTestTexturesUse() : m_Ready(BuildTestTextures()) {}

CTestTexturesUse::~CTestTexturesUse() { vq::core::CTextureManager::Instance()->ReleaseAllSurfaces(); }

}  // namespace k47test
