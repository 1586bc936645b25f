// Calling the table of a class that scripts only receive: the renderer's, the timers' and the
// application's classes answer with the binding layer's constructor mismatch report and an
// empty candidate list; the other classes without constructors leave Lua's own error.
#include "MiscBindFixture.h"

namespace k47test {
namespace {

class ConstructorlessClassBindTest : public BoundLuaTest {};

TEST_F(ConstructorlessClassBindTest, CallingTheTableFailsWithTheBindingsReportOrLuasError) {
  const char* const refused[] = {
      "vq.graphics.UVRect",
      "vq.graphics.Resolution",
      "vq.graphics.CRenderer",
      "vq.graphics.CFont",
      "vq.graphics.CRenderer.ResolutionsT.iterator",
      "vq.graphics.CRenderer.ResolutionsT.const_iterator",
      "vq.graphics.CRenderer.ResolutionsT.reverse_iterator",
      "vq.graphics.CRenderer.ResolutionsT.const_reverse_iterator",
      "vq.core.CTimer",
      "vq.core.CGroupTimer",
      "vq.core.CTimeManager",
      "vq.core.CApplication",
      "vq.core.CTextureManager",
      "vq.core.CFontManager",
      "vq.core.CAudioManager",
  };
  for (const char* name : refused) {
    for (const std::string& arguments : {std::string(), std::string("1, 'x'")}) {
      const std::string chunk = std::string("x = ") + name + "(" + arguments + ")";
      Errors().clear();
      Host().Run(chunk);
      ASSERT_EQ(Errors().size(), 1u) << chunk;
      const std::string described = arguments.empty() ? "None\n" : "* number\n* string\n";
      EXPECT_EQ(Errors()[0], std::string("Can't match constructor to create ") + name +
                                 ", candidates are:\nParameters are:\n" + described + "Caused by: no one can be used.")
          << chunk;
    }
  }
  const std::pair<const char*, const char*> luaErrors[] = {
      {"vq.graphics.CSurface", "CSurface"},
      {"vq.graphics.CFlash", "CFlash"},
      {"vq.gui.CTreeWidget.SelectedNodesT.iterator", "iterator"},
      {"vq.misc.CRefCountedObj", "CRefCountedObj"},
  };
  for (const auto& c : luaErrors) {
    const std::string chunk = std::string("x = ") + c.first + "()";
    Errors().clear();
    EXPECT_FALSE(Host().Run(chunk)) << chunk;
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_NE(Errors()[0].find(std::string("attempt to call field '") + c.second + "' (a table value)"),
              std::string::npos)
        << Errors()[0];
  }
}

}  // namespace
}  // namespace k47test
