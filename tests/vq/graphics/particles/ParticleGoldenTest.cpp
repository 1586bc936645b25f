// Sixty updates of one effect that uses every random draw (an ellipse emitter moving along a
// path, wind by size, spin side, colour and size variation), compared particle by particle
// with committed values: any change in the order of draws or in the formulas shows here.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ParticleFixtures.h"

namespace {

using namespace k47test;
using namespace vq;
using namespace vq::graphics;

// The effect under test. Every attribute value here feeds the random draws and formulas compared
// below, so changing any of them changes the particles and the stored file has to be written
// again.
const char kGoldenEffect[] =
    "<particle id='golden' pos='400 300' direction='0.3' spread='1.2' start_speed_max='120' "
    "start_speed_min='40' rad_acc_max='20' rad_acc_min='-20' tang_acc_max='30' tang_acc_min='10' "
    "grav_max='60' grav_min='30' wind_max='15' wind_min='5' life_time_max='1500' life_time_min='600' "
    "max_life_particles='200' emission='60' system_life_time='10000' flags='3284992' "
    "wind_direction='0.4' emiter_type='1' emiter_size='40 20' emiter_angle='0.2' "
    "spin='0 2 4 0.5 0.2' size='0.5 1.2 0.2 0.3 0.1' start_color='4294934592' mid_color='3238002560' "
    "end_color='2113791' var_color='4282400832' base_var_color='537923600'/>";

// One particle's compared state. The twelve colour bytes hold the start, middle and end colours,
// four bytes each, in that order (filled this way in the loop at the end of the test).
struct Snapshot {
  float x, y, size;
  int life, age;
  int colors[12];
};

// Formats a snapshot as one space-separated line. %.9g prints enough digits for a float to be read
// back as the same float, so what Parse reads from the file matches the value that was written.
std::string Line(const Snapshot& _s) {
  char text[256];
  std::snprintf(text, sizeof(text), "%.9g %.9g %.9g %d %d", _s.x, _s.y, _s.size, _s.life, _s.age);
  std::string line = text;
  for (int c : _s.colors) line += " " + std::to_string(c);
  return line;
}

// Reads the fields in the order Line writes them. It returns false if any field is missing or not
// a number, because the stream's fail state stays set once it is raised. Tokens after the twelfth
// colour are ignored.
bool Parse(const std::string& _line, Snapshot& _s) {
  std::istringstream in(_line);
  in >> _s.x >> _s.y >> _s.size >> _s.life >> _s.age;
  for (int& c : _s.colors) in >> c;
  return !in.fail();
}

TEST(ParticleGolden, SixtyUpdatesMatchTheCommittedValues) {
  DeclaredParticles declared(kGoldenEffect);
  // The seed is reset before the system exists, so the draws begin at the same point whichever
  // tests ran earlier.
  CParticleRandom::SetSeed(CParticleRandom::InitialSeed);
  CParticleSystem system(NewTimer());
  ASSERT_TRUE(system.LoadById("golden"));
  // Sixty frames of 50 ms make 3 s. Each frame the emitter moves 4 px right while y cycles through
  // 300..309; for example, frame 13 sets (452, 303). Each update therefore spreads its births
  // along a short path.
  for (int frame = 0; frame < 60; ++frame) {
    system.SetLocation(400.0f + 4.0f * float(frame), 300.0f + float(frame % 10));
    system.Update(50);
  }
  std::vector<Snapshot> got;
  // Only the first GetLifeParticlesCount pool entries are live.
  for (u16 i = 0; i < system.GetLifeParticlesCount(); ++i) {
    const CParticleSystem::Particle& p = system.GetParticles()[i];
    Snapshot s{p.position.x, p.position.y, p.size, p.life, p.age, {}};
    for (int c = 0; c < 4; ++c) {
      s.colors[c] = p.start_color[c];
      s.colors[4 + c] = p.mid_color[c];
      s.colors[8 + c] = p.end_color[c];
    }
    got.push_back(s);
  }
  // Requires a population large enough that the committed file checks many particles rather than a
  // few.
  ASSERT_GT(got.size(), 40u);

  const std::string path = DataPath("graphics/particles_golden.txt");
  std::ifstream in(path);
  // Writing happens when the file cannot be opened or when the variable is set to any value. The
  // test then skips instead of passing, so a fresh file is never taken as proof.
  if (!in || std::getenv("K47_WRITE_EXPECTED")) {
    // First run (or asked for): the values are written for a person to check and commit.
    std::ofstream out(path);
    for (const Snapshot& s : got) out << Line(s) << "\n";
    ASSERT_TRUE(out.good()) << path;
    GTEST_SKIP() << "wrote " << path;
  }
  std::vector<Snapshot> expected;
  for (std::string line; std::getline(in, line);) {
    Snapshot s{};
    ASSERT_TRUE(Parse(line, s)) << line;
    expected.push_back(s);
  }
  // Counts are checked first, so expected[i] is never read past its end.
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The trace shows the particle's current line in file format, ready to compare by eye.
    SCOPED_TRACE("particle " + std::to_string(i) + ": " + Line(got[i]));
    // Positions and size allow float rounding; life, age and colour bytes are integers and must
    // match exactly.
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-3);
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-3);
    EXPECT_NEAR(got[i].size, expected[i].size, 1e-5);
    EXPECT_EQ(got[i].life, expected[i].life);
    EXPECT_EQ(got[i].age, expected[i].age);
    for (int c = 0; c < 12; ++c) EXPECT_EQ(got[i].colors[c], expected[i].colors[c]) << "colour byte " << c;
  }
}

}  // namespace
