// vq.misc.anim from scripts: a script loads, plays, positions and draws a declared clip as
// the engine would, reads its objects read-only, and makes image and clip-view objects of
// its own; nil where an engine member needs a value raises an error.
#include <gtest/gtest.h>

#include "support/RecordingRenderer.h"
#include "support/SteppedClock.h"
#include "vq/graphics/Color.h"
#include "vq/graphics/Renderer.h"
#include "vq/lua/ProcessWideClasses.h"
#include "vq/lua/bind/MiscBindFixture.h"
#include "vq/misc/animation/Clip.h"
#include "vq/misc/animation/ClipFixtures.h"

namespace {

using vq::misc::Vector;
using vq::misc::anim::CClip;

// The declaration loaded in SetUp: one clip 'red' of 100 x 50 with a single image object 'img' of
// texture 'red', whose key points move it from x 60 at time 0 to x 160 at time 1000 with one
// unchanged polygon; the tests below rely on these values, e.g. GetViewSize().X giving 100 and
// GetPeriodTime giving 1000.
const char* const kClips =
    "<Clips><Clip id='red' x='0' y='0' w='100' h='50'><image id='img' i_id='red' p='60 25' "
    "py='-8 -4 8 -4 8 4 -8 4' vis='true'><kp t='0' p='60 25' py='-8 -4 8 -4 8 4 -8 4' c='-1' itpl='true'/>"
    "<kp t='1000' p='160 25' py='-8 -4 8 -4 8 4 -8 4' c='-1'/></image></Clip></Clips>";

// The renderer a script reaches through test.Renderer(); SetUp points it at the recording
// renderer, and TearDown sets it back to null so no later test can draw through it.
vq::graphics::CRenderer* g_Renderer = nullptr;
vq::graphics::CRenderer* TestRenderer() { return g_Renderer; }

class ClipBindTest : public k47test::BoundLuaTest {
 protected:
  // The order matters: the clip declarations must be in place before the script's Load('red',
  // true) runs, and the renderer pointer must be set before a script can call test.Renderer(); the
  // global 'loaded' keeps Load's result for ClipValuesAreCopiesOrViewsAsDeclared.
  void SetUp() override {
    BoundLuaTest::SetUp();
    m_Clock.Frames(20);
    m_World.Clips(kClips);
    g_Renderer = &m_Frame.Renderer();
    // Adds a "test" namespace holding one function, Renderer, so scripts draw into the same
    // recording renderer that the native comparison uses.
    Bind([](vexbind::CHost& _host) {
      _host.Bind(vexbind::Namespace().AddNamespace(
          vexbind::Namespace("test").AddFunction(vexbind::Function("Renderer", &TestRenderer))));
    });
    Run("clip = vq.misc.anim.CClip(); loaded = clip.Load('red', true)");
  }
  // Script globals that hold engine objects ('o' is left set by two tests) are cleared and
  // collected while the Lua state still exists; texture surfaces are released only after the base
  // teardown.
  void TearDown() override {
    Run("clip = nil; o = nil; collectgarbage()");
    g_Renderer = nullptr;
    BoundLuaTest::TearDown();
    vq::core::CTextureManager::Instance()->ReleaseAllSurfaces();
  }

