// The global text functions and the free functions of vq.misc as scripts call them.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <filesystem>

#include "MiscBindFixture.h"
#include "support/SpecialFiles.h"
#include "support/TestSupport.h"

namespace k47test {
namespace {

using MiscFunctionsBindTest = BoundLuaTest;

// _T makes a wide text and T_ a narrow one, each as a new object: rawequal is false even when the
// argument already has the target type. The three bytes 'h\195\169' are 3 narrow but 2 wide
// characters, so the wide size counts decoded characters, and T_ turns those 2 back into the same
// 3 bytes. _T(nil) gives an empty text.
TEST_F(MiscFunctionsBindTest, TextConvertersCopyOrConvert) {
  // w and n already hold the target types, to show that passing one still yields a new object.
  Run("w = std.wstring('x') n = std.string('y')");
  ExpectResults({
      {"tostring(_T('h\\195\\169'))", "h\xC3\xA9"},
      {"_T('ab').size()", "2"},
      {"_T('h\\195\\169').size()", "2"},
      {"_T(std.string('abc')).size()", "3"},
      {"_T(nil).size()", "0"},
      {"tostring(_T(w))", "x"},
      {"rawequal(_T(w), w)", "false"},
      {"tostring(T_(_T('h\\195\\169')))", "h\xC3\xA9"},
      {"T_(_T('h\\195\\169')).size()", "3"},
      {"tostring(T_(n))", "y"},
      {"rawequal(T_(n), n)", "false"},
  });
  // None of the conversions above may have raised a script error.
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// A specifier is filled only when the next argument has its type; otherwise it is copied as text.
// In '%d|%s' with 'a', 'b', 'a' cannot fill %d, which stays, and %s takes 'b'. '%d %d' with one
// integer leaves the second %d. %f, %n, %p and %q are not filled, '%*d' takes its width 3 from the
// arguments, and %x of -1 prints 32 bits.
TEST_F(MiscFunctionsBindTest, FormatStringUsesOnlyTheArgumentsGivenByType) {
  ExpectResults({
      {"tostring(FormatString('%s=%d', 'level', 3))", "level=3"},
      {"tostring(FormatString('%d/%d', 1, 2))", "1/2"},
      {"tostring(FormatString('%d-%s', 7, 'x'))", "7-x"},
      {"tostring(FormatString('%s%s', 'a', 'b'))", "ab"},
      {"tostring(FormatString('[%5d]', 42))", "[   42]"},
      {"tostring(FormatString('%x', -1))", "ffffffff"},
      {"tostring(FormatString('%ls', 't'))", "t"},
      {"tostring(FormatString('100%%', 1))", "100%"},
      {"tostring(FormatString('%d %d', 1))", "1 %d"},
      {"tostring(FormatString('%s', 5))", "%s"},
      {"tostring(FormatString('%d|%s', 'a', 'b'))", "%d|b"},
      {"tostring(FormatString('%f %n %p %q', 1))", "%f %n %p %q"},
      {"tostring(FormatString('%*d', 3, 4))", "  4"},
      {"tostring(FormatString('end %', 1))", "end %"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
  // Fifty copies of '%d%s%n' with 1 and 'x': the first copy becomes '1x%n' (4 characters), and the
  // other 49 find no argument left and stay 6 characters each, so 4 + 294 = 298.
  Run("fifty = FormatString(string.rep('%d%s%n', 50), 1, 'x')");
  EXPECT_EQ(Eval("fifty.size()"), std::to_string(1 + 1 + 2 + 49 * 6));
  // Output stops at 32767 characters whether the length comes from the format (40000 characters of
  // 'ab') or from an argument (100000 characters).
  EXPECT_EQ(Eval("FormatString(string.rep('ab', 20000), 1).size()"), "32767");
  EXPECT_EQ(Eval("FormatString('%s', string.rep('z', 100000)).size()"), "32767");
}

// StringCompare gives true for equal texts and when the first sorts before the second, as 'a'
// before 'ab'. The bitwise functions work on signed 32-bit integers: OR of -2147483648 with 1 is
// -2147483647. Parallel segments along y = 0 and y = 1 give false.
TEST_F(MiscFunctionsBindTest, SmallFunctions) {
  ExpectResults({
      {"vq.misc.StringCompare('a', 'a')", "true"},
      {"vq.misc.StringCompare('b', 'a')", "false"},
      {"vq.misc.StringCompare('a', 'ab')", "true"},
      {"vq.misc.StringCompare('ab', 'a')", "false"},
      {"vq.misc.BitwiseXor(5, 3)", "6"},
      {"vq.misc.BitwiseAnd(-1, 255)", "255"},
      {"vq.misc.BitwiseOr(-2147483648, 1)", "-2147483647"},
      {"tostring(vq.misc.AppendPath('a', 'b'))", "a/b"},
      {"vq.misc.GetLinesIntersect(vq.misc.FloatVector(0, 0), vq.misc.FloatVector(1, 0), "
       "vq.misc.FloatVector(0, 1), vq.misc.FloatVector(1, 1), vq.misc.FloatVector(7, 7))",
       "false"},
  });
  // The square's diagonals cross at (1, 1), which is written into out. GetBezierPos returns its
  // first point at 0 and its second argument at 1. The foot from (3, 5) onto the x axis is (3, 0).
  // Inside the 10 by 10 square, (5, 5) is local (0.5, 0.5) and maps back. Multiplying (3, 4) by
  // the inverse of a (1, 2) translation gives (2, 2), and by a (2, 3) scale gives (6, 12).
  Run("V = vq.misc.FloatVector out = V(7, 7) "
      "hit = vq.misc.GetLinesIntersect(V(0, 0), V(2, 2), V(0, 2), V(2, 0), out) "
      "b0 = vq.misc.GetBezierPos(V(1, 2), V(3, 4), V(9, 9), V(-9, 9), 0) "
      "b1 = vq.misc.GetBezierPos(V(1, 2), V(3, 4), V(9, 9), V(-9, 9), 1) "
      "foot = vq.misc.GetOrthogonalPos(V(0, 0), V(10, 0), V(3, 5)) "
      "q = vq.misc.Poly4FromRect(vq.misc.FloatRect(0, 0, 10, 10)) "
      "q2 = vq.misc.Poly4FromPoints(V(0, 0), V(10, 0), V(10, 10), V(0, 10)) "
      "local_ = vq.misc.Poly4ConvertToLocalPos(q, V(5, 5)) back = vq.misc.Poly4ConvertToAbsPos(q, local_) "
      "inv = V(3, 4) * vq.misc.MatrixInvert(vq.misc.MatrixTranslation(1, 2)) "
      "id = V(3, 4) * vq.misc.MatrixIdentity() sc = V(3, 4) * vq.misc.MatrixScale(2, 3)");
  ExpectResults({
      {"hit and out.X == 1 and out.Y == 1", "true"},
      {"b0.X .. ',' .. b0.Y", "1,2"},
      {"b1.X .. ',' .. b1.Y", "3,4"},
      {"foot.X .. ',' .. foot.Y", "3,0"},
      {"q == q2", "true"},
      {"local_.X .. ',' .. local_.Y", "0.5,0.5"},
      {"back.X .. ',' .. back.Y", "5,5"},
      {"inv.X .. ',' .. inv.Y", "2,2"},
      {"id.X .. ',' .. id.Y", "3,4"},
      {"sc.X .. ',' .. sc.Y", "6,12"},
      {"vq.misc.CalculateFloatVectorModule(V(3, 4))", "5"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The checksum comes back as a signed number and is -1 for a missing file, nil or a 600-character
// name. Compress writes gzip, Uncompress restores it, and a file that is not gzip is copied
// through unchanged. Compress fails when the source is missing or the target's folder does not
// exist.
TEST_F(MiscFunctionsBindTest, FilesFoldersAndChecksums) {
  TempDir dir;
  WriteFile(dir.File("abc.txt"), "abc");
  WriteFile(dir.File("plain.txt"), "not gzip at all");
  Run("dir = '" + dir.Path() + "'");
  ExpectResults({
      {"vq.misc.CalcFileCRC(dir .. '/abc.txt')", "-899311408"},
      {"vq.misc.CalcFileCRC(dir .. '/missing')", "-1"},
      {"vq.misc.CalcFileCRC(nil)", "-1"},
      {"vq.misc.CalcFileCRC(dir .. '/' .. string.rep('p', 600))", "-1"},
      {"vq.misc.CheckExistPath(dir .. '/abc.txt')", "true"},
      {"vq.misc.CheckExistPath(dir)", "true"},
      {"vq.misc.CheckExistPath(dir .. '/missing')", "false"},
      {"vq.misc.CheckExistPath(string.rep('q', 600))", "false"},
      {"vq.misc.Compress(dir .. '/abc.txt', dir .. '/abc.gz')", "true"},
      {"vq.misc.Uncompress(dir .. '/abc.gz', dir .. '/abc.out')", "true"},
      {"vq.misc.CalcFileCRC(dir .. '/abc.out')", "-899311408"},
      {"vq.misc.Compress(dir .. '/missing', dir .. '/x.gz')", "false"},
      {"vq.misc.Compress(dir .. '/abc.txt', dir .. '/no/such/folder.gz')", "false"},
      {"vq.misc.Uncompress(dir .. '/missing', dir .. '/x.out')", "false"},
      {"vq.misc.Uncompress(dir .. '/plain.txt', dir .. '/plain.out')", "true"},
  });
  EXPECT_EQ(ReadFile(dir.File("abc.out")), "abc");
  // 0x1f 0x8b are the two bytes every gzip stream starts with.
  EXPECT_EQ(ReadFile(dir.File("abc.gz")).substr(0, 2), "\x1f\x8b");
  EXPECT_EQ(ReadFile(dir.File("plain.out")), "not gzip at all");
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// A script that unpacks a damaged archive over the player's file, or names a folder as its
// source, gets false and the file as it was: its bytes, its link, and a device stays a device.
TEST_F(MiscFunctionsBindTest, AFailedCompressOrUncompressLeavesTheTargetAsItWas) {
  TempDir dir;
  WriteFile(dir.File("saves.xml"), "the player's saves");
  WriteFile(dir.File("real.xml"), "the linked saves");
  std::filesystem::create_symlink("real.xml", dir.File("linked.xml"));
  WriteFile(dir.File("abc.txt"), "abc");
  Run("dir = '" + dir.Path() + "'");
  ExpectResults({{"vq.misc.Compress(dir .. '/abc.txt', dir .. '/abc.gz')", "true"}});
  const std::string gz = ReadFile(dir.File("abc.gz"));
  // Dropping the last six bytes leaves a gzip stream whose end is missing, so unpacking it must
  // fail.
  WriteFile(dir.File("cut.gz"), gz.substr(0, gz.size() - 6));
  // Each call fails: a damaged archive, or the folder itself as the source, aimed at both a plain
  // file and a symbolic link.
  const char* const calls[] = {
      "vq.misc.Uncompress(dir .. '/cut.gz', dir .. '/saves.xml')",
      "vq.misc.Uncompress(dir, dir .. '/saves.xml')",
      "vq.misc.Compress(dir, dir .. '/saves.xml')",
      "vq.misc.Uncompress(dir .. '/cut.gz', dir .. '/linked.xml')",
      "vq.misc.Compress(dir, dir .. '/linked.xml')",
  };
  for (const char* call : calls) ExpectResults({{call, "false"}});
  EXPECT_EQ(ReadFile(dir.File("saves.xml")), "the player's saves");
  EXPECT_EQ(ReadFile(dir.File("real.xml")), "the linked saves");
  // A good archive unpacked onto the link writes through it to real.xml and leaves linked.xml a
  // link.
  ExpectResults({{"vq.misc.Uncompress(dir .. '/abc.gz', dir .. '/linked.xml')", "true"}});
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("linked.xml")));
  EXPECT_EQ(ReadFile(dir.File("real.xml")), "abc");
  // A device of the test's own in place of /dev/null (only root may make one).
  if (k47test::MakeNullDevice(dir.File("null"))) {
    // The device's identity is kept to show that neither the good nor the failed unpack replaced
    // it with a regular file.
    const FileIdentity device = IdentityOf(dir.File("null"));
    ExpectResults({{"vq.misc.Uncompress(dir .. '/abc.gz', dir .. '/null')", "true"},
                   {"vq.misc.Uncompress(dir, dir .. '/null')", "false"}});
    EXPECT_TRUE(IdentityOf(dir.File("null")) == device);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected = {"abc.gz", "abc.txt", "cut.gz", "linked.xml", "real.xml", "saves.xml"};
  // When the device was made, 'null' sorts between 'linked.xml' and 'real.xml', in the fifth
  // place.
  if (std::filesystem::exists(dir.File("null"))) expected.insert(expected.begin() + 4, "null");
  EXPECT_EQ(names, expected) << "no temporary file is left behind";
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Mode 0066 on the file (nothing for the owner) and 0777 on the folder both end as owner read and
// write only: 0600 for the file, and 0700 for the folder, which keeps its search bit. The calls
// with nil and with a missing folder must raise no script error.
TEST_F(MiscFunctionsBindTest, FullAccessGivesTheOwnerAloneReadAndWrite) {
  TempDir dir;
  const std::string folder = dir.File("saves");
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  WriteFile(folder + "/profile.xml", "<p/>");
  ASSERT_EQ(chmod((folder + "/profile.xml").c_str(), 0066), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  Run("vq.misc.SetNamedFullAccess('" + folder + "', true) vq.misc.SetNamedFullAccess(nil, true) "
      "vq.misc.SetNamedFullAccess('" + dir.File("missing") + "', false)");
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat((folder + "/profile.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// A name holding a zero byte reached the engine cut at it: the file before the zero, or the
// folder before "\0/victim" with all below it, was changed. Every text a script hands the
// engine is refused whole when it holds one (a Lua error naming the call), as a plain text, a
// wide one or a string object made from it, and nothing changes.
TEST_F(MiscFunctionsBindTest, ANameHoldingAZeroByteChangesNothing) {
  TempDir dir;
  const std::string d = dir.Path();
  WriteFile(d + "/victim", "a file of the player's");
  ASSERT_EQ(chmod((d + "/victim").c_str(), 0644), 0);
  ASSERT_EQ(mkdir((d + "/sub").c_str(), 0755), 0);
  ASSERT_EQ(chmod(d.c_str(), 0755), 0);
  // The starting directory, compared at the end to show that SetCurrentDirectory did not act on
  // the cut name.
  char* before = getcwd(nullptr, 0);
  Run("d = '" + d + "'");
  for (const char* call : {
           "vq.misc.SetNamedFullAccess(d .. '/victim\\0suffix', false)",
           "vq.misc.SetNamedFullAccess(d .. '\\0/victim', true)",
           "vq.misc.SetNamedFullAccess(std.wstring(d .. '/victim\\0suffix'), false)",
           "vq.misc.Compress(d .. '/victim\\0x', d .. '/packed')",
           "vq.misc.Compress(d .. '/victim', d .. '/packed\\0x')",
           "vq.misc.Uncompress(d .. '/victim\\0x', d .. '/unpacked')",
           "vq.misc.CheckExistPath(d .. '/victim\\0x')",
           "vq.misc.CalcFileCRC(d .. '/victim\\0x')",
           "vq.misc.SetCurrentDirectory(d .. '/sub\\0x')",
           "vq.misc.CXmlWriter().SaveToFile(d .. '/saved\\0x')",
       }) {
    // Errors are cleared per call so that each call must raise exactly one error naming the zero
    // byte; result stays nil because the assignment never completes.
    Errors().clear();
    Host().Run(std::string("result = ") + call);
    ASSERT_EQ(Errors().size(), 1u) << call;
    EXPECT_NE(Errors()[0].find("a text holding a zero byte"), std::string::npos) << call << ": " << Errors()[0];
    EXPECT_EQ(Eval("result"), "nil") << call;
  }
  char* after = getcwd(nullptr, 0);
  const std::string now = after;
  std::free(after);
  const std::string was = before;
  std::free(before);
  EXPECT_EQ(now, was);
  // Both the file and its folder, the targets of the two plain-text SetNamedFullAccess calls, keep
  // their modes, and the listing shows that no packed, unpacked or saved file appeared.
  struct stat info {};
  ASSERT_EQ(stat((d + "/victim").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  ASSERT_EQ(stat(d.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(d)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"sub", "victim"}));
}

// Six nested 60-character folders add 6 × 61 = 366 characters to the temporary path, so the
// directory read back is over 360 characters long and must come back whole. The later calls with
// nil and with a missing folder must leave it in place and raise no error.
TEST_F(MiscFunctionsBindTest, CurrentDirectoryIsReadWhole) {
  TempDir dir;
  char* before = getcwd(nullptr, 0);
  std::string deep = dir.Path();
  for (int i = 0; i < 6; ++i) {
    deep += "/" + std::string(60, char('a' + i));
    ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
  }
  Run("vq.misc.SetCurrentDirectory('" + deep + "') here = T_(vq.misc.GetCurrentDirectory()).c_str() "
      "vq.misc.SetCurrentDirectory(nil) vq.misc.SetCurrentDirectory('/no/such/folder')");
  char* now = getcwd(nullptr, 0);
  const std::string after = now;
  std::free(now);
  // The process's directory is put back before the checks, so a failed check does not leave later
  // tests in the deep folder.
  ASSERT_EQ(chdir(before), 0);
  std::free(before);
  EXPECT_GT(after.size(), 360u);
  EXPECT_EQ(Eval("here"), after);
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// The video subsystem is started for the clipboard and stopped before the results are read.
// Reading fills the wide string passed in and returns true; with an empty clipboard it returns
// false and leaves that string empty.
TEST_F(MiscFunctionsBindTest, ClipboardRoundTripThroughAWideString) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Reading into a plain Lua string raises no error and, as checked at the end, does not change
  // it.
  Run("vq.misc.WriteWindowsClipboardAsText('new') lit = 'x' vq.misc.ReadWindowsClipboardAsText(lit)");
  Run("ok = vq.misc.WriteWindowsClipboardAsText('h\\195\\169 there') got = std.wstring('old') "
      "read = vq.misc.ReadWindowsClipboardAsText(got) "
      "vq.misc.WriteWindowsClipboardAsText('') empty = std.wstring('old') "
      "readEmpty = vq.misc.ReadWindowsClipboardAsText(empty)");
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  ExpectResults({{"ok", "true"}, {"read", "true"}, {"tostring(got)", "h\xC3\xA9 there"}, {"readEmpty", "false"},
                 {"tostring(empty)", ""}});
  EXPECT_TRUE(Errors().empty()) << LastError();
  // A Lua string is not changed in place: the text went to a temporary.
  EXPECT_EQ(Eval("lit"), "x");
}

// MessageBox takes the text before the caption; MessageBoxW has no caption argument and logs
// 'Message'. Only type 0 is accepted, and -1 passed as the unsigned type is reported as
// 4294967295.
TEST_F(MiscFunctionsBindTest, MessageBoxesTakeTheTextFirstAndOnlyTypeZero) {
  LogCapture log;
  Run("vq.misc.MessageBox('the text', 'the caption', 0) vq.misc.MessageBoxW('wide text', 0) "
      "vq.misc.MessageBox(nil, nil, 0)");
  EXPECT_TRUE(log.Contains("caption: the caption\nmessage: the text"));
  EXPECT_TRUE(log.Contains("caption: Message\nmessage: wide text"));
  ExpectReports({
      {"vq.misc.MessageBox('typed', 'c', 4)", "vq.misc.MessageBox: message box type 4 is not 0 (OK only)\n"},
      {"vq.misc.MessageBoxW('typed', -1)", "vq.misc.MessageBoxW: message box type 4294967295 is not 0 (OK only)\n"},
  });
  Errors().clear();
  EXPECT_FALSE(log.Contains("typed")) << "a refused box is not shown";
}

// A call that no overload accepts lists the candidates in the order they were declared: wide text,
// then string, then const char*. The chunks below, with too few, too many or mistyped arguments,
// each raise one matching error.
TEST_F(MiscFunctionsBindTest, WrongArgumentsListTheCandidatesInDeclarationOrder) {
  Errors().clear();
  Host().Run("_T(1)");
  ASSERT_EQ(Errors().size(), 1u);
  const std::string& report = Errors()[0];
  const std::size_t wide = report.find("_T(const std.wstring&)");
  const std::size_t narrow = report.find("_T(const std.string&)");
  const std::size_t chars = report.find("_T(const char*)");
  EXPECT_TRUE(wide < narrow && narrow < chars && chars != std::string::npos) << report;
  for (const char* chunk : {"vq.misc.BitwiseOr(1)", "vq.misc.BitwiseOr({}, 1)", "vq.misc.AppendPath(io.stdout, 'a')",
                            "FormatString()", "FormatString('%d', {})", "vq.misc.MatrixScale(1, 2, 3)",
                            "vq.misc.GetAngle(1, 2, 3)", "vq.misc.MessageBox('a', 'b')"}) {
    Errors().clear();
    Host().Run(chunk);
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_NE(Errors()[0].find("Can't match function to call"), std::string::npos) << chunk << ": " << Errors()[0];
  }
}

TEST_F(MiscFunctionsBindTest, BadArgumentsOfEveryKindRaiseOneScriptError) {
  // One call per kind of parameter and kind of wrong value; each is refused by matching.
  for (const char* chunk : {
           "vq.misc.AppendPath({}, 'a')",                        // text: a table
           "vq.misc.AppendPath(io.stdout, 'a')",                 // text: foreign userdata
           "vq.misc.AppendPath(vq.misc.FloatVector(1, 1), 'a')", // text: another bound class
           "vq.misc.CalcFileCRC({})",                            // wide characters: a table
           "vq.misc.CalcFileCRC(io.stdout)",
           "vq.misc.BitwiseOr('1', 2)",                          // integer: a string
           "vq.misc.BitwiseOr(nil, 2)",
           "vq.misc.MatrixTranslation({}, 1)",                   // float
           "vq.misc.MessageBox('a', 'b', 'c')",                  // unsigned
           "vq.misc.MessageBox({}, 'b', 0)",                     // narrow characters
           "vq.misc.SetNamedFullAccess('a', {})",                // boolean
           "vq.misc.CalculateFloatVectorModule(nil)",            // value type
           "vq.misc.CalculateFloatVectorModule(io.stdout)",
           "vq.misc.CalculateFloatVectorModule(vq.misc.FloatRect(0, 0, 1, 1))",
           "vq.misc.MatrixInvert(5)",
           "vq.misc.GetLinesIntersect(vq.misc.FloatVector(0, 0), vq.misc.FloatVector(1, 0), "
           "vq.misc.FloatVector(0, 1), vq.misc.FloatVector(1, 1), nil)",  // a value the function writes
           "vq.misc.ReadWindowsClipboardAsText(io.stdout)",
           "vq.misc.GetCurrentDirectory(1)",                     // counts
           "vq.misc.Poly4FromPoints(vq.misc.FloatVector(0, 0))",
           "T_()",
           "T_(1, 2)",
       }) {
    Errors().clear();
    Host().Run(chunk);
    ASSERT_EQ(Errors().size(), 1u) << chunk;
    EXPECT_NE(Errors()[0].find("Can't match function to call"), std::string::npos) << chunk << ": " << Errors()[0];
  }
}

// A 100000-character name does not exist, and AppendPath adds '/' and 'x' for 100002 characters.
// The conversions keep every character, and a path with a 600-character last name fails Compress
// and CalcFileCRC without a script error.
TEST_F(MiscFunctionsBindTest, LongTextsAndPathsAreHandledWhole) {
  TempDir dir;
  Run("long = string.rep('a', 100000) path = '" + dir.Path() + "/' .. string.rep('b', 600)");
  ExpectResults({
      {"vq.misc.CheckExistPath(long)", "false"},
      {"vq.misc.AppendPath(long, 'x').size()", "100002"},
      {"_T(long).size()", "100000"},
      {"T_(_T(long)).size()", "100000"},
      {"vq.misc.StringCompare(long, long .. 'a')", "true"},
      {"vq.misc.Compress(path, path .. '.gz')", "false"},
      {"vq.misc.CalcFileCRC(path)", "-1"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

// Binding the engine a second time into the same host must leave these functions callable;
// MatrixScale here takes four arguments and its element (0, 0) is 2.
TEST_F(MiscFunctionsBindTest, BindingTwiceLeavesEveryFunctionCallable) {
  vq::lua::BindVQ(Host());
  ExpectResults({
      {"tostring(_T('a'))", "a"},
      {"tostring(FormatString('%d', 5))", "5"},
      {"vq.misc.BitwiseOr(1, 2)", "3"},
      {"vq.misc.MatrixScale(2, 2, 1, 1).Elem(0, 0)", "2"},
      {"vq.misc.FloatVector(1, 2).X", "1"},
  });
  EXPECT_TRUE(Errors().empty()) << LastError();
}

}  // namespace
}  // namespace k47test
