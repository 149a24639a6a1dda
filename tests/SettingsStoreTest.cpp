/*
 * Checks how SettingsStore carries a ReleaseProject's options to and from quaverly.ini, comparing
 * whole projects or the exact bytes of the file. Each test starts in a new temporary folder with a
 * store opened on a file that does not exist yet; the test writes that file itself or lets store()
 * create it. storedFields flattens a project to a list of texts, so one comparison covers every
 * field, and a single field is reached by its Setting number.
 */
#include "project/SettingsStore.h"

#include <gtest/gtest.h>
#include "support/Portable.h"

#include <cerrno>
#include <string>
#include <vector>

#include "core/AppPaths.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;

// Every stored field, in the order of the Setting enumeration, as text.
std::vector<std::string> storedFields(const ReleaseProject& p) {
  auto flag = [](bool on) { return std::string(on ? "on" : "off"); };
  // Tests index this list with static_cast<int>(Setting::...), so an entry out of step with the
  // enumeration would change or check the wrong field.
  return {flag(p.naming.spaceToUnderscore),
          flag(p.naming.tripleToDouble),
          flag(p.naming.dropEmptyParens),
          flag(p.naming.doubleToSingle),
          flag(p.naming.lowerCase),
          flag(p.naming.tidyExtension),
          flag(p.writeId3),
          flag(p.createPlaylist),
          flag(p.writeNfo),
          p.sourceFolder,
          p.defaultArtist,
          p.defaultTitle,
          p.naming.groupId,
          p.naming.namePattern,
          p.id3Comment,
          p.playlistName,
          p.templateName,
          p.id3Year,
          flag(p.renameFiles)};
}

// Storing in this order into a new file also fixes the order of its lines, which
// StoresEachKeyInItsWrittenSpelling compares byte for byte.
constexpr Setting kEverySetting[] = {
    Setting::spaceToUnderscore, Setting::tripleToDouble, Setting::dropEmptyParens,
    Setting::doubleToSingle,    Setting::lowerCase,      Setting::tidyExtension,
    Setting::writeId3,          Setting::createPlaylist, Setting::writeNfo,
    Setting::sourceFolder,      Setting::defaultArtist,  Setting::defaultTitle,
    Setting::groupId,           Setting::namePattern,    Setting::id3Comment,
    Setting::playlistName,      Setting::templateName,   Setting::id3Year,
    Setting::renameFiles};

class SettingsStoreTest : public ::testing::Test {
protected:
  // dir is declared before store, so the folder exists when this body runs. Tests write the file
  // after this open and rewrite it between loads, so load has to read the file afresh.
  SettingsStoreTest() { store.open(dir.file("quaverly.ini")); }

  // A project as start-up makes it: built-in values, then the settings file.
  std::vector<std::string> loaded() const {
    ReleaseProject project;
    store.load(project);
    return storedFields(project);
  }

  TempDir dir;
  SettingsStore store;
  const std::vector<std::string> builtIn = storedFields(ReleaseProject{});
};

TEST_F(SettingsStoreTest, AMissingOrEmptyFileGivesTheBuiltInValues) {
  // The literal list pins the built-in values themselves, since a comparison with builtIn alone
  // would follow a changed default unnoticed.
  EXPECT_EQ(builtIn, (std::vector<std::string>{"on", "on", "on", "off", "on", "on", "on", "off",
                                               "on", MusicFolder(), "Artist", "Title", "",
                                               "%track%_%artist%_-_%title%__%remix%_%groupid%.mp3",
                                               "", "!.m3u", "velvet.qvt", "1998", "on"}));
  EXPECT_EQ(loaded(), builtIn);
  EXPECT_FALSE(dir.exists("quaverly.ini")) << "loading created the file";

  // The last text has known keys under a foreign section: were c3=1 taken from there, the fourth
  // entry would turn from off to on.
  for (const std::string contents : {"", "[options]\r\n", "[other]\r\nc3=1\r\nedit2=x\r\n"}) {
    dir.write("quaverly.ini", contents);
    EXPECT_EQ(loaded(), builtIn) << testing::PrintToString(contents);
  }
}