  k47test::ClipWorld m_World;
  k47test::CSteppedClock m_Clock;
  k47test::CRecordingRenderer m_Frame;
};

// Constants and class functions are read from the class tables with no instance; ReloadClips
// returns nothing, so select('#', ...) counts zero results.
TEST_F(ClipBindTest, ClassTablesHoldConstantsAndClassFunctions) {
  ExpectResults({{"vq.misc.anim.CClipObject.AnimationTypePingPong", "2"},
                 {"vq.misc.anim.CClipObject.AnimationStateStopped", "2"},
                 {"vq.misc.anim.CClipObject.AnimationDirectionBackward", "1"},
                 {"vq.misc.anim.CClipObject.FlipVertical", "2"},
                 {"vq.misc.anim.CClip.FlipVertical", "2"},
                 {"type(vq.misc.anim.CClipObject.LoadPathHelper)", "table"},
                 {"vq.misc.anim.CImageObject.GetClassType()", "image"},
                 {"vq.misc.anim.CClipViewObject.GetClassType()", "clip"},
                 {"select('#', vq.misc.anim.CClip.ReloadClips())", "0"}});
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The same position, size, play, update and draw sequence runs once from the script and once on a
// native CClip; every recorded vertex must match exactly in x and y.
TEST_F(ClipBindTest, AScriptDrawsAClipAsTheEngineDoes) {
  Run("clip.SetPos(vq.misc.FloatVector(512, 384)); clip.SetSize(vq.misc.FloatVector(200, 100))\n"
      "clip.Play(); clip.Update(); clip.Draw(test.Renderer())");
  ASSERT_TRUE(Errors().empty()) << LastError();
  const auto scripted = m_Frame.Vertices();
  ASSERT_FALSE(scripted.empty());
  // Clearing the recorded draws between the two runs leaves the native list holding only the
  // native draw.
  m_Frame.ClearDraws();
  CClip clip;
  ASSERT_TRUE(clip.Load(CClip::Id("red"), true));
  clip.SetPos(Vector<float>(512, 384));
  clip.SetSize(Vector<float>(200, 100));
  clip.Play();
  clip.Update();
  clip.Draw(&m_Frame.Renderer());
  const auto native = m_Frame.Vertices();
  ASSERT_EQ(scripted.size(), native.size());
  for (std::size_t i = 0; i < native.size(); ++i) {
    EXPECT_EQ(scripted[i].x, native[i].x) << i;
    EXPECT_EQ(scripted[i].y, native[i].y) << i;
  }
}

// GetPos is taken before SetPos, so p stays at X 0 as a const copy; s is a const view that shows
// the later SetSize (X 7); v is a writable copy, so v.X = 1 changes v while the clip still answers
// 100.
TEST_F(ClipBindTest, ClipValuesAreCopiesOrViewsAsDeclared) {
  Run("p = clip.GetPos(); s = clip.GetSize(); v = clip.GetViewSize()\n"
      "clip.SetPos(vq.misc.FloatVector(5, 6)); clip.SetSize(vq.misc.FloatVector(7, 8)); v.X = 1");
  ExpectResults({{"loaded", "true"},
                 {"p.X", "0"},  // a copy
                 {"s.X", "7"},  // the clip's own field
                 {"v.X", "1"},
                 {"clip.GetViewSize().X", "100"},
                 {"clip.GetColor().Red", "255"},
                 {"(function() clip.SetColor(vq.graphics.Color(10, 20, 30)) return clip.GetColor().Red end)()", "10"},
                 {"(function() clip.SetAngle(0.5) return clip.GetAngle() end)()", "0.5"}});
  // Const results refuse assignment with the binding's own message instead of writing through.
  ExpectReports({{"p.X = 1", "MetaOperatorNewIndex: can't assign a value to a member 'X' of a const object.\n"},
                 {"s.X = 1", "MetaOperatorNewIndex: can't assign a value to a member 'X' of a const object.\n"},
                 {"clip.GetColor().Red = 1",
                  "MetaOperatorNewIndex: can't assign a value to a member 'Red' of a const object.\n"}});
  Run("p = nil; s = nil; v = nil");
}

// FindObject hands back a const object: const members work, the non-const Play finds no overload,
// and a nil id or nil renderer is refused with a message before it reaches the engine.
TEST_F(ClipBindTest, FindObjectGivesAReadOnlyObject) {
  // a is a copy of the position, so writing 99 to it must leave the object's own position
  // unchanged, as checked below.
  Run("o = clip.FindObject('img'); a = o.GetPos(); a.X = 99");
  ExpectResults({{"o.GetId()", "img"},
                 {"o.GetType()", "image"},
                 {"o.GetResourceId()", "red"},
                 {"o.GetAnimationState()", "0"},
                 {"o.GetPos().X == 99", "false"},  // each GetPos is a copy of its own
                 {"'[' .. o.GetSound(0).c_str() .. ']'", "[]"},
                 {"clip.FindObject('none')", "nil"}});
  ExpectReports({{"o.Play()",
                  "Can't match method to call 'vq.misc.anim.CClipObject.Play const', candidates are:\nPlay()\n"
                  "Parameters are:\nNone\nCaused by: no one can be used.\n"},
                 {"clip.FindObject(nil)", "vq.misc.anim.CClip.FindObject: the object id is nil\n"},
                 {"o.Draw(nil)", "vq.misc.anim.CClipObject.Draw: the renderer is nil\n"},
                 {"clip.Draw(nil)", "vq.misc.anim.CClip.Draw: the renderer is nil\n"}});
  Run("a = nil");
}

// Load without the second argument returns no values (count 0), while Load(id, true) returns a
// boolean; a failed Load of 'nope' leaves 'none' without the 'img' object it had from loading
// 'red' before.
TEST_F(ClipBindTest, BothLoadFormsBuildTheSameClip) {
  Run("one = vq.misc.anim.CClip(); count = select('#', one.Load('red'))\n"
      "none = vq.misc.anim.CClip(); none.Load('red'); missing = none.Load('nope', true)");
  ExpectResults({{"count", "0"},
                 {"one.FindObject('img').GetPos().X == clip.FindObject('img').GetPos().X", "true"},
                 {"one.GetSize().X == clip.GetSize().X", "true"},
                 {"missing", "false"},
                 {"none.FindObject('img')", "nil"}});
  Run("one = nil; none = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The copy constructor gives the copy its own objects: stopping the copy sets its object to state
// 2 (AnimationStateStopped, per the constants test) while the playing original stays at 0.
TEST_F(ClipBindTest, ACopiedClipHasObjectsOfItsOwn) {
  Run("clip.Play(); copy = vq.misc.anim.CClip(clip); copy.Stop()");
  ExpectResults({{"copy.FindObject('img').GetAnimationState()", "2"},
                 {"clip.FindObject('img').GetAnimationState()", "0"}});
  Run("copy = nil");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Objects made without a clip declaration: an unknown, empty or overlong name gives an empty id,
// the playback calls still run, and members that need a declaration report an error.
TEST_F(ClipBindTest, ScriptMadeObjectsWithoutADeclaration) {
  Run("img = vq.misc.anim.CImageObject('red'); view = vq.misc.anim.CClipViewObject('red')");
  ExpectResults({{"img.GetType()", "image"},
                 {"img.GetImageId()", "red"},
                 {"vq.misc.anim.CImageObject('nope').GetImageId()", ""},
                 {"vq.misc.anim.CImageObject().GetImageId()", ""},
                 // Found by the script fuzzer: a name longer than any texture id reached the
                 // id string's development assertion; it names no texture.
                 {"vq.misc.anim.CImageObject(string.rep('x', 300)).GetImageId()", ""},
                 {"view.GetType()", "clip"},
                 {"view.GetClipId()", "red"},
                 {"vq.misc.anim.CClipViewObject().GetClipId()", ""},
                 {"img.GetId()", ""},
                 {"img.GetTime()", "0"},
                 {"img.GetPeriodTime()", "0"},
                 {"(function() img.SetPos(vq.misc.FloatVector(3, 4)) return img.GetPos().Y end)()", "4"},
                 {"(function() img.Play() img.Pause() img.Stop() img.SetTime(10, true) return 'done' end)()", "done"},
                 {"(function() view.Play() view.Stop() view.SetTime(5, true) return 'done' end)()", "done"},
                 {"(function() img.SetPath(nil) return img.GetPath() end)()", "nil"}});
  ExpectReports({{"img.SetImage(nil)", "vq.misc.anim.CImageObject.SetImage: the image id is nil\n"},
                 {"vq.misc.anim.CImageObject(nil)", "vq.misc.anim.CImageObject constructor: the image id is nil\n"},
                 // Found by the script fuzzer: the engine asserts a declaration to read the flag from.
                 {"view.IsSnapToPath()", "vq.misc.anim.CClipObject.IsSnapToPath: the clip object has no declaration\n"},
                 {"img.IsSnapToPath()", "vq.misc.anim.CClipObject.IsSnapToPath: the clip object has no declaration\n"}});
  // An object found in a loaded clip has a declaration, so IsSnapToPath answers normally.
  EXPECT_EQ(Eval("clip.FindObject('img').IsSnapToPath()"), "false");
  Run("img = nil; view = nil");
}

// SetTime on the clip reaches its objects (100 in, 100 out); GetState returns a key point type
// that has no bound class, so the call reports instead of returning a value.
TEST_F(ClipBindTest, UnusableMembersAnswerAsDeclared) {
  Run("o = clip.FindObject('img'); period = o.GetPeriodTime()");
  ExpectResults({{"o.GetPath()", "nil"},
                 {"period", "1000"},
                 {"(function() clip.SetTime(100) return clip.FindObject('img').GetTime() end)()", "100"}});
  ExpectReports({{"o.GetState()",
                  "CreateCustomLuaVariable<ByVal> can't find GenericClass for "
                  "vq::misc::anim::CClipsLoader::ClipObjectBase::KeyPoint!\n"}});
}

}  // namespace
