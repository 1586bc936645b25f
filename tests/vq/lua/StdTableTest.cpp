// The table std: its numeric functions, the generator behind rand, and number reading that
// ignores the process's locale.
#include <clocale>
#include <cstdlib>
#include <string>

#include "LuaTestFixture.h"
#include "support/TestSupport.h"
#include "vq/lua/StdLuaBind.h"

namespace k47test {
namespace {

// Adds the std table on top of the base fixture's bindings, and expects BindStd to succeed.
class StdTableTest : public LuaTest {
 protected:
  void SetUp() override {
    LuaTest::SetUp();
    Bind([](vexbind::CHost& _host) { EXPECT_TRUE(vexbind::std_bind::BindStd(&_host)); });
  }
};

TEST_F(StdTableTest, HoldsTheStringClassesAndTwentyOneFunctions) {
  // Sorting the names makes the text independent of the order pairs visits keys. The expected list
  // holds 21 functions.
  Run("names = {} for k, v in pairs(std) do if type(v) == 'function' then names[#names + 1] = k end end "
      "table.sort(names) names = table.concat(names, ' ')");
  ExpectResults({
      {"names",
       "abs acos asin atan atan2 atof ceil cos cosh exp floor log log10 pow rand sin sinh sqrt srand tan tanh"},
      {"type(std.string)", "table"},
      {"type(std.wstring.const_reverse_iterator)", "table"},
      {"std.floor == math.floor", "false"},
  });
}

TEST_F(StdTableTest, FunctionsGiveTheStandardResults) {
  // A boolean argument is read as 1 or 0, and ceil(-0.5) prints as -0. sqrt(-1) gives NaN, which
  // is unequal to itself. atof reads the leading number ("2.5e1x" gives 25) and gives 0 for text
  // without a number or for nil.
  ExpectResults({
      {"std.sqrt(16)", "4"},
      {"std.sqrt(true)", "1"},
      {"std.floor(false)", "0"},
      {"std.abs(-3.5)", "3.5"},
      {"std.floor(-0.5)", "-1"},
      {"std.ceil(-0.5)", "-0"},
      {"std.pow(2, 10)", "1024"},
      {"std.pow(2, 0.5) == std.sqrt(2)", "true"},
      {"string.format('%.7f', std.atan2(1, 0))", "1.5707963"},
      {"string.format('%.7f', std.atan(1) * 4)", "3.1415927"},
      {"std.sin(0) + std.cos(0) + std.tan(0)", "1"},
      {"std.asin(1) == std.acos(0)", "true"},
      {"std.sinh(0) + std.cosh(0) + std.tanh(0)", "1"},
      {"std.exp(0) + std.log(1) + std.log10(100)", "3"},
      {"std.sqrt(-1) ~= std.sqrt(-1)", "true"},
      {"std.log(0)", "-inf"},
      {"std.atof('2.5e1x')", "25"},
      {"std.atof(' -0.5')", "-0.5"},
      {"std.atof('abc')", "0"},
      {"std.atof(nil)", "0"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

TEST_F(StdTableTest, RandRepeatsItsSequenceAfterSrand) {
  // These numbers pin the generator's sequence for seeds 1 and 0, so replacing the generator fails
  // here.
  Run("std.srand(1); a, b, c = std.rand(), std.rand(), std.rand(); std.srand(0); z = std.rand()");
  ExpectResults({{"a", "41"}, {"b", "18467"}, {"c", "6334"}, {"z", "38"}});
  // Even with a negative seed, 1000 draws all stay within 0 to 32767 and are not all equal.
  Run("std.srand(-1); lo, hi = 32767, 0 for i = 1, 1000 do local r = std.rand() "
      "if r < lo then lo = r end if r > hi then hi = r end end");
  ExpectResults({{"lo >= 0 and hi <= 32767 and hi > lo", "true"}});
}

TEST_F(StdTableTest, ArgumentsOfTheWrongKindAreRefused) {
  // No conversion is made from text to double or from a number to const char*, and a missing
  // argument is refused. x stays nil because none of the assignments run.
  ExpectReports({
      {"x = std.sqrt('16')",
       "Can't match function to call std.sqrt, candidates are:\nstd.sqrt(double)\nParameters are:\n* string\n"
       "Caused by: no one can be used.\n"},
      {"x = std.atof(12)",
       "Can't match function to call std.atof, candidates are:\nstd.atof(const char*)\nParameters are:\n* number\n"
       "Caused by: no one can be used.\n"},
      {"x = std.pow(2)",
       "Can't match function to call std.pow, candidates are:\nstd.pow(double, double)\nParameters are:\n* number\n"
       "Caused by: no one can be used.\n"},
  });
  ExpectResults({{"x", "nil"}});
}

// A locale whose decimal mark is a comma must not change what scripts read. The machine may
// have none installed: one is compiled into a temporary folder for the test.
TEST_F(StdTableTest, AtofReadsTheCLocaleWhateverTheProcessUses) {
  TempDir locales;
  const std::string command = "localedef -i de_DE -f UTF-8 " + locales.File("de_DE.UTF-8") + " >/dev/null 2>&1";
  // The test is skipped rather than failed when the locale cannot be built.
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot make a locale with a decimal comma";
  const char* oldPath = std::getenv("LOCPATH");
  const std::string previousPath = oldPath ? oldPath : "";
  // Copied into a string, since the next setlocale call may overwrite the text setlocale returned.
  const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
  // LOCPATH makes the C library look for the locale in the temporary folder.
  setenv("LOCPATH", locales.Path().c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  // Under the comma locale the C library stops at the point, giving 2.
  const double libraryReads = std::atof("2.5");
  const double scriptReads = Number("std.atof('2.5') * 2");
  // The locale and LOCPATH are restored before the checks, so later tests run in the previous
  // locale.
  std::setlocale(LC_NUMERIC, previous.c_str());
  if (oldPath) {
    setenv("LOCPATH", previousPath.c_str(), 1);
  } else {
    unsetenv("LOCPATH");
  }
  EXPECT_EQ(libraryReads, 2.0) << "the locale reads a comma, so the C library stops at the point";
  EXPECT_EQ(scriptReads, 5.0);
}

}  // namespace
}  // namespace k47test
