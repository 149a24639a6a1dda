/*
 * Checks the reading and writing of SFV lines, the writing of whole SFV files and the check of a
 * folder against one, with cksfv as the outside judge where it can run. run() starts cksfv through
 * a shell and keeps its output; listedLines strips comments and line ends so that the listings of
 * both programs can be compared. Tests that need files first build them in a TempDir of their own.
 */
#include "release/SfvFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "release/SfvFormat.h"
#include "support/Portable.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;

// What a shell command writes on its standard output, and whether it ended well.
struct Output {
  std::string text;
  bool succeeded;
};

Output run(const std::string& command) {
  Output output{{}, false};
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char block[4096];
  // The output is read to its end before pclose, which then waits for the command; a full pipe
  // that nobody reads would leave both waiting.
  for (size_t got; (got = std::fread(block, 1, sizeof block, pipe)) > 0;)
    output.text.append(block, got);
  // A status of 0 means that the whole command line ended well; a failed cd before && counts as
  // failure too.
  output.succeeded = ::pclose(pipe) == 0;
  return output;
}

// The lines of `text` that are no comment, without their line ends.
std::vector<std::string> listedLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] != ';') lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(SfvFormat, LinesOfAnSfvFile) {
  EXPECT_EQ(sfvLine("a.mp3", 0x3610A686), "a.mp3 3610A686");
  EXPECT_EQ(sfvLine("01 - x.mp3", 0x0000000F), "01 - x.mp3 0000000F");
  EXPECT_EQ(sfvHeaderLine().rfind("; Quaverly ", 0), 0u);

  const std::string longName(1000000, 'n');
  // Four lines are unreadable: one without a CRC, one with three digits, one with a G among its
  // digits and one with a CRC but no name. Comments and blank lines are not counted, and a lone CR
  // ends the padded line.
  const SfvListing listing = parseSfv(
      "; comment\r\n"
      "\r\n"
      "   \n"
      "a.mp3 3610A686\r\n"
      "name with spaces.mp3   3b67c910\n"
      "\tpadded.mp3 0000000f  \r"
      "no crc here\n"
      "short.mp3 123\n"
      "bad.mp3 12345G78\n"
      " 3610A686\n" +
      longName +
      " DEADBEEF\n"
      "last.mp3 FFFFFFFF");
  // ASSERT stops here on a wrong count, because the loop below indexes the five expected pairs by
  // entry number.
  ASSERT_EQ(listing.entries.size(), 5u);
  const std::pair<std::string, uint32_t> expected[] = {{"a.mp3", 0x3610A686},
                                                       {"name with spaces.mp3", 0x3B67C910},
                                                       {"padded.mp3", 0xF},
                                                       {longName, 0xDEADBEEF},
                                                       {"last.mp3", 0xFFFFFFFF}};
  for (size_t i = 0; i < listing.entries.size(); ++i) {
    EXPECT_EQ(listing.entries[i].name, expected[i].first) << i;
    EXPECT_EQ(listing.entries[i].crc, expected[i].second) << i;
  }
  EXPECT_EQ(listing.unreadable, 4);
}

// The SFV file's bytes for a known folder, and cksfv's own listing of it line for line.
TEST(SfvFile, WrittenAsCksfvListsTheFiles) {
  QUAVERLY_POSIX_ONLY("cksfv, a Linux program, to compare with");
  TempDir dir;
  dir.write("a.mp3", "hello");
  dir.write("b c.mp3", "world x");
  dir.write("empty.mp3", "");
  // The files are listed in the order given, not sorted, and an empty file has the CRC 00000000.
  writeSfv(dir.path() + "/", "!.sfv", {"b c.mp3", "a.mp3", "empty.mp3"});
  EXPECT_EQ(dir.read("!.sfv"), sfvHeaderLine() +
                                   "\r\n"
                                   "b c.mp3 3B67C910\r\n"
                                   "a.mp3 3610A686\r\n"
                                   "empty.mp3 00000000\r\n");

  const Output cksfv = run("cd '" + dir.path() + "' && cksfv -b 'b c.mp3' a.mp3 empty.mp3");
  ASSERT_TRUE(cksfv.succeeded) << "cksfv is one of the test packages";
  EXPECT_EQ(listedLines(cksfv.text), listedLines(dir.read("!.sfv")));
  EXPECT_TRUE(run("cksfv -q -g '" + dir.native("!.sfv") + "'").succeeded);
}

