// What scripts keep of the engine's core, graphics and misc objects after they are gone:
// settings children, the resolution list's elements and positions, Lua states, images and
// their textures, XML writers and their elements, timers and the video player's group, and
// values whose finaliser a script called itself. One table per kind of container.
#include "GraphicsBindFixture.h"
#include "vq/lua/LifetimeRows.h"

namespace k47test {
namespace {

// A value whose own finaliser the script called, used as the object of a call.
std::string Collected(const std::string& _member, const std::string& _class) {
  // Builds the exact report for a method call on a value whose finaliser the script called, e.g.
  // Collected("Run", "vq.lua.CLua") gives "GenericClass::LuaMethodCallProxieFunction: error -
  // can't call Run: its vq.lua.CLua object was collected." with a trailing newline, as the rows
  // compare whole reports.
  return "GenericClass::LuaMethodCallProxieFunction: error - can't call " + _member + ": its " + _class +
         " object was collected.\n";
}

// The same for a member read or written through such a value.
std::string ReadCollected(const std::string& _member, const std::string& _class) {
  // The read form names MetaOperatorIndex and the member read, e.g. ReadCollected("X",
  // "vq.misc.FloatVector") for "local x = v.X".
  return "MetaOperatorIndex: error - can't read " + _member + ": its " + _class + " object was collected.\n";
}
// The write form names MetaOperatorNewIndex, so a finalised value's assignment is reported instead
// of dropped.
std::string WriteCollected(const std::string& _member, const std::string& _class) {
  return "MetaOperatorNewIndex: error - can't assign " + _member + ": its " + _class + " object was collected.\n";
}

// Runs its rows through LifetimeRowsTest on top of the graphics fixture, so ExpectRows, Gone,
// Renderer() and test.Texture are all at hand.
class CoreLifetimesTest : public LifetimeRowsTest<GraphicsBindTest> {
 protected:
  void SetUp() override {
    LifetimeRowsTest<GraphicsBindTest>::SetUp();
    // The aliases are set after the base SetUp, and every row's chunk uses them: L is the
    // resolution list class, so L(3) is a list of three modes.
    Run("S, G, M = vq.core, vq.graphics, vq.misc L = G.CRenderer.ResolutionsT");
  }
};

// A child taken out of its parent becomes gone to the script, but a text GetValue gave before the
// removal still reads "v", and the parent then counts no children.
TEST_F(CoreLifetimesTest, SettingsChildren) {
  // The one report every use of a gone settings group gives, shared by all rows of this test.
  const std::string group = Gone("vq.core.CSettingsGroup");
  ExpectRows({
      {"a child the script made, after RemoveChild",
       "root = S.CSettingsGroup('root') child = S.CSettingsGroup('child') child.AddValue('k', 'v') "
       "root.AddChild(child, 'child') text = child.GetValue('k') root.RemoveChild(child)",
       {{"child.AddValue('k', 'w')", group},
        {"local n = child.EnumAttributes()", group},
        {"=text.c_str()", "v"},
        {"root.AddChild(S.SettingsGroupPtrT(child), '')", group},
        {"local c = __cast(child, 'vq.core.CSettingsGroup')", group},
        {"=root.EnumChildren('')", "0"}}},
      {"a child found by reference, after RemoveChild",
       "root = S.CSettingsGroup('root') root.AddChild(S.CSettingsGroup('item'), 'named') "
       "found = root.GetChildRef('item', false) named = root.GetNamedChild('named', false) "
       "root.RemoveChild(found)",
       {{"local v = found.GetValue('k')", group}, {"local n = named.EnumChildren('')", group}}},
      {"a child of a tree root the script let go",
       "tree = S.CSettings() tree.AddChild(S.CSettingsGroup('item'), '') first = tree.GetFirstChildRef() "
       "tree = nil",
       {{"local n = first.EnumAttributes()", group}, {"first.CopyTo(S.CSettingsGroup('x'))", group}}},
      {"the group of a holder the script let go",
       "held = S.SettingsGroupPtrT(S.CSettingsGroup('held')) inside = held.get() held = nil",
       {{"inside.AddValue('k', 'v')", group}}},
      {"a copy of a child, then the child removed",
       "root = S.CSettingsGroup('root') child = S.CSettingsGroup('child') child.AddValue('k', 'v') "
       "root.AddChild(child, '') copy = S.CSettingsGroup('copy') child.CopyTo(copy) root.RemoveChild(child)",
       {{"=copy.GetValue('k').c_str()", "v"}}},
  });
}

// A group's values live in the settings' text pool, which frees a text once no group uses it
// and enough of the pool is unused (so a few short values never show it): what GetValue gave
// keeps its text after the group's values were replaced.
TEST_F(CoreLifetimesTest, SettingsValuesAfterTheGroupsValuesWereReplaced) {
  // The expected text of k1: "t1_" twelve times is 36 characters, matching string.rep('t1_', 12)
  // and the "=v.length()" row.
  std::string first;
  for (int i = 0; i < 12; ++i) first += "t1_";
  // With 200 values of 36 characters the pool has enough unused text to free k1's once CopyTo from
  // an empty group replaces a's values; v still reads its text, and it, moved once by inc, reads
  // the second character '1'.
  ExpectRows({
      {"a value and a position in it, after CopyTo replaced the values",
       "a = S.CSettingsGroup('a') for i = 1, 200 do a.AddValue('k' .. i, string.rep('t' .. i .. '_', 12)) end "
       "v = a.GetValue('k1') it = v.begin() it.inc() S.CSettingsGroup('b').CopyTo(a)",
       {{"=v.c_str()", first}, {"=v.length()", "36"}, {"=it.value", "1"}, {"=a.IsValue('k1')", "false"}}},
  });
}

TEST_F(CoreLifetimesTest, ResolutionList) {
  // Fills the renderer's mode list first, so GetAvailableResolutions in the rows has modes to copy
  // (three, the first 800x600).
  Renderer().EnumerateResolutions();
  const std::string mode = Gone("vq.graphics.Resolution");
  // A printf pattern whose %s is the iterator member that was used.
  const char* const stale = "vq.graphics.CRenderer.ResolutionsT.iterator.%s: the position is no longer inside its "
                            "container";
  // Fills the pattern for one member, e.g. staleAt("inc") gives
  // "vq.graphics.CRenderer.ResolutionsT.iterator.inc: the position is no longer inside its
  // container"; 200 characters hold any member named here.
  const auto staleAt = [stale](const char* _member) {
    char text[200];
    std::snprintf(text, sizeof text, stale, _member);
    return std::string(text);
  };
  // GetAvailableResolutions trims a list of five to the renderer's three modes, so the fifth
  // element and a position on it go stale while the kept front now reads 800x600; a position whose
  // list the script let go still reads and writes its element.
  ExpectRows({
      {"front after pop_front", "l = L(3) f = l.front() f.Width = 4 l.pop_front()",
       {{"local w = f.Width", mode}, {"f.Width = 5", mode}, {"=l.front().Width", "0"}}},
      {"back after pop_back", "l = L(2) b = l.back() l.pop_back()", {{"b.Height = 1", mode}}},
      {"back after resize trims it", "l = L(3) b = l.back() l.resize(1)", {{"local h = b.Height", mode}}},
      {"an element and its position after erase",
       "l = L(3) it = l.begin() v = it.value l.erase(it)",
       {{"local w = v.Width", mode},
        {"v.Width = 2", mode},
        {"it.inc()", staleAt("inc")},
        {"local x = it.value", staleAt("value")},
        {"it.value = L(1).front()", staleAt("value")}}},
      {"an element and its position after clear",
       "l = L(2) it = l.begin() it.inc() v = l.front() l.clear()",
       {{"local w = v.Width", mode}, {"local x = it.value", staleAt("value")}, {"=l.size()", "0"}}},
      {"elements and positions past the renderer's modes after GetAvailableResolutions",
       "l = L(5) first = l.front() it = l.begin() for i = 1, 4 do it.inc() end v = it.value "
       "test.Renderer().GetAvailableResolutions(l)",
       {{"v.Bpp32 = true", mode},
        {"it.inc()", staleAt("inc")},
        {"=l.size() .. ' ' .. first.Width .. 'x' .. first.Height", "3 800x600"}}},
      {"a position whose list the script let go", "l = L(2) it = l.begin() it.value.Width = 7 l = nil",
       {{"=it.value.Width", "7"}}},
      // In the plain build the new node takes the freed node's memory, where the kept position
      // still points.
      {"positions whose node left, compared once a new node came",
       "l = L(1) kept = L(1) it = l.begin() twin = l.begin() l.clear() l.push_back(kept.front())",
       {{"=it == l.begin()", "false"},
        {"=l.begin() == it", "false"},
        {"=it == twin", "false"},
        {"=it == it", "true"},
        {"=it == l._end()", "false"},
        {"=l.begin() == l.begin()", "true"},
        {"local x = it.value", staleAt("value")}}},
      {"a position and an element of a list the script finalised",
       "l = L(2) it = l.begin() v = l.back() getmetatable(l).__gc(l)",
       {{"local w = v.Width", mode}, {"it.inc()", Gone("vq.graphics.CRenderer.ResolutionsT.iterator")}}},
      {"a list whose finaliser the script called, handed to another",
       "l = L(1) other = L(2) getmetatable(other).__gc(other)",
       {{"l.merge(other)", Gone("vq.graphics.CRenderer.ResolutionsT")},
        {"local copy = L(other)", Gone("vq.graphics.CRenderer.ResolutionsT")},
        {"=l.size()", "1"}}},
  });
}

// A state found by GetLua becomes gone once its owner is dropped, the text its GetId gave goes
// with it, and GetLua no longer finds the name.
TEST_F(CoreLifetimesTest, LuaStates) {
  // The report for any call on a gone Lua state.
  const std::string state = Gone("vq.lua.CLua");
  // In the second row the value whose finaliser ran reports itself as collected, while the other
  // value found by the same name reports the state gone.
  ExpectRows({
      {"a state found by name after its owner let it go",
       "owner = vq.lua.CLua('kept', false) found = vq.lua.CLua.GetLua('kept') id = found.GetId() owner = nil",
       {{"found.Run('x = 1')", state},
        {"local i = found.GetId()", state},
        {"local t = id.c_str()", Gone("std.string")},
        {"vq.lua.BindVQ(found)", state},
        {"local c = __cast(found, 'vq.lua.CLua')", state},
        {"=vq.lua.CLua.GetLua('kept')", "nil"}}},
      {"a state whose finaliser the script called",
       "made = vq.lua.CLua('closed', false) other = vq.lua.CLua.GetLua('closed') id = made.GetId() "
       "getmetatable(made).__gc(made)",
       {{"other.Run('x = 1')", state},
        {"made.Run('x = 1')", Collected("Run", "vq.lua.CLua")}, {"local t = id.c_str()", Gone("std.string")}}},
  });
}

// Objects whose finaliser the script called: the data members and properties of a value are
// neither read (no silent nil) nor written (no silent drop), as its methods are not called,
// and an engine object that scripts make is watched by every value that reaches it.
TEST_F(CoreLifetimesTest, ObjectsFinalisedByHand) {
  // The class name the collected-value reports carry for a vector.
  const std::string vector = "vq.misc.FloatVector";
  // Eight reads of ModSqr and Y in the second row come before the finaliser, so the refusal also
  // holds for reads served by the closure cache; a value cast from a finalised string table sees
  // the table gone.
  ExpectRows({
      {"a vector", "v = M.FloatVector(1, 2) getmetatable(v).__gc(v)",
       {{"local x = v.X", ReadCollected("X", vector)},
        {"v.X = 5", WriteCollected("X", vector)},
        {"local m = v.ModSqr()", Collected("ModSqr", vector)}}},
      {"a vector whose reads went through its closure cache",
       "c = M.FloatVector(1, 2) for i = 1, 8 do local f, y = c.ModSqr, c.Y end getmetatable(c).__gc(c)",
       {{"local y = c.Y", ReadCollected("Y", vector)}, {"c.Y = 5", WriteCollected("Y", vector)}}},
      {"a location's properties", "l = M.Location() getmetatable(l).__gc(l)",
       {{"local a = l.Angle", ReadCollected("Angle", "vq.misc.Location")},
        {"l.Angle = 1", WriteCollected("Angle", "vq.misc.Location")}}},
      {"a string table the script made, reached through another value",
       "t = M.CStringTable() kept = __cast(t, 'vq.misc.CStringTable') getmetatable(t).__gc(t)",
       {{"local s = kept.GetString(1)", Gone("vq.misc.CStringTable")}}},
  });
}

// An image never holds a texture a script made: it has no texture data, and images refuse it
// (GraphicsBindTest.ImagesRefuseATextureWithoutTextureData).
TEST_F(CoreLifetimesTest, ImagesAndTextures) {
  // After SetSourceRect with -1 the kept view still reads 2 while a fresh GetSourceRect reads 4; a
  // later explicit rectangle of width 3 shows through the same kept view.
  ExpectRows({
      {"the source rectangle's view after SetSourceRect with -1",
       "image = G.CImage(test.Texture('bind_red')) image.SetSourceRect(M.IntRect(1, 0, 2, 2)) "
       "source = image.GetSourceRect() image.SetSourceRect(M.IntRect(0, 0, -1, -1))",
       {{"=source.Width .. ' ' .. image.GetSourceRect().Width", "2 4"},
        {"=(function() image.SetSourceRect(M.IntRect(0, 1, 3, 1)) return source.Width end)()", "3"}}},
      {"a view of an image whose finaliser the script called",
       "image = G.CImage(test.Texture('bind_red')) rect = image.GetRect() source = image.GetSourceRect() "
       "getmetatable(image).__gc(image)",
       {{"local s = image.GetScale()", Collected("GetScale", "vq.graphics.CImage")},
        {"local x = rect.X", Gone("vq.misc.FloatRect")},
        {"local w = source.Width", Gone("vq.misc.ShortRect")}}},
  });
}

// Finalising a writer or a parent element decides what its elements can still do.
TEST_F(CoreLifetimesTest, XmlWriterAndElements) {
  // A printf pattern whose %s is the element member that was called.
  const char* const elementGone = "vq.misc.CXmlElement.%s: the element's writer is gone\n";
  // Fills the pattern, e.g. writerGone("Attr") gives "vq.misc.CXmlElement.Attr: the element's
  // writer is gone" and a newline.
  const auto writerGone = [elementGone](const char* _member) {
    char text[200];
    std::snprintf(text, sizeof text, elementGone, _member);
    return std::string(text);
  };
  // The second row has no checks: dropping the elements and the writer after the writer's
  // finaliser must give no report. Finalising only the parent refuses new elements under it, while
  // its existing child still writes and flushes.
  ExpectRows({
      {"elements whose writer the script finalised",
       "w = M.CXmlWriter() top = M.CXmlElement(w, 'top') child = M.CXmlElement(top, 'child') "
       "getmetatable(w).__gc(w)",
       {{"child.Attr('a', 'b')", writerGone("Attr")},
        {"top.Flush()", writerGone("Flush")},
        {"local e = M.CXmlElement(top, 'more')", "vq.misc.CXmlElement constructor: the element's writer is gone\n"},
        {"local e = M.CXmlElement(w, 'again')", Gone("vq.misc.CXmlWriter")},
        {"w.Write('x', -1)", Collected("Write", "vq.misc.CXmlWriter")}}},
      {"elements collected after their writer's finaliser",
       "w = M.CXmlWriter() top = M.CXmlElement(w, 'top') child = M.CXmlElement(top, 'child') "
       "getmetatable(w).__gc(w) child = nil top = nil w = nil",
       {}},
      {"an element whose parent the script finalised",
       "w = M.CXmlWriter() top = M.CXmlElement(w, 'top') child = M.CXmlElement(top, 'child') "
       "getmetatable(top).__gc(top)",
       {{"local e = M.CXmlElement(top, 'more')", Gone("vq.misc.CXmlElement")},
        {"=(function() child.Attr('a', 'b') child.Flush() return 'written' end)()", "written"}}},
  });
}

TEST_F(CoreLifetimesTest, TimersAndTheVideoPlayersGroup) {
  // Once its group is destroyed the video player refuses Update with its own report and its
  // getters read 0; timers of a destroyed group become gone, the wrapper's Get gives nil, and a
  // particle system cannot be made from such a timer.
  ExpectRows({
      {"a video player whose group was destroyed",
       "group = test.NewGroup() player = G.CVideoPlayer(group) test.RemoveGroup(group)",
       {{"player.Update()", "vq.graphics.CVideoPlayer.Update: the video player's timer was destroyed with its group\n"},
        {"=player.GetTime() .. ' ' .. player.GetWidth()", "0 0"},
        {"local g = group.GetTime()", Gone("vq.core.CGroupTimer")}}},
      {"a timer of a group destroyed under it",
       "group = test.NewGroup() timer = group.AttachTimer() wrapper = S.CTimerWrapper(group.AttachTimer()) "
       "group.Destroy()",
       {{"timer.SetK(2)", Gone("vq.core.CTimer")},
        {"local t = timer.GetTime()", Gone("vq.core.CTimer")},
        {"local id = group.GetId()", Gone("vq.core.CGroupTimer")},
        {"=wrapper.Get()", "nil"},
        {"local p = G.CParticleSystem(timer)", Gone("vq.core.CTimer")}}},
  });
}

TEST_F(CoreLifetimesTest, TheClosureCachesIndexOfAnEngineClass) {
  // The fifth read of a method gives the object its closure cache.
  Run("image = G.CImage(test.Texture('bind_red')) for i = 1, 5 do local f = image.GetScale end "
      "index = getmetatable(getmetatable(image).__index).__index");
  // Called with a number as the object, a number as the key, or no arguments at all, the index
  // gives nil, and the image's own method still answers afterwards.
  ExpectResults({{"index(7, 'GetScale')", "nil"},
                 {"index(image, 7)", "nil"},
                 {"index()", "nil"},
                 {"image.GetScale()", "1"}});
}

}  // namespace
}  // namespace k47test