TEST_F(SettingsStoreTest, ReadsEveryKeyWithoutRegardToCase) {
  // Each switch from c0 to cnfo gets the opposite of its built-in value, so a key that was missed
  // shows up as a default.
  dir.write("quaverly.ini",
            "[OPTIONS]\r\nC0=0\r\nc1=0\r\nc2=0\r\nc3=1\r\nc4=0\r\nc5=0\r\ncid3=0\r\nCM3U=1\r\n"
            "cnfo=0\r\nEDIT1=/home/u/mp3\r\nEdit2=Someone\r\nedit3=\"Something\"\r\n"
            "Edit4=zq\r\nEdit5=%track%.mp3\r\necomment=ripped\r\nEm3u=list.m3u\r\n"
            "ENFO=other.qvt\r\neyear=2001\r\njj=0\r\n");
  EXPECT_EQ(loaded(),
            (std::vector<std::string>{"off", "off", "off", "on", "off", "off", "off", "on", "off",
                                      "/home/u/mp3", "Someone", "Something", "zq", "%track%.mp3",
                                      "ripped", "list.m3u", "other.qvt", "2001",
                                      "on"}));  // "jj" is never read: renaming is always on
}

TEST_F(SettingsStoreTest, ASwitchThatDoesNotConvertKeepsItsDefault) {
  struct Case {
    const char* value;
    bool doubleToSingle;
  };
  // Quotes come off and a leading blank is skipped, so " 2" gives 2, and a nonzero number means
  // on, negative or hexadecimal too. A word or no text at all does not convert and leaves c3 off.
  // c0=yes stays on, which shows that a failed conversion keeps the default and does not mean off.
  const Case cases[] = {{"0x1", true}, {"yes", false}, {"\" 2\"", true},
                        {"0", false},  {"-1", true},   {"", false}};
  for (const Case& c : cases) {
    dir.write("quaverly.ini", std::string("[options]\r\nc3=") + c.value + "\r\nc0=yes\r\n");
    ReleaseProject project;
    store.load(project);
    EXPECT_EQ(project.naming.doubleToSingle, c.doubleToSingle) << c.value;
    EXPECT_TRUE(project.naming.spaceToUnderscore);
  }
}

TEST_F(SettingsStoreTest, StoresEachKeyInItsWrittenSpelling) {
  ReleaseProject project;
  project.renameFiles = false;  // cannot happen in the window; "jj" is still stored on
  for (Setting field : kEverySetting) store.store(project, field);
  EXPECT_EQ(dir.read("quaverly.ini"),
            "[options]\r\nc0=1\r\nc1=1\r\nc2=1\r\nc3=0\r\nc4=1\r\nc5=1\r\ncid3=1\r\n"
            "cm3u=0\r\ncnfo=1\r\nedit1=" +
                MusicFolder() +
                "\r\nEdit2=Artist\r\nEdit3=Title\r\n"
                "Edit4=\r\nEdit5=%track%_%artist%_-_%title%__%remix%_%groupid%.mp3\r\n"
                "eComment=\r\neM3U=!.m3u\r\neNfo=velvet.qvt\r\neYear=1998\r\njj=1\r\n");
}

TEST_F(SettingsStoreTest, StoredValuesComeBackAfterARestart) {
  ReleaseProject project;
  // The pattern is 1500 bytes long, past the 1023 that a load returns. The three switches below
  // differ from their built-in values, so a load that fell back to defaults would be seen.
  project.naming = {std::string(1500, 'p'), "kv98", false, false, false, true, false, false};
  project.writeId3 = false;
  project.createPlaylist = true;
  project.writeNfo = false;
  project.sourceFolder = "/srv/music/release";
  project.defaultArtist = "";  // a cleared artist stays cleared, it does not fall back
  project.defaultTitle = " spaced ";
  project.id3Comment = "ripped by us";
  project.playlistName = "00-list.m3u";
  project.templateName = "plain.qvt";
  project.id3Year = "2024";
  for (Setting field : kEverySetting) store.store(project, field);
  // The cleared artist must leave a line with nothing after the equals sign; without the key the
  // load would give the built-in Artist again.
  EXPECT_NE(dir.read("quaverly.ini").find("\r\nEdit2=\r\n"), std::string::npos);

  std::vector<std::string> expected = storedFields(project);
  expected[static_cast<int>(Setting::namePattern)] = std::string(1023, 'p');
  expected[static_cast<int>(Setting::defaultTitle)] = "spaced";  // values are read trimmed
  EXPECT_EQ(loaded(), expected);
}

TEST_F(SettingsStoreTest, StoringOneFieldChangesOnlyItsLine) {
  // The line keeps the spelling edit2 it already has, where a new file would get Edit2. The
  // comment, the blank line and the Edit2 of the other section have to come through untouched.
  const std::string before =
      "; kept\r\n[options]\r\nedit2=Old Artist\r\nc0=1\r\n\r\n[other]\r\nEdit2=x\r\n";
  dir.write("quaverly.ini", before);
  ReleaseProject project;
  store.load(project);
  project.defaultArtist = "New Artist";
  store.store(project, Setting::defaultArtist);
  EXPECT_EQ(dir.read("quaverly.ini"),
            "; kept\r\n[options]\r\nedit2=New Artist\r\nc0=1\r\n\r\n[other]\r\nEdit2=x\r\n");
}