TEST(SfvFile, CheckSaysWhichFilesMatch) {
  QUAVERLY_POSIX_ONLY("cksfv, a Linux program, to compare with");
  TempDir dir;
  const std::string folder = dir.path() + "/";
  dir.write("a.mp3", "hello");
  dir.write("b c.mp3", "world x");
  dir.write("d.mp3", "damaged later");
  dir.makeFolder("sub");
  dir.write("sub/e.mp3", "hello");
  const Output cksfv = run("cd '" + dir.path() + "' && cksfv -b a.mp3 'b c.mp3' d.mp3");
  ASSERT_TRUE(cksfv.succeeded);
  dir.write("cksfv.sfv", cksfv.text);

  SfvCheck check = checkSfv(folder, "cksfv.sfv");
  EXPECT_EQ(sfvCheckText(check), "SFV: 3 of 3 files match");

  dir.write("d.mp3", "damaged now!!");
  // Of five readable entries only a.mp3 matches, its CRC in small letters. sub/e.mp3 holds hello,
  // whose CRC is the one listed, yet counts as missing because its name leads into another folder,
  // as ../a.mp3 does. d.mp3 is damaged, so 1 + 3 + 1 makes 5 listed; garbage is reported apart.
  dir.write("lower.sfv",
            "; made by hand\n\na.mp3 3610a686\nmissing.mp3 3610A686\n"
            "sub/e.mp3 3610A686\n../a.mp3 3610A686\nd.mp3 00000000\ngarbage\n");
  check = checkSfv(folder, "lower.sfv");
  EXPECT_EQ(check.listed, 5);
  EXPECT_EQ(check.matching, 1);
  EXPECT_EQ(check.missing, (std::vector<std::string>{"missing.mp3", "sub/e.mp3", "../a.mp3"}));
  EXPECT_EQ(check.damaged, std::vector<std::string>{"d.mp3"});
  EXPECT_EQ(sfvCheckText(check),
            "SFV: 1 of 5 files match; missing: missing.mp3, sub/e.mp3, ../a.mp3; "
            "damaged: d.mp3; 1 line not understood");

  // A large SFV file of comments and one long line is read through; a folder is none.
  std::string large;
  while (large.size() < (10u << 20)) large += "; " + std::string(1000, 'c') + "\r\n";
  large += std::string(1000000, 'x') + " 3610A686\r\na.mp3 3610A686\r\n";
  dir.write("large.sfv", large);
  check = checkSfv(folder, "large.sfv");
  EXPECT_EQ(check.matching, 1);
  EXPECT_EQ(check.missing.size(), 1u);
  dir.makeFolder("folder.sfv");
  EXPECT_EQ(sfvCheckText(checkSfv(folder, "folder.sfv")),
            "SFV: folder.sfv cannot be read: it is not a file in the folder.");
}

TEST(SfvFile, TheSfvToCheck) {
  TempDir dir;
  const std::string folder = dir.path() + "/";
  EXPECT_EQ(sfvToCheck(folder, "!.sfv"), "");
  dir.makeFolder("a.sfv");
  dir.write("z.SFV", "");
  dir.write("m.sfv", "");
  // a.sfv is a folder and is passed over although its name comes first; the preferred !.sfv wins
  // below as soon as it exists.
  EXPECT_EQ(sfvToCheck(folder, "!.sfv"), "m.sfv");
  dir.write("!.sfv", "");
  EXPECT_EQ(sfvToCheck(folder, "!.sfv"), "!.sfv");
}

TEST(SfvFile, CrcOfLargeFilesAndCancel) {
  QUAVERLY_POSIX_ONLY("cksfv, a Linux program, to compare with");
  TempDir dir;
  std::string bytes(3 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  dir.write("big.mp3", bytes);
  const Output cksfv = run("cd '" + dir.path() + "' && cksfv -b big.mp3");
  ASSERT_TRUE(cksfv.succeeded);
  EXPECT_EQ(listedLines(cksfv.text).at(0), sfvLine("big.mp3", fileCrc32(dir.file("big.mp3"))));
  // The flag is set before the call, so the result is 0. An empty file gives 0 too, so a caller
  // has to look at its flag to tell a cancelled run.
  const std::atomic<bool> cancelled{true};
  EXPECT_EQ(fileCrc32(dir.file("big.mp3"), &cancelled), 0u);
}

}  // namespace
}  // namespace quaverly
