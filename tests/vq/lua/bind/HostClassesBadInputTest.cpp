// Values of the wrong kind for the diagnostics, Lua host, replay, XML and clip bindings:
// every call is refused with one report and the script's state goes on; long texts pass.
#include <gtest/gtest.h>

#include <string>

#include "MiscBindFixture.h"
#include "support/TestSupport.h"

namespace {

using HostClassesBadInputTest = k47test::BoundLuaTest;

// Each call below hands a binding a value of the wrong kind or the wrong number of arguments. Each
// one must be refused with exactly one report whose text starts "Can't match ", and the state must
// still run a chunk afterwards.
TEST_F(HostClassesBadInputTest, WrongKindsAreRefusedWithOneReport) {
  // The receivers are made once, before the loop, so each bad method call reaches a live object
  // rather than failing on a nil global.
  Run("w = vq.misc.CXmlWriter(false); e = vq.misc.CXmlElement(w, 'e'); clip = vq.misc.anim.CClip()\n"
      "rec = vq.replay.g_Record.Instance(); play = vq.replay.g_Playback.Instance()\n"
      "fw = vq.misc.CFileWatcher(false, 0)");
  // The list mixes free functions, constructors and methods. Some give a wrong type (a table, a
  // file handle, a string for a number) and some drop an argument, as LogA with two or
  // CFileWatcher with one.
  const char* const calls[] = {
      "vq.diag.LogA({}, 1, 'x')",
      "vq.diag.LogA('lua', 1)",
      "vq.diag.LogW('lua', io.stdout, 'x')",
      "vq.diag.message.Supress('yes')",
      "vq.diag.message.ShowW(io.stdout)",
      "vq.lua.BindVQ(io.stdout)",
      "vq.lua.BindVQ(nil)",
      "vq.lua.CLua(1, 2, 3)",
      "vq.lua.CLua({}, false)",
      "vq.lua.CLua.GetLua(io.stdout)",
      "play.LoadEvents({})",
      "rec.SaveEvents(12)",
      "play.Start(1)",
      "vq.misc.CXmlElement(io.stdout, 'x')",
      "vq.misc.CXmlElement(e)",
      "vq.misc.CXmlWriter('x')",
      "w.Write(io.stdout)",
      "w.Write('x', 'y')",
      "e.Attr({}, 'x')",
      "fw.WatchFile(io.stdout, false)",
      "vq.misc.CFileWatcher(false)",
      "vq.misc.CStringTable().GetString('seven')",
      "clip.Load(io.stdout)",
      "clip.SetPos(3)",
      "clip.FindObject({})",
      "vq.misc.anim.CImageObject({})",
      "vq.misc.anim.CClipViewObject(io.stdout)",
  };
  for (const char* call : calls) {
    // Clearing before every call makes the count below belong to that call alone.
    Errors().clear();
    Host().Run(call);
    // ASSERT ends the loop at the first call that gives zero or several reports, and the message
    // names that call.
    ASSERT_EQ(Errors().size(), 1u) << call;
    // rfind with position 0 matches only at the start, so this is a prefix check on the first
    // report.
    EXPECT_EQ(Errors()[0].rfind("Can't match ", 0), 0u) << call << "\n" << Errors()[0];
  }
  // The refusals are cleared so they do not count against the checks that follow.
  Errors().clear();
  ExpectResults({{"'the state goes on'", "the state goes on"}});
  // The element is flushed before the objects are let go.
  Run("e.Flush(); e = nil; w = nil; clip = nil; rec = nil; play = nil; fw = nil");
}

TEST_F(HostClassesBadInputTest, LongTextsPass) {
  // The capture must exist before the chunk runs so that it sees the two log calls.
  k47test::LogCapture log;
  // A 100000-byte text goes through both log functions, a state name and the writer. The state
  // also runs one expression of 20000 additions.
  Run("long = string.rep('x', 100000)\n"
      "vq.diag.LogA('lua', 1, long); vq.diag.LogW('lua', 1, long)\n"
      "t = vq.lua.CLua(long, false); ok = t.Run('return ' .. string.rep('1 + ', 20000) .. '1')\n"
      "w = vq.misc.CXmlWriter(false); w.Write(long); w.Write(long, -1)");
  // GetLua finds the state by the whole 100000-byte name, so the name is kept in full.
  ExpectResults({{"ok", "true"}, {"vq.lua.CLua.GetLua(long).GetId().size()", "100000"}});
  // The log line is "[lua][1]: " followed by the full text and a newline, so the message is not
  // cut.
  EXPECT_TRUE(log.Contains("[lua][1]: " + std::string(100000, 'x') + "\n"));
  Run("t = nil; w = nil; long = nil");
  // The check comes after the cleanup, so releasing the large objects must not report either.
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
