// Particle systems, Flash movies and videos from scripts, with what scripts may wrongly hand
// them: nil renderers and names, missing or destroyed timers.
#include "GraphicsBindFixture.h"
#include "support/FakeFlashControl.h"
#include "vq/graphics/particles/ParticleFixtures.h"
#include "vq/graphics/Flash.h"
#include "vq/graphics/video/VideoTestSupport.h"

namespace k47test {
namespace {

TEST_F(GraphicsBindTest, ParticleSystemsNeedALiveTimer) {
  // This declares the id 'bare', so LoadById('bare') succeeds later while an unknown id gives
  // false.
  DeclaredParticles declared("<particle id='bare'/>");
  // p is made with no timer. gone is a timer removed at once, so any use of it meets a destroyed
  // object.
  Run(R"(
    G = vq.graphics
    p = G.CParticleSystem(nil)
    gone = test.NewTimer(); test.RemoveTimer(gone)
  )");
  // Update without a timer, a destroyed timer given to SetTimer or to the constructor, and a nil
  // renderer are each refused with their own report.
  ExpectReports({
      {"p.Update()",
       "vq.graphics.CParticleSystem.Update: the particle system "
       "has no timer\n"},
      {"p.SetTimer(gone)", "vq.core.CTimer: the object is gone"},
      {"local q = G.CParticleSystem(gone)", "vq.core.CTimer: the object is gone"},
      {"p.Render(nil)", "vq.graphics.CParticleSystem.Render: a renderer is needed, not nil\n"},
  });
  // The refusals are cleared so the chunk below must add none.
  Errors().clear();
  // After a live timer is set, Update and Render succeed. The copy constructor gives a system that
  // updates on its own.
  Run(R"(
    p.SetTimer(test.NewTimer()); p.Update(); p.Render(test.Renderer())
    copy = G.CParticleSystem(p); copy.Update()
    unknown, bare = p.LoadById(vq.StringA88('no_such_particles')), p.LoadById(vq.StringA88('bare'))
    p.SetFlags(G.CParticleSystem.IsStopEmit + G.CParticleSystem.IsContinuous); p.SetEmission(2.5)
    p.SetLocation(3, 4); p.DropOldPos(); p.Reset()
  )");
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  // GetEmiterSize gives a separate vector: changing size.X leaves the system's size alone, as the
  // next check expects.
  Run("size = p.GetEmiterSize(); size.X = 99; p.SetEmiterSize(vq.misc.FloatVector(6, 7))");
  ExpectResults({
      {"size.X .. ' ' .. p.GetEmiterSize().X .. ' ' .. p.GetEmiterSize().Y", "99 6 7"},
      {"tostring(unknown) .. ' ' .. tostring(bare)", "false true"},
      {"p.GetFlags() .. ' ' .. p.GetEmission() .. ' ' .. p.GetLifeParticlesCount()", "34816 2.5 0"},
      {"type(p.IsDead())", "boolean"},
  });
  // After __const, p is const; IsDead is refused as not matching, so it is bound only for a
  // non-const system.
  Run("__const(p)");
  Errors().clear();
  Run("local dead = p.IsDead()");
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0].rfind("Can't match method to call 'vq.graphics.CParticleSystem.IsDead", 0), 0u) << Errors()[0];
}

TEST_F(GraphicsBindTest, FlashMoviesAreOnlyHandedToScripts) {
  FakeMovie movie;
  // The scope routes the Flash control to the fake movie while the CFlash exists.
  CFakeFlashScope scope(movie);
  vq::graphics::CFlash flash(u"movie.swf", 64, 32, "");
  Bind([&flash](vexbind::CHost& _host) {
    // The script gets the stack object through a constant pointer, so it must not keep f past this
    // test.
    _host.Bind(vexbind::Namespace("test").AddConstant(vexbind::Constant<vq::graphics::CFlash*>("flash", &flash)));
  });
  Run("f = test.flash; f.Play(); f.SetVariable('name', 'value'); v = f.GetVariable('never_set')");
  // A variable that was never set reads as an empty text.
  EXPECT_EQ(Eval("v.size()"), "0");
}

