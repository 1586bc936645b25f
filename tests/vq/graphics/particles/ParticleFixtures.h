// What the particle tests share: declarations written as XML into a working folder, a
// record for systems built in code, and the textures the effects draw with.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/TestSupport.h"
#include "support/WorkingFolder.h"
#include "vq/core/TextureDeclarationsLoader.h"
#include "vq/core/TextureManager.h"
#include "vq/core/TimeManager.h"
#include "vq/graphics/ImageFixtures.h"
#include "vq/graphics/ParticleDesc.h"
#include "vq/graphics/ParticleRandom.h"
#include "vq/graphics/ParticleSystem.h"
#include "vq/graphics/ParticlesLoader.h"

namespace k47test {

using vq::graphics::CParticlesLoader;
using vq::graphics::CParticleSystem;
using vq::graphics::ParticleDesc;

inline std::string ParticleXml(const std::string& _elements) {
  return "<?xml version=\"1.0\"?>\n<particles>" + _elements + "</particles>";
}

// A timer of its own under the time manager's root, for a system to own.
inline vq::core::CTimer* NewTimer() { return vq::core::CTimeManager::Instance()->AttachTimer(nullptr); }

// One particle at a time from a point, standing still, living a second, on a system that
// emits for ever: tests change what they look at.
inline ParticleDesc StillPoint() {
  ParticleDesc d;
  d.id = "still";
  d.id.UpdateHash();
  d.max_life_particles = CParticleSystem::MaximumParticles;
  d.life_time_min = d.life_time_max = 1000;
  d.flags = vq::graphics::ParticleFlagContinuous;
  d.emiter_type = 2;
  d.size[vq::graphics::ParticleCurveStart] = d.size[vq::graphics::ParticleCurveMiddle] =
      d.size[vq::graphics::ParticleCurveEnd] = 1;
  return d;
}

// The same, but emitting _count particles once, on the first update after a reset.
inline ParticleDesc StillBurst(float _count, vq::u32 _flags = 0) {
  ParticleDesc d = StillPoint();
  d.flags = vq::graphics::ParticleFlagBurst | _flags;
  d.emission = _count;
  return d;
}

// Textures the effects draw with, declared once for the whole test program (the texture
// manager builds its table once): "spark", an 8x8 white dot fading out to its edges, and
// "flipbook", two 8x8 frames of 100 ms each (red, then green) in a looping animation.
inline void DeclareParticleTextures() {
  static bool declared = false;
  if (declared) return;
  declared = true;
  static TempDir folder;
  PngLayout spark;
  spark.width = spark.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int d2 = (2 * x - 7) * (2 * x - 7) + (2 * y - 7) * (2 * y - 7);
      const int alpha = d2 >= 64 ? 0 : 255 - d2 * 255 / 64;
      spark.rows.insert(spark.rows.end(), {255, 255, 255, static_cast<unsigned char>(alpha)});
    }
  PngLayout flipbook;
  flipbook.width = 16;
  flipbook.height = 8;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      flipbook.rows.insert(flipbook.rows.end(), {static_cast<unsigned char>(x < 8 ? 255 : 0),
                                                 static_cast<unsigned char>(x < 8 ? 0 : 255), 0, 255});
  WriteFile(folder.File("spark.png"), EncodePng(spark));
  WriteFile(folder.File("flipbook.png"), EncodePng(flipbook));
  const std::string spark_path = folder.File("spark.png"), flip_path = folder.File("flipbook.png");
  WriteFile(folder.File("resources.xml"),
            "<?xml version=\"1.0\"?>\n<resources><surfaces><surface path='" + spark_path +
                "'/><surface path='" + flip_path + "'/></surfaces><group id='particles'>"
                "<image id='spark' path='" + spark_path + "'/><image id='flipbook' path='" + flip_path +
                "' anim_type='loop' cols='2' rows='1' frame_delay='100,100'/></group></resources>");
  auto& declarations = *vq::core::CTextureDeclarationsLoader::Instance();
  ASSERT_TRUE(declarations.LoadXml(folder.File("resources.xml").c_str()));
  vq::core::CTextureManager::Instance()->CreateTextureInfo(&declarations);
}

// The given particle elements as properties/particle.xml of a fresh working folder, loaded
// by the process-wide loader; the loader is emptied again at the end.
class DeclaredParticles {
 public:
  explicit DeclaredParticles(const std::string& _elements) {
    m_Folder.Put("properties/particle.xml", ParticleXml(_elements));
    CParticlesLoader::Instance()->Load();
  }
  ~DeclaredParticles() { CParticlesLoader::Instance()->Release(); }

 private:
  WorkingFolder m_Folder;
};

}  // namespace k47test
