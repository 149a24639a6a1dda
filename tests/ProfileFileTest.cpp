#include "core/ProfileFile.h"

#include <gtest/gtest.h>
#include "support/Portable.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/IoError.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

// A profile file on disk in its own temporary folder.
class ProfileFileTest : public ::testing::Test {
protected:
  // Replaces the whole file without going through ProfileFile, so a test decides each line end and
  // blank itself.
  void given(const std::string& bytes) { dir.write("quaverly.ini", bytes); }
  std::string bytes() const { return dir.read("quaverly.ini"); }

  TempDir dir;
  // Must stay below dir: members are initialised in the order of declaration, and this one asks
  // dir for its path.
  ProfileFile profile{dir.file("quaverly.ini")};
};

TEST_F(ProfileFileTest, ReadsByThePrivateProfileRules) {
  given(
      "; written by hand\r\n"
      "top=before any section\r\n"
      "  [  Options  ]\r\n"
      "Plain=value\r\n"
      "\tspaced \t=\t  padded value \t\r\n"
      "dq=\"quoted\"\r\n"
      "sq='single'\r\n"
      "mixed=\"half'\r\n"
      "inner=\" keeps blanks \"\r\n"
      "lone=\"\r\n"
      "twice=\"\"x\"\"\r\n"
      "empty=\r\n"
      "noequals\r\n"
      "dup=first\r\n"
      "DUP=second\r\n"
      "[a]b]\r\n"
      "k=v\r\n"
      "[other]\r\n"
      "plain=other\r\n"
      "[OPTIONS]\r\n"
      "late=in the second options section\r\n");
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  };
  const Case cases[] = {
      {"options", "plain", "value"},
      {"OPTIONS", "PLAIN", "value"},
      {"options", "spaced", "padded value"},
      {"options", "dq", "quoted"},
      {"options", "sq", "single"},
      {"options", "mixed", "\"half'"},  // the quotes must match
      {"options", "inner", " keeps blanks "},
      {"options", "lone", "\""},
      {"options", "twice", "\"x\""},  // only one pair comes off
      {"options", "empty", ""},       // present and empty is not missing
      {"options", "noequals", "(default)"},
      {"options", "dup", "first"},
      {"a]b", "k", "v"},  // the name runs to the last "]"
      {"other", "plain", "other"},
      {"options", "late", "(default)"},  // only the first section of a name counts
      {"options", "top", "(default)"},
      {"missing", "plain", "(default)"},
      {"options", "missing", "(default)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(profile.readString(c.section, c.key, "(default)"), c.expected)
        << "[" << c.section << "] " << c.key;
    // A section read once answers each key as a read of the file does.
    EXPECT_EQ(profile.readSection(c.section).readString(c.key, "(default)"), c.expected)
        << "[" << c.section << "] " << c.key << ", read as a section";
  }
}

