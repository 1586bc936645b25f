// The free functions of qe as scripts call them: texts, clip lookups, the pixel test and the
// tree node numbers.
#include <string>

#include "quest/bind/QuestBindTestSupport.h"
#include "quest/TreeNode.h"
#include "quest/Scene.h"
#include "vq/graphics/Surface.h"

namespace k47test {
namespace {

using QuestFunctionsBindTest = QuestBindTest;

TEST_F(QuestFunctionsBindTest, TextFunctionsFormatAndReplaceDollars) {
  // Makes a format of 1100 x's followed by %i. The result is expected cut to 1022 characters,
  // shorter than the 1101 it would otherwise print.
  const std::string longFormat = "'" + std::string(1100, 'x') + "%i'";
  // ReplaceDollarByS turns each '$' into 'S': '$$a$sS' gives 'SSaSsS', and an empty text stays
  // empty.
  ExpectResults({
      {"tostring(qe.ReplaceDollarByS(''))", ""},
      {"tostring(qe.ReplaceDollarByS('$$a$sS'))", "SSaSsS"},
      {"tostring(qe.StringFormat('%i-%i-%i', 1, 2, 3))", "1-2-3"},
      {"tostring(qe.StringFormat('%02i:%02i', 5, 7))", "05:07"},
      {"tostring(qe.StringFormat('[%s]', 'text'))", "[text]"},
      {"tostring(qe.StringFormat('%i', 42))", "42"},
      // Hostile formats read only the arguments given; %n is a plain letter.
      {"tostring(qe.StringFormat('%s%s%n%i', 7))", "n"},
      {("#tostring(qe.StringFormat(" + longFormat + ", 1))").c_str(), "1022"},
  });
  // The hostile format above printed nothing it was not given: no text where an int stood.
  EXPECT_EQ(Eval("tostring(qe.StringFormat('%i%s', 7))").find("7"), 0u);
  // gtest builds the message only when the check fails, so Errors()[0] is read only when there is
  // an error.
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(QuestFunctionsBindTest, ClipTimeAndObjectLookups) {
  CQuestClips clips;
  vq::misc::anim::CClip lamp, loops;
  ASSERT_TRUE(lamp.Load("lamp", true));
  ASSERT_TRUE(loops.Load("loops", true));
  Global("lamp", &lamp);
  Global("loops", &loops);
  // GetClipTime gives 0 for nil, -1 for the looping clip and 1200 for lamp. Clip_GetObjectById
  // gives nil for an unknown id, a nil id or a nil clip.
  ExpectResults({
      {"qe.GetClipTime(nil)", "0"},
      {"qe.GetClipTime(loops)", "-1"},
      {"qe.GetClipTime(lamp)", "1200"},
      {"qe.Clip_GetObjectById(lamp, 'nothing')", "nil"},
      {"qe.Clip_GetObjectById(lamp, nil)", "nil"},
      {"qe.Clip_GetObjectById(nil, 'glow')", "nil"},
      {"qe.Clip_GetObjectById(lamp, 'flash') ~= nil", "true"},
  });
  // The calls above left nothing on the Lua stack, which is still as the fixture recorded it.
  EXPECT_EQ(lua_gettop(L()), m_Top);
  // Pushes the very object the clip finds as "flash", so the script can compare it with what the
  // lookup returns.
  vexbind::i::PushByPtr(L(), &Host(), lamp.FindObject("flash"));
  lua_setglobal(L(), "flash");
  // Either the same Lua value, or at least the same bound type.
  EXPECT_EQ(Eval("rawequal(qe.Clip_GetObjectById(lamp, 'flash'), flash) or "
                 "__get_typeex(qe.Clip_GetObjectById(lamp, 'flash')) == __get_typeex(flash)"),
            "true");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(QuestFunctionsBindTest, TryAlphaReadsThePixelAndRefusesWhatIsOutside) {
  vq::graphics::CTexture& texture = *QuestTexture(ProbeTexture);
  texture.GetSurface()->Load();
  // The surface is loaded, yet the texture has no pixel copy until TryAlpha first asks for one.
  ASSERT_EQ(texture.GetPixelPtr(5, 5, -1), nullptr) << "the pixel copy is made on first need";
  vq::graphics::CImage probe(&texture);
  vq::graphics::CImage bare;
  Global("probe", &probe);
  Global("bare", &bare);
  // Points inside the image are tested on the probe's own pixels. Points off the image, negative
  // ones included, and an image with no texture all give false rather than an error.
  ExpectResults({
      {"qe.TryAlpha(probe, 5, 5)", "true"},
      {"qe.TryAlpha(probe, 50, 25)", "true"},
      {"qe.TryAlpha(probe, 0, 0)", "false"},
      {"qe.TryAlpha(probe, 100, 0)", "false"},
      {"qe.TryAlpha(probe, -1, 5)", "false"},
      {"qe.TryAlpha(bare, 0, 0)", "false"},
  });
  // The copy made for the first TryAlpha stays with the texture afterwards.
  EXPECT_NE(texture.GetPixelPtr(5, 5, -1), nullptr) << "the texture keeps its pixel copy";
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(QuestFunctionsBindTest, BindingAgainLeavesEveryNameCallable) {
  // Binds qe a second time over the same host. Names from several parts of the binding must still
  // work.
  qe::BindQE(Host());
  ExpectResults({
      {"tostring(qe.StringFormat('%i', 4))", "4"},
      {"tostring(qe.ReplaceDollarByS('$'))", "S"},
      {"qe.GetClipTime(nil)", "0"},
      {"__get_typeex(qe.g_QuestData.Instance())", "qe.CQuestData"},
      {"tostring(qe.CScene().GetId())", ""},
  });
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(QuestFunctionsBindTest, TreeNodeNumbersGiveLiveNodesOnly) {
  boost::intrusive_ptr<qe::CScene> scene(new qe::CScene);
  // The number of a live node. IntToIntTreeNode turns it back into that node.
  const int number = qe::TreeNodeToInt(scene.get());
  // Numbers no live node carries, here 12345 and 0, give nil.
  ExpectResults({
      {"qe.IntToIntTreeNode(12345)", "nil"},
      {"qe.IntToIntTreeNode(0)", "nil"},
      {("__get_typeex(qe.IntToIntTreeNode(" + std::to_string(number) + "))").c_str(), "qe.CTreeNode"},
  });
  // The node lives while a script value from IntToIntTreeNode holds it.
  scene.reset();
  // Collection frees the script value from the expectation above. With the scene's pointer already
  // reset, no holder is left and the number finds nothing.
  Collect();
  EXPECT_EQ(Eval("qe.IntToIntTreeNode(" + std::to_string(number) + ")"), "nil");
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

}  // namespace
}  // namespace k47test
