// The DOS services over host directories: names, searches, files, drives,
// the critical error, the text screen and the work-drive claim.
#include "platform/host/host_dos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/dos_names.h"
#include "tests/platform/host_dos_fixture.h"
#include "tests/support/temp_files.h"

namespace lmr {
namespace {

namespace fs = std::filesystem;
using namespace hostdostest;

// Counts calls of the critical error handler. A test installs it as the pair {&Note, &count}: the
// handler is a plain function pointer without captures, so the object to count in travels as the
// context pointer.
struct CriticalCount {
  int calls = 0;
  // The context must point at a CriticalCount, since the cast back from void* is unchecked. The
  // counter is a local of the test, so calls that may raise a critical error belong in the scope
  // where it lives.
  static void Note(void* context) { ++static_cast<CriticalCount*>(context)->calls; }
};

// Reads a whole file through the DOS calls. A refused open gives nullopt, while an empty file
// gives an empty string, so the two can be told apart. The handle is closed before returning;
// tests that call this many times on one HostDos would otherwise fill its handle table.
std::optional<std::string> Contents(Dos& dos, const char* name) {
  const int handle = dos.Open(name);
  if (handle < 0) return std::nullopt;
  std::string text;
  char chunk[7];  // small, so that the test reads across several calls
  // Read returns 0 at the end of the file, and that ends the loop. A 25-byte file arrives as 7, 7,
  // 7 and 4 bytes and then 0; a 7-byte one as a full chunk and then 0.
  for (uint16_t got; (got = dos.Read(handle, chunk, sizeof chunk)) > 0;) text.append(chunk, got);
  dos.Close(handle);
  return text;
}

// A name on the given drive: On('B', "\\F.TXT") is "B:\\F.TXT".
std::string On(char drive, const char* path) { return std::string(1, drive) + ":" + path; }

std::string Directory(Dos& dos, int drive) {
  char path[64];
  // With the buffer full of '#', the terminating zero must come from CurrentDirectory itself and
  // cannot be a leftover zero byte on the stack.
  std::memset(path, '#', sizeof path);
  if (!dos.CurrentDirectory(drive, path)) return "<none>";
  return path;
}

// --- Names --------------------------------------------------------------

TEST_F(HostDosTest, PathsResolveAsDosPathsAndNeverLeaveTheDrive) {
  // Each X.BMP has contents of its own, so what is read back tells which directory a name was
  // resolved in, not just that some file opened.
  MakeFile("a/X.BMP", "a x");
  MakeFile("c/X.BMP", "root x");
  MakeFile("c/SUB/X.BMP", "sub x");
  MakeDir("c/SUB/DEEP");
  MakeFile("c/Mixed.Bmp", "mixed");
  MakeFile("outside/SECRET.TXT", "secret");
  // OUT, ESC.TXT and UPLINK.TXT lead off the drive, by an absolute directory link, an absolute
  // file link and a relative file link. INLINK and BACK.BMP stay on it, and BACK.BMP does so
  // although its target climbs with "..".
  MakeLink("c/OUT", At("outside"));
  MakeLink("c/ESC.TXT", At("outside/SECRET.TXT"));
  MakeLink("c/UPLINK.TXT", "../outside/SECRET.TXT");
  MakeLink("c/INLINK", "SUB");
  MakeLink("c/SUB/BACK.BMP", "../X.BMP");
  Map('A', "a");
  Map('C', "c");

  struct Case {
    int drive;       // selected before the name is used
    const char* cd;  // directory changed to on that drive first
    const char* name;
    const char* contents;  // nullptr: not found
  };
  // Climbing stops at the root: from SUB\DEEP, two levels down, four ".." steps still end at C:\,
  // so X.BMP there is "root x". Blanks padding a component are dropped, also after "..". "C:X.BMP"
  // used while A is selected goes by the current directory of C. A directory opened as a file, and
  // a file used as a directory, are both not found.
  constexpr Case cases[] = {
      {2, "\\", "C:\\SUB\\..\\X.BMP", "root x"},
      {2, "\\", "..\\X.BMP", "root x"},
      {2, "\\", "C:\\..\\..\\SUB\\X.BMP", "sub x"},
      {2, "SUB\\DEEP", "..\\..\\..\\..\\X.BMP", "root x"},
      {2, "\\", "c:\\sub\\x.bmp", "sub x"},
      {2, "\\", "C:/SUB/X.BMP", "sub x"},
      {2, "\\", "MIXED.BMP", "mixed"},
      {2, "\\", "mixed.bmp", "mixed"},
      {2, "\\", "X     .BMP  ", "root x"},
      {2, "\\", "SUB\\..      \\X.BMP", "root x"},
      {2, "SUB", "X.BMP", "sub x"},
      {2, "SUB", ".\\X.BMP", "sub x"},
      {2, "SUB", "\\X.BMP", "root x"},
      {0, "\\", "X.BMP", "a x"},
      {0, "\\", "C:X.BMP", "root x"},
      {2, "\\", "A:\\X.BMP", "a x"},
      {2, "\\", "C:\\INLINK\\X.BMP", "sub x"},
      {2, "\\", "C:\\SUB\\BACK.BMP", "root x"},
      {2, "\\", "C:\\OUT\\SECRET.TXT", nullptr},
      {2, "\\", "C:\\ESC.TXT", nullptr},
      {2, "\\", "C:\\UPLINK.TXT", nullptr},
      {2, "\\", "C:\\SUB", nullptr},
      {2, "\\", "C:\\X.BMP\\X.BMP", nullptr},
      {2, "\\", "C:\\NONE.BMP", nullptr},
      {2, "\\", "Q:\\X.BMP", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh HostDos per case, so that the drive and directory set by one row do not carry over
    // into the next.
    HostDos& dos = Start();
    // Select first: the directories in the table have no drive letter, so ChangeDirectory applies
    // them to the selected drive.
    dos.SelectDrive(c.drive);
    ASSERT_TRUE(dos.ChangeDirectory(c.cd));
    const std::optional<std::string> got = Contents(dos, c.name);
    EXPECT_EQ(got.value_or("<not found>"), c.contents ? c.contents : "<not found>");
  }
}

TEST_F(HostDosTest, SymlinksLeavingTheDriveAreNeitherShownNorWritten) {
  MakeFile("outside/SECRET.TXT", "secret");
  MakeFile("c/KEEP.TXT", "keep");
  MakeDir("c/SUB");
  MakeLink("c/OUT", At("outside"));
  MakeLink("c/ESC.TXT", At("outside/SECRET.TXT"));
  MakeLink("c/INLINK", "SUB");
  Map('C', "c");
  HostDos& dos = Start();

  // OUT and ESC.TXT are missing from the listing, while INLINK, whose target is on the drive, is
  // listed like any directory.
  EXPECT_EQ(Search(dos, "C:\\*.*", kAttrDirectory), "INLINK KEEP.TXT SUB");
  EXPECT_FALSE(dos.ChangeDirectory("C:\\OUT"));
  // ESC.TXT exists on the host as a link, so a create that followed it would cut SECRET.TXT to
  // nothing. Below, NEW.TXT and KEEP.TXT try the same through the linked directory OUT.
  EXPECT_EQ(dos.Create("C:\\ESC.TXT"), -1);
  EXPECT_EQ(dos.Create("C:\\OUT\\NEW.TXT"), -1);
  EXPECT_FALSE(dos.Delete("C:\\ESC.TXT"));
  EXPECT_FALSE(dos.Rename("C:\\KEEP.TXT", "C:\\OUT\\KEEP.TXT"));
  // The refusals alone do not prove that nothing happened, so the host side is looked at as well:
  // the old file is intact and no new one has appeared.
  EXPECT_EQ(HostContents("outside/SECRET.TXT"), "secret");
  EXPECT_FALSE(fs::exists(At("outside/NEW.TXT")));
  EXPECT_FALSE(fs::exists(At("outside/KEEP.TXT")));
}

// Below the root each directory is resolved before it is read, so that a
// symlinked directory reads as its target and nothing there leaves the
// drive, even once the current directory's symlink comes to lead off it.
TEST_F(HostDosTest, DirectoriesBelowTheRootStayOnTheDrive) {
  MakeFile("outside/SECRET.TXT", "secret");
  MakeFile("c/KEEP.TXT", "keep");
  MakeFile("c/SUB/OWN.TXT", "own");
  MakeLink("c/SUB/UP.TXT", "../../outside/SECRET.TXT");
  MakeLink("c/SUB/OUT", At("outside"));
  MakeLink("c/SUB/BACK.TXT", "../KEEP.TXT");
  MakeLink("c/SUB/GONE.TXT", "NOWHERE.TXT");
  MakeLink("c/INLINK", "SUB");
  MakeLink("c/ESCDIR", At("outside"));
  // A FIFO is neither a file nor a directory, so searches must pass over it, both under a wildcard
  // and when it is named outright.
  ASSERT_EQ(mkfifo(At("c/SUB/PIPE").c_str(), 0644), 0);
  Map('C', "c");
  HostDos& dos = Start();

  struct Case {
    const char* pattern;
    const char* found;
  };
  // SUB holds six host entries, but a search shows two of them after "." and "..": UP.TXT and OUT
  // lead off the drive, GONE.TXT points at nothing and PIPE is no regular file. Through INLINK the
  // same list must appear.
  constexpr Case cases[] = {
      {"C:\\SUB\\*.*", ". .. BACK.TXT OWN.TXT"},
      {"C:\\INLINK\\*.*", ". .. BACK.TXT OWN.TXT"},
      {"C:\\SUB\\UP.TXT", ""},
      {"C:\\SUB\\PIPE", ""},
      {"C:\\SUB\\OUT\\*.*", ""},
      {"C:\\ESCDIR\\*.*", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Search(dos, c.pattern, kAttrDirectory), c.found) << c.pattern;
  EXPECT_EQ(Contents(dos, "C:\\INLINK\\BACK.TXT").value_or("<not found>"), "keep");
  EXPECT_FALSE(Contents(dos, "C:\\SUB\\UP.TXT").has_value());

  // The current directory is entered while INLINK still leads to SUB; then the host points the
  // link outside. The calls below name no directory and so depend on the remembered one, which
  // must be resolved anew each time rather than relied on from the moment of the change.
  ASSERT_TRUE(dos.ChangeDirectory("C:\\INLINK"));
  fs::remove(At("c/INLINK"));
  MakeLink("c/INLINK", At("outside"));
  EXPECT_EQ(Search(dos, "C:*.*", kAttrDirectory), "");
  EXPECT_FALSE(Contents(dos, "C:SECRET.TXT").has_value());
  EXPECT_EQ(dos.Create("C:NEW.TXT"), -1);
  EXPECT_FALSE(fs::exists(At("outside/NEW.TXT")));
}

// A name that fits 8.3 is only put in upper case; any other loses its blanks and extra dots, has
// characters DOS lacks turned into "_", and gets "~" and a number. The number is the first one
// free for that base and extension: "a b" becomes AB~2 because a real AB~1 exists, while "a.b.c"
// can be AB~1.C. The base gives way to the number, so the tenth long file is LONGF~10 and still
// has eight characters.
TEST(DosNames, AliasesAreNumberedInHostOrderAndShortenTheirPrefix) {
  struct Case {
    std::vector<std::string> hostNames;  // sorted, as a directory gives them
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {{"Photo.JPG", "readme"}, {"PHOTO.JPG", "README"}},
      {{"AB~1", "a b", "a.b.c"}, {"AB~1", "AB~2", "AB~1.C"}},
      {{"notes.text", "trailing.", "x.tar.gz"}, {"NOTES~1.TEX", "TRAILI~1", "XTAR~1.GZ"}},
      {{"+plus=", "é.txt"}, {"_PLUS_~1", "_~1.TXT"}},
      {{"longfile01.txt", "longfile02.txt", "longfile03.txt", "longfile04.txt", "longfile05.txt",
        "longfile06.txt", "longfile07.txt", "longfile08.txt", "longfile09.txt", "longfile10.txt"},
       {"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFI~3.TXT", "LONGFI~4.TXT", "LONGFI~5.TXT",
        "LONGFI~6.TXT", "LONGFI~7.TXT", "LONGFI~8.TXT", "LONGFI~9.TXT", "LONGF~10.TXT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostNames.front());
    // Starts empty for each case, so the numbers depend on the host names of that row alone and
    // not on aliases handed out before.
    ShownNames shown;
    EXPECT_EQ(AssignDosNames(c.hostNames, shown), c.shown);
  }
}

// Both sides are turned into eleven characters, eight of name and three of extension, padded with
// blanks, and compared position by position. The odd-looking results in the table come from this
// form.
TEST(DosNames, WildcardsFollowDosBlankPaddedFields) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "*" fills the rest of its own field with "?", so "*" without a dot has a blank extension: it
  // matches README but not CAT.BMP. "?" also matches a blank, so "CAT.BM?" finds CAT.BM, while a
  // lone "?" leaves seven blanks behind it and rejects AB. "LONGNAME1" is cut to eight characters
  // and so equals LONGNAME.
  constexpr Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "CAT.BMP", true},
      {"*", "README", true},
      {"*", "CAT.BMP", false},
      {"*", "..", true},
      {"*.BMP", "CAT.BMP", true},
      {"*.BMP", "CAT.BM", false},
      {"?", "A", true},
      {"?", "AB", false},
      {"C?T.*", "CAT.BMP", true},
      {"C*T.BMP", "COAT.BMP", true},  // after "*" nothing counts
      {"cat.bmp", "CAT.BMP", true},
      {"CAT.BM?", "CAT.BM", true},
      {"LONGNAME1.BMP", "LONGNAME.BMP", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
    // Exactly the eleven field characters with no terminating zero, so these arrays must not be
    // used as C strings.
    char pattern[11];
    char name[11];
    ASSERT_TRUE(PatternToFcb(c.pattern, pattern));
    NameToFcb(c.name, name);
    EXPECT_EQ(FcbMatches(pattern, name), c.matches);
  }
}

TEST_F(HostDosTest, LongAndCaseTwinNamesShowStableAliasesThatOpenTheirFile) {
  struct File {
    const char* host;
    const char* shown;
  };
  // The rows must be in byte order of the host names, capitals before small letters and bytes
  // above ASCII last, because the expected listing is built from them in this order. CAT.BMP fits
  // and keeps its name, so Cat.bmp has to take an alias. LongName1.jpeg starts at ~2 since a real
  // LONGNA~1.JPE holds the first number. In the last name six bytes beyond ASCII give two
  // underscores. The host must tell CAT.BMP from Cat.bmp.
  constexpr File files[] = {
      {"CAT.BMP", "CAT.BMP"},
      {"Cat.bmp", "CAT~1.BMP"},
      {"LONGNA~1.JPE", "LONGNA~1.JPE"},
      {"LongName1.jpeg", "LONGNA~2.JPE"},
      {"a.b.c", "AB~1.C"},
      {"longname2.jpeg", "LONGNA~3.JPE"},
      {"my pic.bmp", "MYPIC~1.BMP"},
      {"short.txt", "SHORT.TXT"},
      {"\xE5\x86\x99\xE7\x9C\x9F.jpg", "__~1.JPG"},
  };
  std::string expected;
  for (const File& f : files) {
    // The contents name the host file, so an alias that opens the wrong twin shows up in the
    // comparison.
    MakeFile(std::string("c/") + f.host, std::string("contents of ") + f.host);
    if (!expected.empty()) expected += ' ';
    expected += f.shown;
  }
  MakeFile("c/.hidden", "not shown");
  Map('C', "c");

  for (int run = 0; run < 2; ++run) {  // a second run sees the same names
    SCOPED_TRACE(run);
    // A new HostDos has no memory of the names given before, so the same aliases must come out of
    // the host directory alone.
    HostDos& dos = Start();
    EXPECT_EQ(Search(dos, "C:\\*.*", 0), expected);
    for (const File& f : files) {
      SCOPED_TRACE(f.shown);
      EXPECT_EQ(Contents(dos, (std::string("C:\\") + f.shown).c_str()).value_or("<not found>"),
                std::string("contents of ") + f.host);
    }
  }
  HostDos& dos = Start();
  // Cut to 8.3 this would be LONGNAME.JPE, which no file here is shown as, so the open can succeed
  // only by comparing with the host name itself.
  EXPECT_EQ(Contents(dos, "C:\\longname2.jpeg").value_or("<not found>"),
            "contents of longname2.jpeg")
      << "a host name typed in full opens its file too";
  // Names beginning with a dot stay out of reach even when typed as the host spells them, although
  // a full host name works above.
  EXPECT_FALSE(Contents(dos, "C:\\.hidden").has_value());
}

// One run: an alias is the file's for as long as the run lasts. Neither a
// sibling that goes nor one that comes moves it, and an alias whose file
// has gone is given to no other long name, so a name the program holds
// can only ever reach its own file.
TEST_F(HostDosTest, AliasesStayWithTheirFilesWhileOtherNamesComeAndGo) {
  struct Shown {
    const char* dos;
    const char* host;  // the file it opens
  };
  struct Step {
    char op;  // 'c' the host makes the file, 'd' the host deletes it, 'C' DOS creates it
    const char* name;
    std::vector<Shown> listed;  // in the search's order
    const char* opensNothing;   // a DOS name that reaches no file now
  };
  // Each row goes on from the state the rows before it left, so their order matters. When "Long
  // Name.zpx" goes, its ~1 stays reserved: the newcomer "Long Name1.zpx" gets ~3, and the old
  // file, once back, is ~1 again. A plain name such as PIC.ZPX is not handed to the remaining
  // pic.zpx either, which stays PIC~1.
  const Step steps[] = {
      {0,
       nullptr,
       {{"LONGNA~1.ZPX", "Long Name.zpx"},
        {"LONGNA~2.ZPX", "Long Name2.zpx"},
        {"PIC.ZPX", "PIC.ZPX"},
        {"PIC~1.ZPX", "pic.zpx"}},
       nullptr},
      {'d',
       "Long Name.zpx",
       {{"LONGNA~2.ZPX", "Long Name2.zpx"}, {"PIC.ZPX", "PIC.ZPX"}, {"PIC~1.ZPX", "pic.zpx"}},
       "LONGNA~1.ZPX"},
      {'c',
       "Long Name1.zpx",
       {{"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"LONGNA~2.ZPX", "Long Name2.zpx"},
        {"PIC.ZPX", "PIC.ZPX"},
        {"PIC~1.ZPX", "pic.zpx"}},
       "LONGNA~1.ZPX"},
      {'d',
       "PIC.ZPX",
       {{"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"LONGNA~2.ZPX", "Long Name2.zpx"},
        {"PIC~1.ZPX", "pic.zpx"}},
       "PIC.ZPX"},
      {'c',
       "Long Name.zpx",
       {{"LONGNA~1.ZPX", "Long Name.zpx"},
        {"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"LONGNA~2.ZPX", "Long Name2.zpx"},
        {"PIC~1.ZPX", "pic.zpx"}},
       "PIC.ZPX"},
      {'C',
       "PIC.ZPX",
       {{"LONGNA~1.ZPX", "Long Name.zpx"},
        {"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"LONGNA~2.ZPX", "Long Name2.zpx"},
        {"PIC.ZPX", "PIC.ZPX"},
        {"PIC~1.ZPX", "pic.zpx"}},
       nullptr},
      {'d',
       "Long Name2.zpx",
       {{"LONGNA~1.ZPX", "Long Name.zpx"},
        {"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"PIC.ZPX", "PIC.ZPX"},
        {"PIC~1.ZPX", "pic.zpx"}},
       "LONGNA~2.ZPX"},
      // A file really named so takes the name over from the one gone ...
      {'C',
       "LONGNA~2.ZPX",
       {{"LONGNA~2.ZPX", "LONGNA~2.ZPX"},
        {"LONGNA~1.ZPX", "Long Name.zpx"},
        {"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"PIC.ZPX", "PIC.ZPX"},
        {"PIC~1.ZPX", "pic.zpx"}},
       nullptr},
      // ... which, back again, gets a new alias.
      {'c',
       "Long Name2.zpx",
       {{"LONGNA~2.ZPX", "LONGNA~2.ZPX"},
        {"LONGNA~1.ZPX", "Long Name.zpx"},
        {"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"LONGNA~4.ZPX", "Long Name2.zpx"},
        {"PIC.ZPX", "PIC.ZPX"},
        {"PIC~1.ZPX", "pic.zpx"}},
       nullptr},
      // A newcomer named as an alias in use does not take it from its file.
      {'c',
       "LONGNA~1.ZPX",
       {{"LONGNA~5.ZPX", "LONGNA~1.ZPX"},
        {"LONGNA~2.ZPX", "LONGNA~2.ZPX"},
        {"LONGNA~1.ZPX", "Long Name.zpx"},
        {"LONGNA~3.ZPX", "Long Name1.zpx"},
        {"LONGNA~4.ZPX", "Long Name2.zpx"},
        {"PIC.ZPX", "PIC.ZPX"},
        {"PIC~1.ZPX", "pic.zpx"}},
       nullptr},
  };
  for (const char* host : {"Long Name.zpx", "Long Name2.zpx", "PIC.ZPX", "pic.zpx"})
    MakeFile(std::string("c/") + host, std::string("contents of ") + host);
  Map('C', "c");
  // One HostDos serves all the steps. Calling Start inside the loop would throw away the
  // remembered aliases that this test is about.
  HostDos& dos = Start();
  for (const Step& step : steps) {
    // The first row has op 0 and no name: it changes nothing and checks the names given at the
    // outset. It is traced as "-", since a zero byte in the message would be unreadable.
    SCOPED_TRACE(std::string(1, step.op ? step.op : '-') + " " + (step.name ? step.name : ""));
    const std::string contents = std::string("contents of ") + (step.name ? step.name : "");
    if (step.op == 'c') MakeFile(std::string("c/") + step.name, contents);
    if (step.op == 'd') {
      ASSERT_TRUE(fs::remove(At(std::string("c/") + step.name)));
    }
    if (step.op == 'C') {
      // The name goes through DOS here, so for LONGNA~2.ZPX the create must make a new host file
      // of exactly that name, although it was the alias of a long name that has just gone.
      const int handle = dos.Create((std::string("C:\\") + step.name).c_str());
      ASSERT_GE(handle, HostDos::kFirstHandle);
      dos.Write(handle, contents.data(), static_cast<uint16_t>(contents.size()));
      dos.Close(handle);
      EXPECT_EQ(HostContents(std::string("c/") + step.name), contents) << "stored as DOS names it";
    }
    std::string listed;
    // The files are opened before the directory is searched, so an open by itself must notice what
    // the host changed and give the right alias without a search to bring it up to date.
    for (const Shown& shown : step.listed) {
      listed += (listed.empty() ? "" : " ") + std::string(shown.dos);
      EXPECT_EQ(Contents(dos, (std::string("C:\\") + shown.dos).c_str()).value_or("<not found>"),
                std::string("contents of ") + shown.host)
          << shown.dos;
    }
    EXPECT_EQ(Search(dos, "C:\\*.*", 0), listed);
    if (step.opensNothing != nullptr) {
      EXPECT_FALSE(Contents(dos, (std::string("C:\\") + step.opensNothing).c_str()).has_value())
          << step.opensNothing;
    }
  }
}

// --- Searches -----------------------------------------------------------

TEST_F(HostDosTest, SearchesFollowDosAttributeAndWildcardRules) {
  MakeFile("c/FILE.TXT", "f");
  MakeFile("c/README", "r");
  MakeDir("c/SUBDIR");
  MakeDir("c/DIR.EXT");
  MakeFile("c/SUBDIR/INNER.BMP", "i");
  MakeFile("c/SUBDIR/NOEXT", "n");
  Map('C', "c");

  struct Case {
    const char* cd;
    const char* pattern;
    uint8_t attribute;
    const char* found;
  };
  // Attribute 0 finds files alone; kAttrDirectory adds directories to the files and does not
  // select them by themselves. "*" means a blank extension, so it passes over FILE.TXT and
  // DIR.EXT. "." and ".." appear below the root and also match "*", but the root has neither.
  constexpr Case cases[] = {
      {"\\", "C:\\*.*", 0, "FILE.TXT README"},
      {"\\", "C:\\*.*", kAttrDirectory, "DIR.EXT FILE.TXT README SUBDIR"},
      {"\\", "C:\\*", kAttrDirectory, "README SUBDIR"},
      {"\\", "*", 0, "README"},
      {"\\", "C:\\SUBDIR\\*", kAttrDirectory, ". .. NOEXT"},
      {"\\", "C:\\SUBDIR\\*.*", 0, "INNER.BMP NOEXT"},
      {"\\", "C:\\SUBDIR\\*.*", kAttrDirectory, ". .. INNER.BMP NOEXT"},
      {"SUBDIR", "*", kAttrDirectory, ". .. NOEXT"},
      {"SUBDIR", "..\\*.TXT", 0, "FILE.TXT"},
      {"\\", "C:\\?EADM?", 0, "README"},
      {"\\", "C:\\FILE.TXT", 0, "FILE.TXT"},
      {"\\", "C:\\file.txt", 0, "FILE.TXT"},
      {"\\", "C:\\FILE    .TXT", 0, "FILE.TXT"},
      {"\\", "C:\\SUBDIR", 0, ""},
      {"\\", "C:\\SUBDIR", kAttrDirectory, "SUBDIR"},
      {"\\", "C:\\NONE.*", kAttrDirectory, ""},
      {"\\", "C:\\NOWHERE\\*.*", kAttrDirectory, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cd) + " " + c.pattern + " " + std::to_string(c.attribute));
    HostDos& dos = Start();
    // Drive 2 is C. Patterns such as "*" and "..\*.TXT" name no drive, so they depend on this
    // selection and on the directory changed to next.
    dos.SelectDrive(2);
    ASSERT_TRUE(dos.ChangeDirectory(c.cd));
    EXPECT_EQ(Search(dos, c.pattern, c.attribute), c.found);
  }
}

// Sets the access and modification times of a host file from local time, the clock that the
// expected DOS times are written in. Call it after the last write to the file, as a later write
// would renew the time. The ASSERT in here leaves just this helper; the calling test goes on.
void SetModified(const std::string& path, int year, int month, int day, int hour, int minute,
                 int second) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  // A negative value makes mktime work out whether summer time applies on that date; a fixed 0
  // would shift summer dates by an hour in zones that have it.
  local.tm_isdst = -1;
  const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// One entry as a search reports it.
struct FoundCase {
  const char* name;
  uint8_t attribute;
  // Packed as DOS does it: hours << 11, minutes << 5, and seconds halved in the low five bits, so
  // odd seconds are lost.
  uint16_t time;
  // Years since 1980 << 9, month << 5, day. Nothing earlier than 1980 can be expressed.
  uint16_t date;
  uint32_t size;
};

// Compares one filled transfer area with its expected row. The checks are EXPECTs, so one wrong
// field does not hide the others.
void ExpectFound(const FindData& dta, const FoundCase& c) {
  EXPECT_STREQ(dta.name, c.name);
  EXPECT_EQ(dta.attribute, c.attribute);
  // Copies: the transfer area is packed, so its fields are not aligned.
  const uint16_t time = dta.time, date = dta.date;
  const uint32_t size = dta.size;
  EXPECT_EQ(time, c.time);
  EXPECT_EQ(date, c.date);
  EXPECT_EQ(size, c.size);
}

// "C:\*.*" with directories finds `cases` in order; with `named`, each is
// also looked up on its own by a name without wildcards. The last area.
template <size_t N>
FindData ExpectSearch(HostDos& dos, const FoundCase (&cases)[N], bool named) {
  FindData walk;
  bool more = dos.FindFirst("C:\\*.*", kAttrDirectory, walk);
  for (const FoundCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(more);
    // Once the search has run out the area still holds the previous entry, and comparing that with
    // the remaining rows would only add misleading failures.
    if (!more) break;
    ExpectFound(walk, c);
    // The walk goes on before the single lookup is made, and the next turn compares it after that
    // lookup. The lookup uses an area of its own, so this also checks that one search leaves the
    // other alone.
    more = dos.FindNext(walk);
    if (!named) continue;
    FindData alone;
    EXPECT_TRUE(dos.FindFirst((std::string("C:\\") + c.name).c_str(), kAttrDirectory, alone));
    ExpectFound(alone, c);
  }
  // Catches entries beyond the expected ones: after the last row the search must have ended.
  EXPECT_FALSE(more);
  return walk;
}

TEST_F(HostDosTest, FoundEntriesCarryAttributeTimeDateAndClampedSize) {
  MakeDir("c/SUB");
  MakeFile("c/SMALL.DAT", "abc");
  MakeFile("c/OLD.DAT", "");
  {
    const int fd = open(At("c/BIG.DAT").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Five thousand million bytes are more than the 32-bit size field can hold. Keeping the low 32
    // bits would report 705,032,704, so the test expects the largest value, 0xFFFFFFFF, instead.
    ASSERT_EQ(ftruncate(fd, 5'000'000'000LL), 0);  // sparse
    close(fd);
  }
  SetModified(At("c/SMALL.DAT"), 2003, 4, 5, 6, 7, 9);
  SetModified(At("c/BIG.DAT"), 1999, 12, 31, 23, 59, 58);
  SetModified(At("c/SUB"), 2010, 1, 2, 3, 4, 6);
  SetModified(At("c/OLD.DAT"), 1975, 6, 1, 12, 0, 0);
  Map('C', "c");
  HostDos& dos = Start();

  // SMALL.DAT was changed at 06:07:09, and 9 seconds halve to 4. Its year 2003 is stored as 23.
  // OLD.DAT dates from 1975, before DOS time begins, so it is shown as 1 January 1980, midnight. A
  // directory has size 0.
  constexpr FoundCase cases[] = {
      {"BIG.DAT", 0x20, 23 << 11 | 59 << 5 | 29, 19 << 9 | 12 << 5 | 31, 0xFFFFFFFFu},
      {"OLD.DAT", 0x20, 0, 0 << 9 | 1 << 5 | 1, 0},
      {"SMALL.DAT", 0x20, 6 << 11 | 7 << 5 | 4, 23 << 9 | 4 << 5 | 5, 3},
      {"SUB", kAttrDirectory, 3 << 11 | 4 << 5 | 3, 30 << 9 | 1 << 5 | 2, 0},
  };
  const FindData dta = ExpectSearch(dos, cases, false);
  // The program reads the area by offset, so the name has to lie at byte 0x1E of it. After the
  // search has ended the area still holds its last entry, SUB.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&dta);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 0x1E)), "SUB");
}

// A found symlink tells of what it points at, not of itself: its own size
// is the length of its text and its own date is when it was made.
TEST_F(HostDosTest, FoundEntriesTellOfTheFileOrWhatTheSymlinkPointsAt) {
  MakeFile("c/PLAIN.DAT", "plain");
  MakeFile("c/LOCKED.DAT", "read only file");
  MakeFile("c/SUB/DEEP.DAT", "deep file in sub");
  MakeLink("c/TOLOCKED.DAT", "LOCKED.DAT");
  MakeLink("c/TODEEP.DAT", "SUB/DEEP.DAT");
  MakeLink("c/TOSUB", "SUB");
  // Taking away the write permission is what turns attribute 0x20 into 0x21, the read-only bit
  // added, both for the file and for the link that leads to it.
  fs::permissions(At("c/LOCKED.DAT"), fs::perms(0444));
  SetModified(At("c/PLAIN.DAT"), 2001, 2, 3, 4, 5, 6);
  SetModified(At("c/LOCKED.DAT"), 2004, 5, 6, 7, 8, 10);
  SetModified(At("c/SUB/DEEP.DAT"), 2012, 11, 10, 9, 8, 6);
  // The directory is dated after DEEP.DAT has been made in it, because adding an entry sets a
  // directory's modification time to the present.
  SetModified(At("c/SUB"), 2020, 3, 4, 5, 6, 8);
  Map('C', "c");
  HostDos& dos = Start();

  // The sizes tell target and link apart: TOLOCKED.DAT reports the 14 bytes of LOCKED.DAT, not the
  // 10 characters of its link text, and TODEEP.DAT reports 16, not 12. TOSUB counts as a directory
  // with the date of SUB.
  constexpr FoundCase cases[] = {
      // in host order, as a search finds them
      {"LOCKED.DAT", 0x21, 7 << 11 | 8 << 5 | 5, 24 << 9 | 5 << 5 | 6, 14},
      {"PLAIN.DAT", 0x20, 4 << 11 | 5 << 5 | 3, 21 << 9 | 2 << 5 | 3, 5},
      {"SUB", kAttrDirectory, 5 << 11 | 6 << 5 | 4, 40 << 9 | 3 << 5 | 4, 0},
      {"TODEEP.DAT", 0x20, 9 << 11 | 8 << 5 | 3, 32 << 9 | 11 << 5 | 10, 16},
      {"TOLOCKED.DAT", 0x21, 7 << 11 | 8 << 5 | 5, 24 << 9 | 5 << 5 | 6, 14},
      {"TOSUB", kAttrDirectory, 5 << 11 | 6 << 5 | 4, 40 << 9 | 3 << 5 | 4, 0},
  };
  ExpectSearch(dos, cases, true);
}

TEST_F(HostDosTest, EachTransferAreaKeepsItsOwnSearchAndFindFirstRestarts) {
  MakeFile("c/ONE.TXT", "1");
  MakeFile("c/THREE.TXT", "3");
  MakeFile("c/TWO.TXT", "2");
  MakeFile("c/PIC.BMP", "p");
  Map('C', "c");
  HostDos& dos = Start();

  FindData texts;
  FindData pictures;
  ASSERT_TRUE(dos.FindFirst("C:\\*.TXT", 0, texts));
  EXPECT_STREQ(texts.name, "ONE.TXT");
  // A second search starts while the first is half done. If the position were kept in HostDos
  // instead of in the area, the next FindNext on the texts would go on among the pictures.
  ASSERT_TRUE(dos.FindFirst("C:\\*.BMP", 0, pictures));
  EXPECT_STREQ(pictures.name, "PIC.BMP");
  ASSERT_TRUE(dos.FindNext(texts));
  EXPECT_STREQ(texts.name, "THREE.TXT");
  EXPECT_FALSE(dos.FindNext(pictures));

  FindData copy = texts;  // DOS keeps the state in the area: a copy goes on alike
  ASSERT_TRUE(dos.FindNext(copy));
  EXPECT_STREQ(copy.name, "TWO.TXT");
  ASSERT_TRUE(dos.FindNext(texts)) << "the original goes on from where it stood";
  EXPECT_STREQ(texts.name, "TWO.TXT");

  ASSERT_TRUE(dos.FindFirst("C:\\*.TXT", 0, texts));
  EXPECT_STREQ(texts.name, "ONE.TXT");

  // The area held a live search just before. The failed find first must wipe it, or the FindNext
  // below would go on with the old *.TXT search.
  EXPECT_FALSE(dos.FindFirst("C:\\*.GIF", 0, texts));
  EXPECT_FALSE(dos.FindNext(texts)) << "a failed find first leaves nothing to go on with";
  // An area that no search has filled yet must also be refused and not taken for a search at its
  // start.
  FindData blank;
  EXPECT_FALSE(dos.FindNext(blank));
}

// --- Files --------------------------------------------------------------

TEST_F(HostDosTest, AShortReadAtTheEndLeavesTheRestOfTheBufferUnchanged) {
  MakeFile("a/TEN.DAT", "0123456789");
  Map('A', "a");
  HostDos& dos = Start();
  const int handle = dos.Open("A:\\TEN.DAT");
  ASSERT_GE(handle, HostDos::kFirstHandle);
  // From position 6 of ten bytes a read of 8 can deliver 4. The buffer has room for 4 + 8 bytes,
  // so the second read, placed behind the first, would stay in bounds even if it delivered all it
  // was asked for.
  ASSERT_EQ(dos.Seek(handle, 6, SeekFrom::kStart), 6);

  char buffer[12];
  std::memset(buffer, '~', sizeof buffer);
  EXPECT_EQ(dos.Read(handle, buffer, 8), 4);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "6789~~~~~~~~");
  // At the end of the file a read returns 0 and must leave the '~' bytes alone, as the program may
  // count on what lay there before.
  EXPECT_EQ(dos.Read(handle, buffer + 4, 8), 0);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "6789~~~~~~~~");
  dos.Close(handle);
}

// Two handles on one file, as DOS gives them: a read sees what the other
// handle wrote, and where it cut the file, even after reading ahead.
TEST_F(HostDosTest, AReadSeesWhatAnotherHandleWrote) {
  MakeDir("a");
  Map('A', "a");
  HostDos& dos = Start();
  // The two patterns differ from each other at the compared offsets, so stale bytes kept from
  // reading ahead cannot pass for newly written ones.
  std::string first(12667, '\0'), second(12667, '\0');
  for (size_t i = 0; i < first.size(); ++i) {
    first[i] = static_cast<char>(i * 5 + 1);
    second[i] = static_cast<char>(i * 11 + 7);
  }
  const int writer = dos.Create("A:\\A.TXT");
  // The reader opens while the file is still empty, so neither its length nor its contents may be
  // fixed at the open.
  const int reader = dos.Open("A:\\A.TXT");
  ASSERT_GE(reader, 0);
  ASSERT_EQ(dos.Write(writer, first.data(), 12667), 12667);
  std::string got(8000, '\0');
  ASSERT_EQ(dos.Read(reader, got.data(), 4656), 4656);
  dos.Seek(writer, 2013, SeekFrom::kStart);
  // This replaces bytes from 2013 on, underneath the reader, which stands at 4656 and may hold the
  // old bytes beyond that. What it reads next must be the second text from 4656 - 2013 = 2643 on.
  ASSERT_EQ(dos.Write(writer, second.data(), 12667), 12667);
  ASSERT_EQ(dos.Read(reader, got.data(), 100), 100);
  EXPECT_EQ(got.substr(0, 100), second.substr(4656 - 2013, 100));
  dos.Seek(writer, 2013, SeekFrom::kStart);
  dos.Write(writer, nullptr, 0);  // the file ends at 2013 now
  // The reader stands at 4756 and the file now ends at 2013, so even bytes it had already read
  // ahead must not be given out.
  EXPECT_EQ(dos.Read(reader, got.data(), 97), 0) << "nothing past the cut";
  dos.Close(reader);
  dos.Close(writer);
}

TEST_F(HostDosTest, ReadsAndSeeksAcrossALargeFileGiveTheFilesBytes) {
  // Larger than what is read ahead at once, with a pattern that differs
  // from byte to byte and from block to block.
  std::string bytes(200003, '\0');
  // i * 7 alone repeats every 256 bytes; adding i / 251 makes blocks differ, so data from a wrong
  // block is noticed.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  MakeFile("a/BIG.DAT", bytes);
  Map('A', "a");
  HostDos& dos = Start();
  const int handle = dos.Open("A:\\BIG.DAT");
  struct Step {
    int32_t distance;
    SeekFrom from;
    int32_t position;  // where the read starts
    uint16_t count;
  };
  // Each kCurrent row counts from where the read before it ended: 65536 + 5000 - 6000 gives 64536.
  // The counts of 65535 and 63536 exceed the signed 16-bit range. Two rows run past the end: from
  // 150000 a read of 60000 yields 50003 bytes, and from 199993 one of 2000 yields 10.
  constexpr Step steps[] = {
      {0, SeekFrom::kStart, 0, 2000},
      {0, SeekFrom::kCurrent, 2000, 63536},
      {0, SeekFrom::kCurrent, 65536, 5000},
      {-6000, SeekFrom::kCurrent, 64536, 2000},
      {150000, SeekFrom::kStart, 150000, 60000},
      {-10, SeekFrom::kEnd, 199993, 2000},
      {100, SeekFrom::kStart, 100, 65535},
      {-65000, SeekFrom::kCurrent, 635, 10},
      // Rows walked upwards, as a bottom-up reader or Flip Vertical does;
      // the last ones back to the start of the file.
      {190000, SeekFrom::kStart, 190000, 1998},
      {-3996, SeekFrom::kCurrent, 188002, 1998},
      {-3996, SeekFrom::kCurrent, 186004, 1998},
      {1000, SeekFrom::kStart, 1000, 1998},
      {-2998, SeekFrom::kCurrent, 0, 1998},
      {120000, SeekFrom::kStart, 120000, 65535},
      {-70000, SeekFrom::kCurrent, 115535, 3},
  };
  std::string got(65535, '\0');
  for (const Step& st : steps) {
    SCOPED_TRACE(st.position);
    ASSERT_EQ(dos.Seek(handle, st.distance, st.from), st.position);
    const size_t expect = std::min<size_t>(st.count, bytes.size() - st.position);
    ASSERT_EQ(dos.Read(handle, got.data(), st.count), expect);
    EXPECT_EQ(got.substr(0, expect), bytes.substr(st.position, expect));
    // The position must follow the bytes handed to the caller, not those fetched ahead from the
    // host; otherwise the next relative seek would start from the wrong place.
    EXPECT_EQ(dos.Seek(handle, 0, SeekFrom::kCurrent), static_cast<int32_t>(st.position + expect));
  }
  dos.Close(handle);
}

TEST_F(HostDosTest, SeekCountsFromStartCurrentAndEnd) {
  MakeFile("a/TEN.DAT", "0123456789");
  Map('A', "a");
  HostDos& dos = Start();
  const int handle = dos.Open("A:\\TEN.DAT");
  struct Step {
    int32_t distance;
    SeekFrom from;
    int32_t position;  // -1: refused, the position stays
    char next;         // the byte read there (which moves one on)
  };
  // The order matters, as each one-byte read moves the position on. After '3' the position is 4,
  // and 2 more give 6; after '8' it is 9. The seek to -20 is refused and leaves it at 9, so '9' is
  // read next.
  constexpr Step steps[] = {
      {3, SeekFrom::kStart, 3, '3'},    {2, SeekFrom::kCurrent, 6, '6'},
      {-3, SeekFrom::kCurrent, 4, '4'}, {-2, SeekFrom::kEnd, 8, '8'},
      {-20, SeekFrom::kStart, -1, '9'}, {0, SeekFrom::kStart, 0, '0'},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.next);
    EXPECT_EQ(dos.Seek(handle, s.distance, s.from), s.position);
    char byte = 0;
    EXPECT_EQ(dos.Read(handle, &byte, 1), 1);
    EXPECT_EQ(byte, s.next);
  }
}

TEST_F(HostDosTest, CreateTruncatesAndNamesNewFilesAsDosStoresThem) {
  MakeFile("a/OLD.TXT", "twenty bytes of text");
  MakeFile("a/Mixed.txt", "mixed case host name");
  MakeFile("a/KEEP.TXT", "read only use");
  Map('A', "a");
  HostDos& dos = Start();

  struct Case {
    const char* name;
    const char* hostFile;  // what the host holds afterwards
  };
  // clang-format off
  constexpr Case cases[] = {
      {"A:\\OLD.TXT", "a/OLD.TXT"},
      {"mixed.TXT", "a/Mixed.txt"},
      {"A:\\fresh.txt", "a/FRESH.TXT"},
      {"A:\\verylongname.text", "a/VERYLONG.TEX"},
      {"NEW     .DAT", "a/NEW.DAT"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int handle = dos.Create(c.name);
    ASSERT_GE(handle, HostDos::kFirstHandle);
    // The old files are longer than three bytes, so finding exactly "new" afterwards shows that
    // the create cut them. An existing file keeps its host spelling, Mixed.txt, while a new one is
    // stored in capitals and cut to 8.3, as in VERYLONG.TEX, with no "~" alias.
    EXPECT_EQ(dos.Write(handle, "new", 3), 3);
    dos.Close(handle);
    EXPECT_EQ(HostContents(c.hostFile), "new");
  }
  // Wildcards and a second dot are no valid name for a new file. They are refused outright and not
  // turned into an alias, as a long host name would be in a listing.
  EXPECT_EQ(dos.Create("A:\\BAD*.TXT"), -1);
  EXPECT_EQ(dos.Create("A:\\TWO.DOTS.TXT"), -1);

  const int reader = dos.Open("A:\\KEEP.TXT");
  EXPECT_EQ(dos.Write(reader, "xx", 2), 0) << "open is read only";
  dos.Close(reader);
  EXPECT_EQ(HostContents("a/KEEP.TXT"), "read only use");

  const int writer = dos.Create("A:\\CUT.TXT");
  dos.Write(writer, "0123456789", 10);
  // After ten bytes the position goes back to 4, and the write of length 0 there makes 4 the
  // length of the file, so "0123" is left.
  dos.Seek(writer, 4, SeekFrom::kStart);
  EXPECT_EQ(dos.Write(writer, "", 0), 0);
  dos.Close(writer);
  EXPECT_EQ(HostContents("a/CUT.TXT"), "0123") << "a write of nothing ends the file there";
}

// A file created over an old one is a new file of the old mode; one with
// other names keeps being the file they name.
TEST_F(HostDosTest, CreateOverAnOldFileKeepsItsModeAndItsOtherNames) {
  MakeFile("a/MODE.TXT", "old contents");
  fs::permissions(At("a/MODE.TXT"), fs::perms(0640));
  MakeFile("a/LINKED.TXT", "old contents");
  // A hard link: LINKED.TXT and OTHER.TXT are one file. A create that put a new file under the
  // first name would leave the old contents under the second, so here the existing file must be
  // rewritten in place.
  ASSERT_EQ(link(At("a/LINKED.TXT").c_str(), At("a/OTHER.TXT").c_str()), 0);
  MakeFile("a/TARGET.TXT", "old contents");
  fs::create_symlink(At("a/TARGET.TXT"), At("a/POINTER.TXT"));
  Map('A', "a");
  HostDos& dos = Start();

  for (const char* name : {"A:\\MODE.TXT", "A:\\LINKED.TXT", "A:\\POINTER.TXT"}) {
    SCOPED_TRACE(name);
    const int handle = dos.Create(name);
    ASSERT_GE(handle, HostDos::kFirstHandle);
    EXPECT_EQ(dos.Write(handle, "new", 3), 3);
    dos.Close(handle);
  }
  EXPECT_EQ(HostContents("a/MODE.TXT"), "new");
  EXPECT_EQ(fs::status(At("a/MODE.TXT")).permissions() & fs::perms::all, fs::perms(0640));
  // Read through the other name, and below through the link's target, to show that the file itself
  // was rewritten and not just the name used for the create.
  EXPECT_EQ(HostContents("a/OTHER.TXT"), "new");
  EXPECT_EQ(HostContents("a/TARGET.TXT"), "new");
  EXPECT_TRUE(fs::is_symlink(At("a/POINTER.TXT")));
}

TEST_F(HostDosTest, HandlesStartAtFiveFromATableOfFifteen) {
  MakeFile("a/F.TXT", "f");
  Map('A', "a");
  HostDos& dos = Start();
  std::vector<int> handles;
  for (int i = 0; i < HostDos::kMaxOpenFiles; ++i) handles.push_back(dos.Open("A:\\F.TXT"));
  for (int i = 0; i < HostDos::kMaxOpenFiles; ++i) EXPECT_EQ(handles[i], HostDos::kFirstHandle + i);
  EXPECT_EQ(dos.Open("A:\\F.TXT"), -1);
  // With the table full, a create has to fail before it touches the host; otherwise an empty file
  // would be left behind, or an existing one cut, with no handle to write it.
  EXPECT_EQ(dos.Create("A:\\G.TXT"), -1);
  EXPECT_FALSE(fs::exists(At("a/G.TXT"))) << "no file is made without a handle for it";
  dos.Close(handles[3]);
  // The slot given back is the one free slot, so its number has to be used again.
  EXPECT_EQ(dos.Open("A:\\F.TXT"), handles[3]);

  char byte = '~';
  // Numbers below the first file handle and the one just past the table. Read gives 0 bytes, Seek
  // gives -1 and Close does nothing, so a failed open passed on by a program does no harm to the
  // table.
  for (int bad : {-1, 0, 4, HostDos::kFirstHandle + HostDos::kMaxOpenFiles}) {
    EXPECT_EQ(dos.Read(bad, &byte, 1), 0);
    EXPECT_EQ(dos.Seek(bad, 0, SeekFrom::kStart), -1);
    dos.Close(bad);
  }
  EXPECT_EQ(byte, '~');
}

TEST_F(HostDosTest, RenameMovesWithinADriveAndNeverReplaces) {
  struct Case {
    const char* from;
    const char* to;
    bool ok;
    const char* movedTo;  // host file holding "old" afterwards
  };
  // Names are compared as DOS shows them: lower.txt on the host is in the way of A:\LOWER.TXT,
  // although the host itself would see two different names. The new name is stored in capitals, so
  // "SUB\moved.txt" becomes MOVED.TXT. A target on another drive, an existing target, a missing
  // directory and a missing source all leave the old file where it was.
  constexpr Case cases[] = {
      {"A:\\OLD.TXT", "A:\\NEW.TXT", true, "a/NEW.TXT"},
      {"old.txt", "SUB\\moved.txt", true, "a/SUB/MOVED.TXT"},
      {"A:\\SUB\\..\\OLD     .TXT", "\\SUB\\INNER\\..\\X.TXT", true, "a/SUB/X.TXT"},
      {"A:\\OLD.TXT", "C:\\NEW.TXT", false, "a/OLD.TXT"},
      {"A:\\OLD.TXT", "A:\\OTHER.TXT", false, "a/OLD.TXT"},
      {"A:\\OLD.TXT", "A:\\other.txt", false, "a/OLD.TXT"},
      {"A:\\OLD.TXT", "A:\\LOWER.TXT", false, "a/OLD.TXT"},
      {"A:\\OLD.TXT", "A:\\NOWHERE\\NEW.TXT", false, "a/OLD.TXT"},
      {"A:\\NONE.TXT", "A:\\NEW.TXT", false, "a/OLD.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // The trees are built anew for each case, as a rename that succeeds uses up OLD.TXT and would
    // leave the next row without a source.
    fs::remove_all(At("a"));
    fs::remove_all(At("c"));
    MakeFile("a/OLD.TXT", "old");
    MakeFile("a/OTHER.TXT", "other");
    MakeFile("a/lower.txt", "lower");
    MakeDir("a/SUB/INNER");
    MakeDir("c");
    Map('A', "a");
    Map('C', "c");
    HostDos& dos = Start();
    EXPECT_EQ(dos.Rename(c.from, c.to), c.ok);
    // For a refused rename this is the source itself, so the same line checks either that the file
    // has moved or that it has stayed.
    EXPECT_EQ(HostContents(c.movedTo), "old");
    EXPECT_EQ(HostContents("a/OTHER.TXT"), "other");
    EXPECT_EQ(HostContents("a/lower.txt"), "lower");
    if (c.ok) {
      EXPECT_FALSE(fs::exists(At("a/OLD.TXT")));
    }
  }
}

// Twice in a row on one run, as a user saves twice: each time exactly the
// file the name stands for takes the spare's place, keeping its host name
// and mode, or nothing at all changes.
TEST_F(HostDosTest, ReplaceFilePutsTheFileInThePlaceOfTheOneTheNameMeans) {
  struct Case {
    const char* from;
    const char* to;
    const char* replaced;  // the host file under a/ that takes its place; nullptr: refused
  };
  constexpr Case cases[] = {
      {"A:\\SPARE.TMP", "A:\\PIC.ZPX", "PIC.ZPX"},
      {"A:\\SPARE.TMP", "A:\\PIC~1.ZPX", "pic.zpx"},
      {"A:\\SPARE.TMP", "A:\\pic.zpx", "PIC.ZPX"},  // a DOS name: the file shown so
      {"A:\\SPARE.TMP", "A:\\LONGNA~1.ZPX", "Long Name.zpx"},
      {"SPARE   .TMP", "LONGNA~2.ZPX", "Long Name2.zpx"},
      {"A:\\SPARE.TMP", "A:\\new.zpx", "NEW.ZPX"},
      {"A:\\SPARE.TMP", "A:\\SUB\\..\\SUB\\IN.ZPX", "SUB/IN.ZPX"},
      {"A:\\SPARE.TMP", "A:\\POINTER.ZPX", "TARGET.ZPX"},  // the link keeps naming it
      {"A:\\SPARE.TMP", "A:\\MODE.ZPX", "MODE.ZPX"},
      {"A:\\SPARE.TMP", "A:\\LINKED.ZPX", nullptr},  // OTHER.ZPX would keep the old one
      {"A:\\SPARE.TMP", "A:\\LOCKED.ZPX", nullptr},
      {"A:\\SPARE.TMP", "A:\\DIR.ZPX", nullptr},
      {"A:\\SPARE.TMP", "A:\\ESC.ZPX", nullptr},  // not shown: a symlink off the drive
      {"A:\\SPARE.TMP", "C:\\PIC.ZPX", nullptr},
      {"A:\\SPARE.TMP", "A:\\NOWHERE\\PIC.ZPX", nullptr},
      {"A:\\SPARE.TMP", "A:\\BAD*.ZPX", nullptr},
      {"A:\\NONE.TMP", "A:\\PIC.ZPX", nullptr},
      {"A:\\DIR.ZPX", "A:\\NEW.ZPX", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    fs::remove_all(root_);
    for (const char* name : {"PIC.ZPX", "pic.zpx", "Long Name.zpx", "Long Name2.zpx", "MODE.ZPX",
                             "LINKED.ZPX", "TARGET.ZPX", "LOCKED.ZPX", "SUB/IN.ZPX"})
      MakeFile(std::string("a/") + name, std::string("old ") + name);
    fs::permissions(At("a/MODE.ZPX"), fs::perms(0640));
    // On the host a rename needs write permission on the directory, not on the file it replaces,
    // so a read-only picture would be overwritten unless ReplaceFile checks its mode itself.
    fs::permissions(At("a/LOCKED.ZPX"), fs::perms(0444));
    ASSERT_EQ(link(At("a/LINKED.ZPX").c_str(), At("a/OTHER.ZPX").c_str()), 0);
    MakeLink("a/POINTER.ZPX", "TARGET.ZPX");
    MakeDir("a/DIR.ZPX");
    MakeFile("outside/SECRET.ZPX", "secret");
    MakeLink("a/ESC.ZPX", At("outside/SECRET.ZPX"));
    MakeDir("c");
    Map('A', "a");
    Map('C', "c");
    HostDos& dos = Start();
    for (int round = 1; round <= 2; ++round) {
      SCOPED_TRACE(round);
      const std::string spare = "spare " + std::to_string(round);
      MakeFile("a/SPARE.TMP", spare);
      // A mode that the files prepared above are not given explicitly, so the comparison below can
      // show whether the replaced file's mode was kept or the spare's came along with it.
      fs::permissions(At("a/SPARE.TMP"), fs::perms(0604));
      // A snapshot of the whole tree, with each path mapped to its mode, a colon and its contents.
      // Taken just before the call, it is changed below to what a success should leave; for a
      // refusal it stays as it is, spare included.
      std::map<std::string, std::string> expected = test::HostTree(root_);
      if (c.replaced != nullptr) {
        const std::string replaced = std::string("a/") + c.replaced;
        const auto old = expected.find(replaced);
        // An existing file hands on its mode, the text before the colon. For a name that is new,
        // as NEW.ZPX is in the first round, the spare keeps its own 604. In the second round
        // NEW.ZPX is there already with that mode.
        const std::string mode = old != expected.end()
                                     ? old->second.substr(0, old->second.find(':'))
                                     : std::string("604");
        expected[replaced] = mode + ": " + spare;
        expected.erase("a/SPARE.TMP");
      }
      EXPECT_EQ(dos.ReplaceFile(c.from, c.to), c.replaced != nullptr);
      // Comparing everything at once also catches side effects elsewhere, such as a link replaced
      // by a file, a leftover temporary file or a changed file outside the drive.
      EXPECT_EQ(test::HostTree(root_), expected);
    }
  }
}

TEST_F(HostDosTest, DeleteRemovesFilesOnly) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Names are normalised first, so "OLD  .TXT " with its blanks means OLD.TXT. A directory, a
  // missing file and a wildcard are refused, and *.TXT must not delete the one file it would
  // match.
  constexpr Case cases[] = {
      {"A:\\OLD.TXT", true}, {"a:\\sub\\..\\old.txt", true}, {"OLD  .TXT ", true},
      {"A:\\SUB", false},    {"A:\\NONE.TXT", false},        {"A:\\*.TXT", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(At("a"));
    MakeFile("a/OLD.TXT", "old");
    MakeDir("a/SUB");
    Map('A', "a");
    HostDos& dos = Start();
    EXPECT_EQ(dos.Delete(c.name), c.ok);
    EXPECT_EQ(fs::exists(At("a/OLD.TXT")), !c.ok);
    EXPECT_TRUE(fs::is_directory(At("a/SUB")));
  }
}

// The hook swaps the entry the listing found for something else, just
// before the open: that is refused at once (a FIFO would otherwise wait for
// a writer for ever), while links that were on the drive all along open.
TEST_F(HostDosTest, AnOpenFollowsNoLinkSwappedInAndTakesOnlyARegularFile) {
  // What stands in the entry's place when the open comes. Even kLinkIn, whose target lies on the
  // drive, is refused: the listing found a regular file, so a link met at that moment is not the
  // entry that was checked.
  enum class Swap { kNone, kFifo, kLinkOut, kLinkIn, kDirectory };
  struct Case {
    const char* name;
    Swap swap;
    const char* contents;  // nullptr: refused
  };
  // clang-format off
  constexpr Case cases[] = {
      {"C:\\PIC.ZPX", Swap::kNone, "picture"},
      {"C:\\PIC.ZPX", Swap::kFifo, nullptr},
      {"C:\\PIC.ZPX", Swap::kLinkOut, nullptr},
      {"C:\\PIC.ZPX", Swap::kLinkIn, nullptr},
      {"C:\\PIC.ZPX", Swap::kDirectory, nullptr},
      {"C:\\RELATIVE.ZPX", Swap::kNone, "other"},
      {"C:\\ABSOLUTE.ZPX", Swap::kNone, "other"},
      {"C:\\VIA\\OTHER.ZPX", Swap::kNone, "other"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.swap)));
    // Builds the whole tree again, so that an entry swapped in one case is gone before the next.
    HostDos& dos = StartWithLinks();
    // The hook gets the host path that is about to be opened and runs between the lookup and the
    // open. It captures the case by reference, which holds because the opens happen within the
    // same turn of the loop.
    dos.SetOpenHook([&](const std::string& path) {
      if (c.swap == Swap::kNone) return;
      fs::remove(path);
      if (c.swap == Swap::kFifo) mkfifo(path.c_str(), 0644);
      if (c.swap == Swap::kLinkOut) fs::create_symlink(At("outside/SECRET.ZPX"), path);
      if (c.swap == Swap::kLinkIn) fs::create_symlink("SUB/OTHER.ZPX", path);
      if (c.swap == Swap::kDirectory) fs::create_directory(path);
    });
    alarm(10);  // a wait on the FIFO ends the test rather than hang it
    const std::optional<std::string> got = Contents(dos, c.name);
    alarm(0);
    EXPECT_EQ(got.has_value(), c.contents != nullptr);
    if (c.contents != nullptr && got) {
      EXPECT_EQ(*got, c.contents);
    }
  }
}

// --- Drives and directories ----------------------------------------------

TEST_F(HostDosTest, StartsInTheDeepestDriveHoldingTheHostDirectory) {
  MakeDir("a/pics/Holiday Pictures");
  MakeDir("d");
  MakeDir("elsewhere");
  MakeDir(".hidden/in");
  struct Mapping {
    char letter;
    const char* dir;  // under the temporary root; "" is the root itself
  };
  struct Case {
    // Rows with fewer mappings leave the rest zeroed; a letter of 0 marks such an entry, and the
    // loop below skips it.
    Mapping mappings[3];
    const char* hostCwd;
    int drive;
    const char* dir;
  };
  // In the first row both drives hold a/pics, and A wins because its root lies deeper. Drives with
  // the same root go to the first letter, so B is taken before C. If no drive holds the directory,
  // the first mapped one is taken at its root. The root is also used for .hidden/in, which has no
  // DOS name. A drive whose directory is missing is passed over.
  const Case cases[] = {
      {{{'A', "a"}, {'C', ""}}, "a/pics", 0, "PICS"},
      {{{'C', ""}}, "a/pics", 2, "A\\PICS"},
      {{{'C', ""}, {'A', "a"}}, "a/pics/Holiday Pictures", 0, "PICS\\HOLIDA~1"},
      {{{'D', "d"}, {'F', "a"}}, "elsewhere", 3, ""},
      {{{'E', "elsewhere"}, {'F', ""}}, "", 5, ""},
      {{{'B', ""}, {'C', ""}}, "a", 1, "A"},
      {{{'C', ""}}, ".hidden/in", 2, ""},
      {{{'D', "missing"}, {'E', ""}}, "d", 4, "D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hostCwd);
    map_ = DriveMap();
    for (const Mapping& m : c.mappings)
      if (m.letter != 0) map_.drives[m.letter - 'A'] = {true, root_ + (*m.dir ? "/" : "") + m.dir};
    // The host directory has to be set before Start, because HostDos takes its starting drive and
    // directory from it when it is constructed. It is moved back to "/" right afterwards, so the
    // checks show that the answer was kept and is not worked out again.
    fs::current_path(At(c.hostCwd));
    HostDos& dos = Start();
    fs::current_path("/");
    EXPECT_EQ(dos.CurrentDrive(), c.drive);
    EXPECT_EQ(Directory(dos, 0), c.dir);
    for (int drive = 0; drive < 26; ++drive) {
      const DriveMapping& other = map_.drives[drive];
      // Drives that are not ready are left out, since asking for their directory is a critical
      // error and fills in nothing. The map counts from 0 for A, but Directory counts from 1,
      // hence the + 1 below.
      if (drive != c.drive && other.exists && fs::is_directory(other.hostDir)) {
        EXPECT_EQ(Directory(dos, drive + 1), "") << "other drives start at their root";
      }
    }
  }
}

TEST_F(HostDosTest, EachDriveKeepsItsOwnCurrentDirectory) {
  MakeDir("a/WORK");
  MakeDir("c/Pics/Holiday 2023");
  MakeDir("c/SUB");
  MakeFile("c/F.TXT", "f");
  Map('A', "a");
  Map('C', "c");
  HostDos& dos = Start();

  struct Step {
    int select;  // -1: keep the drive
    const char* cd;
    bool ok;
    const char* current;  // CurrentDirectory(0) afterwards
  };
  // clang-format off
  constexpr Step steps[] = {
      {-1, "WORK", true, "WORK"},
      {2, nullptr, true, ""},
      {-1, "pics", true, "PICS"},
      {-1, "HOLIDA~1", true, "PICS\\HOLIDA~1"},
      {-1, "..      ", true, "PICS"},
      {-1, "F.TXT", false, "PICS"},
      {-1, "\\F.TXT", false, "PICS"},
      {-1, "\\NOPE", false, "PICS"},
      {-1, "", false, "PICS"},
      {-1, "C:", false, "PICS"},
      {-1, "C:\\SUB", true, "SUB"},
      {-1, "A:\\", true, "SUB"},
      {0, nullptr, true, ""},
      {-1, "C:..\\PICS", true, ""},
      {2, nullptr, true, "PICS"},
      {-1, "\\", true, ""},
  };
  // clang-format on
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cd ? s.cd : "(select)");
    if (s.select >= 0) dos.SelectDrive(s.select);
    if (s.cd != nullptr) {
      EXPECT_EQ(dos.ChangeDirectory(s.cd), s.ok);
    }
    EXPECT_EQ(Directory(dos, 0), s.current);
  }
  // A was moved to WORK and later back to its root by "A:\", so it shows an empty path. Drive 4,
  // D, is not mapped, and 27 lies beyond Z; both count as no drive.
  EXPECT_EQ(Directory(dos, 1), "");
  EXPECT_EQ(Directory(dos, 4), "<none>");
  EXPECT_EQ(Directory(dos, 27), "<none>");
}

TEST_F(HostDosTest, ADirectoryDeeperThanDosCanNameIsRefused) {
  MakeDir("c/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH/ABCDEFGH");
  Map('C', "c");
  HostDos& dos = Start();
  for (int level = 1; level <= 7; ++level) ASSERT_TRUE(dos.ChangeDirectory("ABCDEFGH")) << level;
  // Seven names of 8 characters with 6 backslashes between them make 62, which fits the 64-byte
  // buffer with its terminator. An eighth level would make 71, so the change is refused and the
  // directory stays as it was.
  EXPECT_EQ(Directory(dos, 0).size(), 62u);
  EXPECT_FALSE(dos.ChangeDirectory("ABCDEFGH"));
  EXPECT_EQ(Directory(dos, 0).size(), 62u);
}

TEST_F(HostDosTest, SelectAndRemovableCheckFollowTheMappedLetters) {
  MakeDir("a");
  MakeDir("b");
  MakeDir("c");
  Map('A', "a");
  Map('B', "b");
  Map('C', "c");
  Map('E', "missing");
  HostDos& dos = Start();

  struct Select {
    int drive;
    int current;  // afterwards
  };
  // Selecting counts from 0 for A. D and Z are not mapped, and 26 and -1 are no letters, so the
  // current drive stays C. E can be selected although its directory is missing. The last row
  // leaves B current, which the check of drive 0 below relies on.
  constexpr Select selects[] = {{2, 2}, {3, 2}, {25, 2}, {26, 2}, {-1, 2}, {4, 4}, {1, 1}};
  CriticalCount critical;
  dos.SetCriticalVector({&CriticalCount::Note, &critical});
  for (const Select& s : selects) {
    dos.SelectDrive(s.drive);
    EXPECT_EQ(dos.CurrentDrive(), s.current) << s.drive;
  }
  EXPECT_EQ(critical.calls, 0) << "selecting a drive does not touch it";

  struct Kind {
    int drive;  // 1 = A
    DriveKind kind;
  };
  // A and B count as removable and later letters as fixed, judged by the letter alone: E is fixed
  // even though its directory does not exist.
  constexpr Kind kinds[] = {
      {1, DriveKind::kRemovable}, {2, DriveKind::kRemovable}, {3, DriveKind::kFixed},
      {5, DriveKind::kFixed},     {4, DriveKind::kNone},      {26, DriveKind::kNone},
      {27, DriveKind::kNone},     {0, DriveKind::kRemovable},  // the current drive, B
  };
  for (const Kind& k : kinds) EXPECT_EQ(dos.RemovableCheck(k.drive), k.kind) << k.drive;
}

// --- The critical error ---------------------------------------------------

TEST_F(HostDosTest, EveryAccessToADriveNotReadyCallsTheHandlerAndDoesNothing) {
  MakeFile("a/F.TXT", "f");
  MakeFile("plain", "a file where a directory should be");
  Map('A', "a");
  Map('B', "missing");
  Map('D', "plain");
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below capture nothing and receive the drive letter
    // as an argument.
    bool (*call)(Dos& dos, char letter);  // true when the call reported nothing done
    int calls;
  };
  // One call by the program gives one critical error, even when both names of a rename or replace
  // are on the bad drive. Where only the target's drive is bad, the file on A must survive.
  // Selecting a drive and asking for its kind do not touch the disk, so they expect 0 calls.
  static const Case cases[] = {
      {"find first",
       [](Dos& d, char x) {
         FindData f;
         return !d.FindFirst(On(x, "\\*.*").c_str(), kAttrDirectory, f);
       },
       1},
      {"find first, current drive",
       [](Dos& d, char x) {
         d.SelectDrive(x - 'A');
         FindData f;
         return !d.FindFirst("*", kAttrDirectory, f);
       },
       1},
      {"open", [](Dos& d, char x) { return d.Open(On(x, "\\F.TXT").c_str()) == -1; }, 1},
      {"create", [](Dos& d, char x) { return d.Create(On(x, "\\F.TXT").c_str()) == -1; }, 1},
      {"change directory", [](Dos& d, char x) { return !d.ChangeDirectory(On(x, "\\").c_str()); },
       1},
      {"current directory",
       [](Dos& d, char x) {
         char path[64] = "kept";
         // On a drive that is mapped but not ready the call still returns true and leaves the
         // buffer alone, unlike an unmapped drive, for which it returns false.
         return d.CurrentDirectory(x - 'A' + 1, path) && std::string(path) == "kept";
       },
       1},
      {"delete", [](Dos& d, char x) { return !d.Delete(On(x, "\\F.TXT").c_str()); }, 1},
      {"rename",
       [](Dos& d, char x) { return !d.Rename(On(x, "\\F.TXT").c_str(), On(x, "\\G.TXT").c_str()); },
       1},
      {"rename onto it",
       [](Dos& d, char x) { return !d.Rename("A:\\F.TXT", On(x, "\\G.TXT").c_str()); }, 1},
      {"replace",
       [](Dos& d, char x) {
         return !d.ReplaceFile(On(x, "\\F.TXT").c_str(), On(x, "\\G.TXT").c_str());
       },
       1},
      {"replace onto it",
       [](Dos& d, char x) { return !d.ReplaceFile("A:\\F.TXT", On(x, "\\F.TXT").c_str()); }, 1},
      {"select",
       [](Dos& d, char x) {
         d.SelectDrive(x - 'A');
         return d.CurrentDrive() == x - 'A';
       },
       0},
      {"removable check",
       [](Dos& d, char x) { return d.RemovableCheck(x - 'A' + 1) != DriveKind::kNone; }, 0},
  };
  // Two ways of not being ready: the directory of B does not exist, and D is mapped onto a plain
  // file.
  for (char letter : {'B', 'D'}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(1, letter) + ": " + c.what);
      HostDos& dos = Start();
      CriticalCount critical;
      dos.SetCriticalVector({&CriticalCount::Note, &critical});
      EXPECT_TRUE(c.call(dos, letter));
      EXPECT_EQ(critical.calls, c.calls);
      EXPECT_EQ(HostContents("a/F.TXT"), "f");
      EXPECT_FALSE(fs::exists(At("missing")));
      EXPECT_EQ(HostContents("plain"), "a file where a directory should be");
    }
  }
}

TEST_F(HostDosTest, OtherFailuresAreNoCriticalError) {
  MakeDir("a");
  Map('A', "a");
  Map('B', "missing");
  HostDos& dos = Start();
  EXPECT_EQ(dos.GetCriticalVector().handler, nullptr);
  FindData dta;
  EXPECT_FALSE(dos.FindFirst("B:\\*.*", 0, dta)) << "the default vector does nothing";

  CriticalCount critical;
  dos.SetCriticalVector({&CriticalCount::Note, &critical});
  EXPECT_EQ(dos.GetCriticalVector().context, &critical);
  // A missing file, a missing directory, an unmapped letter and an empty directory are ordinary
  // failures. The handler is kept for mapped drives whose directory cannot be used.
  EXPECT_EQ(dos.Open("A:\\NONE.TXT"), -1);
  EXPECT_FALSE(dos.ChangeDirectory("A:\\NOWHERE"));
  EXPECT_EQ(dos.Open("Q:\\F.TXT"), -1);
  EXPECT_FALSE(dos.FindFirst("A:\\*.*", 0, dta));
  char path[64];
  EXPECT_FALSE(dos.CurrentDirectory(17, path));
  EXPECT_EQ(critical.calls, 0);

  // Creates the missing directory together with a file in it. The same HostDos has to find the
  // drive ready now, so readiness must be looked up at each access and not remembered from the
  // earlier failure.
  MakeFile("missing/DISK.TXT", "inserted");  // the disk goes in
  EXPECT_TRUE(dos.FindFirst("B:\\*.*", 0, dta));
  EXPECT_STREQ(dta.name, "DISK.TXT");
  EXPECT_EQ(critical.calls, 0);
}

// The drive's path may come to lead to another directory (a symlink moved,
// a directory put in its place): that one is read, as a changed disk is.
TEST_F(HostDosTest, ADriveWhosePathLeadsElsewhereIsReadAnew) {
  MakeFile("disk1/F.TXT", "first");
  MakeFile("disk2/F.TXT", "second");
  MakeFile("disk2/TWO.TXT", "2");
  MakeLink("c", "disk1");
  Map('C', "c");
  HostDos& dos = Start();
  CriticalCount critical;
  dos.SetCriticalVector({&CriticalCount::Note, &critical});

  struct Step {
    const char* linkTo;  // nullptr: a directory of its own takes the link's place
    const char* listed;
    const char* contents;  // of F.TXT; nullptr: not found
    int critical;          // calls so far
  };
  // The critical column is a running total: the step to "nowhere" adds 2, and the later steps add
  // none. The step with a directory of its own has to come last, since the remove below can take
  // away a link but not a directory with a file in it.
  constexpr Step steps[] = {
      {"disk1", "F.TXT", "first", 0}, {"disk2", "F.TXT TWO.TXT", "second", 0},
      {"nowhere", "", nullptr, 2},  // the search and the open each meet a drive not ready
      {"disk1", "F.TXT", "first", 2}, {nullptr, "F.TXT", "own", 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.linkTo ? s.linkTo : "own directory");
    fs::remove(At("c"));
    if (s.linkTo != nullptr) {
      MakeLink("c", s.linkTo);
    } else {
      MakeFile("c/F.TXT", "own");
    }
    EXPECT_EQ(Search(dos, "C:\\*.*", kAttrDirectory), s.listed);
    EXPECT_EQ(Contents(dos, "C:\\F.TXT").value_or("<not found>"),
              s.contents ? s.contents : "<not found>");
    EXPECT_EQ(critical.calls, s.critical);
  }
}

// --- Keys, text screen, exit ---------------------------------------------

TEST_F(HostDosTest, KeysComeFromTheKeySourceInOrder) {
  // The test may ask for no more keys than are queued here, because FakeKeys takes the front of
  // its deque without checking that there is one.
  keys_.keys = {13, 'a', 27, 8};
  HostDos& dos = Start();
  for (uint8_t expected : {uint8_t{13}, uint8_t{'a'}, uint8_t{27}, uint8_t{8}}) {
    EXPECT_EQ(dos.ReadKey(), expected);
  }
}

TEST_F(HostDosTest, PrintStringShowsShiftJisUpToTheDollarAsUtf8) {
  struct Case {
    const char* text;
    const char* shown;
  };
  // Output stops at the first "$", carriage returns are dropped and line feeds kept. Single bytes
  // above ASCII can be characters of their own, as in the katakana row. In the last row a lead
  // byte is followed by "$": the "$" still ends the text, and the lone byte becomes U+FFFD. The
  // long literal is split because a hex escape would otherwise take in the digits that follow it.
  constexpr Case cases[] = {
      {"HELLO$", "HELLO"},
      {"END$MORE$", "END"},
      {"$", ""},
      {"A\r\nB\r\n$", "A\nB\n"},
      {"A\nB$", "A\nB"},
      {"LMR.DOC\x82\xcc"
       "2\x8f\xcd\x8b\x79\x82\xd1"
       "3.1\x90\xdf\x82\xf0\x93\xc7\x82\xf1\x82\xc5"
       "\x82\xa9\x82\xe7\x8e\xc0\x8d\x73\x82\xb5\x82\xc4\x89\xba\x82\xb3\x82\xa2\x81\x42$",
       "LMR.DOCの2章及び3.1節を読んでから実行して下さい。"},
      {"\xb1\xb2$", "ｱｲ"},
      {"A\x82$", "A\xEF\xBF\xBD"},
  };
  HostDos& dos = Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    ASSERT_NE(out, nullptr);
    dos.SetTextOut(out);
    dos.PrintString(c.text);
    // A memory stream brings buffer and size up to date when it is flushed or closed. Comparing
    // before the fclose therefore proves that PrintString flushed by itself.
    EXPECT_EQ(std::string(buffer, size), c.shown) << "printed and flushed at once";
    // The stream is taken out of use before it is closed, so HostDos keeps no pointer to a closed
    // file. The buffer belongs to the caller and is freed after the close.
    dos.SetTextOut(stdout);
    std::fclose(out);
    std::free(buffer);
  }
}

struct ExitCalled {
  int code;
};

TEST_F(HostDosTest, ExitFlushesAndCallsTheHook) {
  HostDos& dos = Start();
  // Throwing from the hook brings control back to the test without ending the process, and carries
  // the code with it. A return from Exit is a failure of its own.
  dos.SetExitHook([](int code) { throw ExitCalled{code}; });
  for (int code : {0, 2}) {
    try {
      dos.Exit(code);
      ADD_FAILURE() << "Exit returned";
    } catch (const ExitCalled& exit) {
      EXPECT_EQ(exit.code, code);
    }
  }
}

// --- The work drive -------------------------------------------------------

TEST_F(HostDosTest, ASecondRunCannotClaimTheWorkDrive) {
  MakeDir("a");
  Map('A', "a");
  // Two HostDos objects in one process stand for two runs, so the claim must conflict between
  // objects and not just between processes. The first is held by pointer so that it can be ended
  // before the test is over.
  auto first = std::make_unique<HostDos>(map_, keys_);
  HostDos second(map_, keys_);
  ASSERT_TRUE(first->ClaimWorkDrive(0));
  EXPECT_TRUE(first->ClaimWorkDrive(0)) << "claiming again is no conflict with oneself";
  EXPECT_TRUE(fs::is_empty(At("a"))) << "no lock or probe file shows";

  testing::internal::CaptureStderr();
  EXPECT_FALSE(second.ClaimWorkDrive(0));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "lmr: drive A: (" + At("a") + ") is in use by another run of lmr\n");

  // Destroying the object is what gives up the claim; nothing else has to be called or removed
  // before another run can take the drive.
  first.reset();  // the run ends, the drive is free
  EXPECT_TRUE(second.ClaimWorkDrive(0));
}

TEST_F(HostDosTest, AWorkDriveNotReadyCannotBeClaimed) {
  MakeFile("plain", "file");
  Map('B', "missing");
  Map('D', "plain");
  struct Case {
    int drive;
    std::string message;
  };
  // Builds the expected message, in which the host directory appears twice: once in brackets
  // beside the letter and once at the start of the reason.
  auto notReady = [&](char letter, const std::string& dir, const char* why) {
    return std::string("lmr: drive ") + letter + ": (" + dir + ") is not ready: " + dir + why +
           "\n";
  };
  // ClaimWorkDrive counts from 0 for A, so 1 is B, 3 is D and 16 is Q. Q is not mapped at all, so
  // its message has no directory to name.
  const Case cases[] = {
      {1, notReady('B', At("missing"), " does not exist")},
      {3, notReady('D', At("plain"), " is not a directory")},
      {16, "lmr: drive Q: does not exist\n"},
  };
  HostDos& dos = Start();
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dos.ClaimWorkDrive(c.drive));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
  }
}

}  // namespace
}  // namespace lmr