// A settings file that is a FIFO, a folder or a device is neither waited on nor
// replaced: reading and writing it fail at once with its name.
TEST_F(ProfileFileTest, ASettingsFileThatIsNoRegularFileIsNeverReadOrReplaced) {
  QUAVERLY_POSIX_ONLY("FIFOs and /dev/null");
  ASSERT_EQ(::mkfifo(dir.native("fifo.ini").c_str(), 0644), 0);
  dir.makeFolder("folder.ini");
  for (const char* name : {"fifo.ini", "folder.ini", "/dev/null"}) {
    SCOPED_TRACE(name);
    ProfileFile odd(name[0] == '/' ? std::string(name) : dir.file(name));
    EXPECT_EQ(odd.readString("options", "c0", "default"), "default");
    try {
      odd.readSection("options");
      if (std::string(name) != "folder.ini") ADD_FAILURE() << "read";
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
    try {
      odd.writeString("options", "c0", "1");
      ADD_FAILURE() << "written";
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
  }
  EXPECT_TRUE(fs::is_fifo(dir.native("fifo.ini")));
  EXPECT_TRUE(fs::is_directory(dir.native("folder.ini")));
}

// Dotfile managers keep the settings elsewhere and link them in: a write goes to the
// file the link names, made anew beside it, and the link stays a link.
TEST_F(ProfileFileTest, ASettingsFileThatIsALinkIsWrittenThroughToItsTarget) {
  QUAVERLY_POSIX_ONLY("symbolic links");
  TempDir elsewhere;
  elsewhere.makeFolder("dotfiles");
  elsewhere.write("dotfiles/quaverly.ini", "; mine\r\n[options]\r\nc0=0\r\n");
  fs::create_symlink(elsewhere.native("dotfiles/quaverly.ini"), dir.native("quaverly.ini"));
  fs::create_symlink("missing.ini", dir.native("dangling.ini"));  // relative, to no file yet

  profile.writeString("options", "c0", "1");
  EXPECT_TRUE(fs::is_symlink(dir.native("quaverly.ini")));
  EXPECT_EQ(elsewhere.read("dotfiles/quaverly.ini"), "; mine\r\n[options]\r\nc0=1\r\n");
  EXPECT_EQ(profile.readString("options", "c0", ""), "1");
  EXPECT_EQ(
      std::distance(fs::directory_iterator(elsewhere.native("dotfiles")), fs::directory_iterator()),
      1);  // no temporary file left beside the target

  ProfileFile dangling(dir.file("dangling.ini"));
  dangling.writeString("options", "c0", "1");
  EXPECT_TRUE(fs::is_symlink(dir.native("dangling.ini")));
  EXPECT_EQ(dir.read("missing.ini"), "[options]\r\nc0=1\r\n");

  fs::create_symlink("loop.ini", dir.native("loop.ini"));
  EXPECT_THROW(ProfileFile(dir.file("loop.ini")).writeString("options", "c0", "1"), IoError);
}

TEST_F(ProfileFileTest, EndsLinesAtCrLfLoneCrAndLoneLf) {
  for (const std::string lineEnd : {"\r\n", "\r", "\n"}) {
    // The last line has no line end and must still be read.
    given("[options]" + lineEnd + "a=1" + lineEnd + "b=2\x1A" + lineEnd + "c=3");
    EXPECT_EQ(profile.readString("options", "a", ""), "1");
    EXPECT_EQ(profile.readString("options", "b", ""), "2\x1A");  // Ctrl-Z is no end here
    EXPECT_EQ(profile.readString("options", "c", ""), "3");
  }
  // Line ends of different kinds are mixed in one file. After b=2 the LF comes before the CR, and
  // the key behind them must still be found.
  given("[options]\ra=1\r\nb=2\n\rc=3\n");
  EXPECT_EQ(profile.readString("options", "a", ""), "1");
  EXPECT_EQ(profile.readString("options", "b", ""), "2");
  EXPECT_EQ(profile.readString("options", "c", ""), "3");
}

TEST_F(ProfileFileTest, CutsAValueAt1023Characters) {
  const std::string longValue(2000, 'v');
  // The three values test the limit from different sides: far above it, above it inside quotes,
  // and exactly on it.
  given("[options]\r\nlong=" + longValue + "\r\nquoted=\"" + std::string(1030, 'q') +
        "\"\r\nexact=" + std::string(1023, 'e') + "\r\n");
  EXPECT_EQ(profile.readString("options", "long", ""), std::string(1023, 'v'));
  // The quotes come off before the cut. Cutting first would leave the opening quote and 1022
  // letters, with no closing quote to match it.
  EXPECT_EQ(profile.readString("options", "quoted", ""), std::string(1023, 'q'));
  EXPECT_EQ(profile.readString("options", "exact", ""), std::string(1023, 'e'));
}

TEST_F(ProfileFileTest, ReadsIntegersAndBooleans) {
  struct Case {
    std::string value;  // as it stands in the file
    int expected;       // with the default 77
  };
  // 77 is not the value of any readable case, so getting it back means the text was refused.
  // Hexadecimal digits fill 32 bits as they stand: 0xFFFFFFFF gives -1, while 0x100000000 needs a
  // 33rd bit and is refused. "$" also marks hexadecimal, with the sign in front of it: -$10 is
  // -16. Decimal text has to fit an int and be a number to its very end.
  const Case cases[] = {
      {"0x1", 1},
      {"0X1f", 31},
      {"0xFFFFFFFF", -1},
      {"0x100000000", 77},
      {"0x", 77},  // too short to be hexadecimal, and no decimal either
      {"0xG", 77},
      {"0x-1", 77},
      {"12", 12},
      {"+12", 12},
      {"-12", -12},
      {"007", 7},
      {"\" 2\"", 2},  // the quotes keep the blank, and leading blanks are skipped
      {"\"2 \"", 77},
      {"$1F", 31},
      {"-$10", -16},
      {"$", 77},
      {"yes", 77},
      {"", 77},
      {"-", 77},
      {"1.5", 77},
      {"1 2", 77},
      {"- 1", 77},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", 77},
      {"99999999999999999999", 77},
  };
  // Each case gets a key of its own, k0, k1 and so on, so a single file serves the whole table.
  std::string file = "[options]\r\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    file += "k" + std::to_string(i) + "=" + cases[i].value + "\r\n";
  given(file);
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(profile.readInteger("options", "k" + std::to_string(i), 77), cases[i].expected)
        << cases[i].value;
  EXPECT_EQ(profile.readInteger("options", "missing", 77), 77);

  // A boolean is read by the integer rules: 0x1 and a quoted " 2" are true, 0 is false.
  given("[options]\r\nc3=0x1\r\nyes=yes\r\nblank2=\" 2\"\r\nzero=0\r\n");
  EXPECT_TRUE(profile.readBool("options", "c3", false));
  // "yes" is no number, so the answer follows the default, once false and once true.
  EXPECT_FALSE(profile.readBool("options", "yes", false));
  EXPECT_TRUE(profile.readBool("options", "yes", true));
  EXPECT_TRUE(profile.readBool("options", "blank2", false));
  EXPECT_FALSE(profile.readBool("options", "zero", true));
  EXPECT_TRUE(profile.readBool("options", "missing", true));
}

TEST_F(ProfileFileTest, ReplacingAValueKeepsEveryOtherByte) {
  const std::string before =
      "; Quaverly settings\r\n"
      "\r\n"
      "[first]\r\n"
      "a=1\r\n"
      "\r\n"
      "  [ Options ]  \r\n"
      "; the folder\r\n"
      "  Edit1 = C:\\old \r\n"
      "c0=1\r\n"
      "\r\n"
      "[last]\r\n"
      "edit1=not this one\r\n";
  given(before);
  // The key differs in case from the line "Edit1", and another edit1 stands in [last]. Neither the
  // spelling nor the other section may change.
  profile.writeString("options", "edit1", "D:\\new");
  std::string expected = before;
  // Seven characters are replaced: the blank after "old" goes with the old value, while the blanks
  // around the key and the "=" stay.
  expected.replace(expected.find("C:\\old "), 7, "D:\\new");
  EXPECT_EQ(bytes(), expected);

  profile.writeBool("OPTIONS", "C0", false);  // the line keeps its own spelling "c0"
  expected.replace(expected.find("c0=1"), 4, "c0=0");
  EXPECT_EQ(bytes(), expected);
}

TEST_F(ProfileFileTest, PlacesNewKeysAndSections) {
  struct Case {
    std::string before, section, key, value, after;
  };
  // A last line without an end is closed with CR LF first: "[options]\rc0=1" becomes
  // "[options]\rc0=1\r\nc1=0\r\n". Otherwise the new key would become part of the value 1.
  const Case cases[] = {
      // A new key follows the section's last non-blank line.
      {"[options]\r\nc0=1\r\n; note\r\n\r\n[next]\r\nx=1\r\n", "options", "c1", "0",
       "[options]\r\nc0=1\r\n; note\r\nc1=0\r\n\r\n[next]\r\nx=1\r\n"},
      {"[options]\r\n\r\n[next]\r\n", "options", "c1", "0", "[options]\r\nc1=0\r\n\r\n[next]\r\n"},
      // Lines keep their own ends; only the new line ends with CR LF.
      {"[options]\nc0=1\n\n", "options", "c1", "0", "[options]\nc0=1\nc1=0\r\n\n"},
      {"[options]\rc0=1", "options", "c1", "0", "[options]\rc0=1\r\nc1=0\r\n"},
      {"[options]", "options", "c1", "0", "[options]\r\nc1=0\r\n"},
      // A new section goes at the end, with no blank line before it.
      {"", "options", "c0", "1", "[options]\r\nc0=1\r\n"},
      {"[other]\r\nx=1\r\n", "options", "c0", "1", "[other]\r\nx=1\r\n[options]\r\nc0=1\r\n"},
      {"[other]\r\nx=1", "options", "c0", "1", "[other]\r\nx=1\r\n[options]\r\nc0=1\r\n"},
      {"[other]\nx=1\n", "options", "c0", "1", "[other]\nx=1\n[options]\r\nc0=1\r\n"},
      {"c0=1\r\n", "options", "c0", "1", "c0=1\r\n[options]\r\nc0=1\r\n"},
      // Only the first section of a name and the first line of a key are written.
      {"[options]\r\nk=1\r\nk=2\r\n[Options]\r\nk=3\r\n", "options", "k", "9",
       "[options]\r\nk=9\r\nk=2\r\n[Options]\r\nk=3\r\n"},
      {"[options]\r\n\r\n[options]\r\nk=3\r\n", "options", "k", "9",
       "[options]\r\nk=9\r\n\r\n[options]\r\nk=3\r\n"},
  };
  for (const Case& c : cases) {
    given(c.before);
    profile.writeString(c.section, c.key, c.value);
    EXPECT_EQ(bytes(), c.after) << testing::PrintToString(c.before);
    // Reading back proves that the place chosen for the line is one where the reader looks, also
    // when names occur twice.
    EXPECT_EQ(profile.readString(c.section, c.key, ""), c.value);
  }

  // A missing file is treated like an empty one and created. A new key keeps the spelling it was
  // given.
  ProfileFile fresh(dir.file("new.ini"));
  fresh.writeString("options", "eM3U", "!.m3u");
  EXPECT_EQ(dir.read("new.ini"), "[options]\r\neM3U=!.m3u\r\n");
}

TEST_F(ProfileFileTest, WritingTheValueAlreadyHeldLeavesTheFileAlone) {
  const std::string before = "[options]\r\ncID3 = \"1\" \r\nedit1=C:\\mp3\r\n";
  given(before);
  // The time is set an hour back so that a rewrite would show even if the file system keeps coarse
  // times.
  fs::last_write_time(dir.native("quaverly.ini"),
                      fs::file_time_type::clock::now() - std::chrono::hours(1));
  // Read back rather than computed, because the file system may round the time it stores.
  const auto past = fs::last_write_time(dir.native("quaverly.ini"));

  // The comparison is with the value as read: the quoted "1" in the file already means 1, so its
  // quotes and blanks stay.
  profile.writeString("options", "cid3", "1");
  profile.writeString("OPTIONS", "EDIT1", "C:\\mp3");
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(fs::last_write_time(dir.native("quaverly.ini")), past);

  // Nothing needs writing, so a read-only folder raises nothing either.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  EXPECT_NO_THROW(profile.writeBool("options", "cID3", true));
}

TEST_F(ProfileFileTest, AFailedWriteNamesTheFileAndLeavesItWhole) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes)");
  const std::string before = "[options]\r\nc0=1\r\n";
  for (const bool readOnlyFolder : {false, true}) {
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ::chmod(dir.native("quaverly.ini").c_str(), 0644);
    given(before);
    ASSERT_EQ(::chmod(dir.native("quaverly.ini").c_str(), readOnlyFolder ? 0644 : 0444), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), readOnlyFolder ? 0555 : 0755), 0);
    try {
      profile.writeString("options", "c0", "0");
      ADD_FAILURE() << "the write went through, read-only folder: " << readOnlyFolder;
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), EACCES);
      EXPECT_EQ(std::string(error.what()), "Cannot write the settings file " +
                                               dir.native("quaverly.ini") + ": Permission denied");
    }
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "nothing but the settings file may be left";
  }
}