TEST_F(SettingsStoreTest, AReadOnlyProgramFolderRefusesOnlyRealChanges) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes)");
  ReleaseProject project;
  for (Setting field : kEverySetting) store.store(project, field);
  const std::string before = dir.read("quaverly.ini");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);

  // Start-up loads the settings and the window writes each field back unchanged.
  store.load(project);
  // A store whose value already stands in the file must not try to write, as a write here would
  // fail.
  for (Setting field : kEverySetting) EXPECT_NO_THROW(store.store(project, field));

  project.defaultArtist = "Typed";
  try {
    store.store(project, Setting::defaultArtist);
    FAIL() << "a read-only folder took a write";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), EACCES);
    EXPECT_NE(std::string(error.what()).find(dir.native("quaverly.ini")), std::string::npos)
        << error.what();
  }
  // A refused store leaves both sides as they were: the old bytes on disk, the typed text in the
  // project.
  EXPECT_EQ(dir.read("quaverly.ini"), before);
  EXPECT_EQ(project.defaultArtist, "Typed");
}

TEST_F(SettingsStoreTest, AMissingFileInAReadOnlyFolderIsNotCreated) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes)");
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  ReleaseProject project;
  store.load(project);
  // writeId3 still has its built-in value, yet this store throws: with no file there is no equal
  // line to find, so the file would have to be created.
  EXPECT_THROW(store.store(project, Setting::writeId3), IoError);
  EXPECT_FALSE(dir.exists("quaverly.ini"));
}

TEST_F(SettingsStoreTest, BrokenFilesGiveTheDefaults) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 131 + 7) % 251);
  const std::string shapes[] = {
      garbage,
      "[options]\r\nedit2=" + std::string(100 * 1024, 'a') +
          "\r\nc3=" + std::string(100 * 1024, '9') + "\r\n",
      "\r\r\r[options]\rc3=maybe\r\r",
  };
  for (const std::string& shape : shapes) {
    dir.write("quaverly.ini", shape);
    std::vector<std::string> expected = builtIn;
    // Only the second shape holds a usable value: of its 102400 letters 1023 are read. Its c3 is a
    // number of 102400 nines, which does not convert, so the switch stays off.
    if (shape.find("edit2=aaa") != std::string::npos)
      expected[static_cast<int>(Setting::defaultArtist)] = std::string(1023, 'a');
    EXPECT_EQ(loaded(), expected);
  }

  dir.write("quaverly.ini", "[options]\rc3=1\redit2=CR only\r");
  EXPECT_EQ(loaded()[static_cast<int>(Setting::doubleToSingle)], "on");
  EXPECT_EQ(loaded()[static_cast<int>(Setting::defaultArtist)], "CR only");
}

// A large file of the hard line shapes (sections without "]", keys of other sections)
// with the program's own section last: one read gives every value. How fast that is
// over 100 MiB is measured by the settings benchmark.
TEST_F(SettingsStoreTest, ALargeFileIsReadOnceForEveryValue) {
  std::string bytes;
  // Each round adds a header without its closing bracket, a decoy edit2 and a commented c3, until
  // 4 MiB are reached; the values must come from the [options] section at the end alone.
  for (int n = 0; bytes.size() < (size_t{4} << 20); ++n)
    bytes += "[unclosed " + std::to_string(n) + "\r\nedit2=not this\r\n;c3=1\r\n";
  dir.write("quaverly.ini", bytes + "[options]\r\nedit2=Someone\r\nc3=1\r\n");
  std::vector<std::string> expected = builtIn;
  expected[static_cast<int>(Setting::defaultArtist)] = "Someone";
  expected[static_cast<int>(Setting::doubleToSingle)] = "on";
  EXPECT_EQ(loaded(), expected);
}

// A quaverly.ini that is a FIFO would hold the start of the program up for ever.
TEST_F(SettingsStoreTest, ASettingsFileThatIsAFifoIsRefusedByName) {
  QUAVERLY_POSIX_ONLY("FIFOs");
  ASSERT_EQ(::mkfifo(dir.native("quaverly.ini").c_str(), 0644), 0);
  ReleaseProject project;
  try {
    // The store has to refuse before it waits on the FIFO, since a plain open for reading blocks
    // until a writer comes.
    store.load(project);
    ADD_FAILURE() << "loaded";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("quaverly.ini is not a regular file"),
              std::string::npos)
        << error.what();
  }
  EXPECT_EQ(storedFields(project), builtIn);
  EXPECT_THROW(store.store(project, Setting::groupId), IoError);
}

}  // namespace
}  // namespace quaverly