TEST_F(GraphicsBindTest, VideosLoadByNameAndRefuseNil) {
  VideoFolder folder;
  folder.Clip("flat.ogv", FlatClip(32, 16, 3, Yuv{}));
  // A player may be made with no group or with one. The two video kinds start with no file loaded.
  Run(R"(
    G = vq.graphics
    player = G.CVideoPlayer(nil)
    group = test.NewGroup(); grouped = G.CVideoPlayer(group)
    opaque = G.COpaqueVideo()
    translucent = G.CTranslucentVideo()
    texture = opaque.GetTexture()
  )");
  // An unloaded player reports 0 duration and time and is not transparent. A loaded opaque video
  // takes the clip's 32x16 size. The translucent video fails when its second file is missing.
  ExpectResults({
      {"player.GetDuration() .. ' ' .. player.GetTime() .. ' ' .. tostring(player.IsTransparent(0, 0))", "0 0 false"},
      {"tostring(player.LoadFromFile('missing.ogv'))", "false"},
      {"opaque.GetWidth() .. ' ' .. opaque.GetHeight()", "0 0"},
      {"tostring(opaque.LoadFromFile('flat.ogv')) .. ' ' .. opaque.GetWidth() .. 'x' .. opaque.GetHeight()", "true 32x16"},
      {"tostring(opaque.AttachSound('no_such_sound'))", "false"},
      {"tostring(translucent.LoadFromFile('flat.ogv', 'missing.ogv'))", "false"},
  });
  // same is taken after Release, and it has no surface and the width is back to 0.
  Run("opaque.Draw(test.Renderer(), 5, 6); opaque.Release(); same = opaque.GetTexture()");
  EXPECT_EQ(Eval("tostring(same.GetSurface()) .. ' ' .. opaque.GetWidth()"), "nil 0");
  // A removed group is made just before its use: the videos made above own groups of
  // their own, and a freed group's address can be taken again by the next one.
  ExpectReports({
      {"local g = test.NewGroup(); test.RemoveGroup(g); local p = "
       "G.CVideoPlayer(g)",
       "vq.core.CGroupTimer: the object is gone"},
      {"player.LoadFromFile(nil)", "vq.graphics.CVideoPlayer.LoadFromFile: a name is needed, not nil\n"},
      {"player.LoadFromFile('flat.ogv', nil)", "vq.graphics.CVideoPlayer.LoadFromFile: a name is needed, not nil\n"},
      {"player.LoadFromFileAlpha(nil)",
       "vq.graphics.CVideoPlayer.LoadFromFileAlpha: a name is needed, not "
       "nil\n"},
      {"player.Draw(nil, 0, 0)", "vq.graphics.CVideoPlayer.Draw: a renderer is needed, not nil\n"},
      {"opaque.LoadFromFile(nil)", "vq.graphics.COpaqueVideo.LoadFromFile: a name is needed, not nil\n"},
      {"opaque.AttachSound(nil)", "vq.graphics.COpaqueVideo.AttachSound: a name is needed, not nil\n"},
      {"opaque.Draw(nil, 0, 0, 4, 4)", "vq.graphics.COpaqueVideo.Draw: a renderer is needed, not nil\n"},
      {"translucent.LoadFromFile('flat.ogv', nil)",
       "vq.graphics.CTranslucentVideo.LoadFromFile: a name is needed, not "
       "nil\n"},
      {"translucent.Draw(nil, 0, 0)", "vq.graphics.CTranslucentVideo.Draw: a renderer is needed, not nil\n"},
  });
}

// Found by the script fuzzer: each reached a development assertion of the video.
TEST_F(GraphicsBindTest, PausingAVideoNotLoadedOrResumingOneNotPausedIsRefused) {
  VideoFolder folder;
  // Only flat.ogv exists, so an unloaded video is the default state here.
  folder.Clip("flat.ogv", FlatClip(32, 16, 3, Yuv{}));
  Run("opaque = vq.graphics.COpaqueVideo() translucent = vq.graphics.CTranslucentVideo()");
  // Pause and Resume on a video with nothing loaded are refused on both kinds.
  ExpectReports({
      {"opaque.Pause()", "vq.graphics.COpaqueVideo.Pause: the video is not loaded\n"},
      {"opaque.Resume()", "vq.graphics.COpaqueVideo.Resume: the video is not loaded\n"},
      {"translucent.Pause()", "vq.graphics.CTranslucentVideo.Pause: the video is not loaded\n"},
      {"translucent.Resume()", "vq.graphics.CTranslucentVideo.Resume: the video is not loaded\n"},
      {"opaque.LoadFromFile('flat.ogv') opaque.Resume()", "vq.graphics.COpaqueVideo.Resume: the video is not paused\n"},
      {"opaque.Pause() opaque.Pause() opaque.Resume() opaque.Resume() opaque.Resume()",
       "vq.graphics.COpaqueVideo.Resume: the video is not paused\n"},
  });
}

}  // namespace
}  // namespace k47test