// A value is one line: a line break would end it there and make the rest a line of its
// own, read back as another key.
TEST_F(ProfileFileTest, AValueWithALineBreakIsRefusedAndTheFileUnchanged) {
  const std::string before = "[options]\r\nEdit2=Artist\r\nEdit3=Title\r\n";
  given(before);
  for (const std::string value : {"One\r\nedit3=Two", "One\nTwo", "One\r", "\n"}) {
    try {
      profile.writeString("options", "Edit2", value);
      ADD_FAILURE() << "the write went through: " << value;
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kErrorInvalidParameter);
      EXPECT_EQ(std::string(error.what()), "A setting cannot hold a line break");
    }
    EXPECT_EQ(bytes(), before);
  }
  EXPECT_EQ(profile.readString("options", "edit3", ""), "Title");
  // Text beyond ASCII is written as it is, whatever its bytes.
  profile.writeString("options", "Edit2", "Caf\xC3\xA9 \xE6\x97\xA5 \xFF");
  EXPECT_EQ(profile.readString("options", "edit2", ""), "Caf\xC3\xA9 \xE6\x97\xA5 \xFF");
}

TEST_F(ProfileFileTest, SurvivesFilesOfAnyShape) {
  std::string garbage;
  // A fixed seed gives the same bytes on each run, so a failure can be repeated.
  unsigned seed = 12345;
  for (int i = 0; i < 65536; ++i) {
    // Unsigned arithmetic wraps on overflow by definition, which this generator relies on.
    seed = seed * 1103515245u + 12345u;
    // Takes bits 16 to 23, because the lowest bits of such a generator repeat after short periods.
    garbage += static_cast<char>(seed >> 16);
  }
  const std::string longLine(100 * 1024, 'x');
  // The shape with zero bytes needs its length given, or the string would end at the first zero.
  // The long lines go far beyond the 1023 characters a read may return.
  const std::string shapes[] = {
      "",
      garbage,
      std::string("\0\0[\0=\0]\0", 9),
      longLine,
      "[options]\r\nedit5=" + longLine + "\r\n" + longLine,
      std::string(50000, '\r'),
      std::string(50000, '\n'),
      std::string(50000, '['),
      std::string(50000, '='),
      "[options\r=\r]\r[options]",
      "no section at all\r\nc0=0\r\n",
  };
  for (const std::string& shape : shapes) {
    given(shape);
    EXPECT_LE(profile.readString("options", "edit5", "").size(), 1023u);
    // No shape sets c0 inside [options]; the last one has c0=0 outside any section. So the default
    // must come back.
    EXPECT_TRUE(profile.readBool("options", "c0", true));
    profile.writeString("options", "c0", "1");
    EXPECT_EQ(profile.readString("options", "c0", ""), "1");
    const std::string after = bytes();
    // In these shapes the new line belongs at the very end, so the old content must survive as an
    // unchanged beginning of the new file.
    EXPECT_EQ(after.substr(0, std::min(after.size(), shape.size())),
              shape.substr(0, std::min(after.size(), shape.size())))
        << "the bytes before the new line changed";
  }
}

}  // namespace
}  // namespace quaverly
