#include "actions/MakeRelease.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/RunCounts.h"
#include "release/SfvFile.h"
#include "release/SfvFormat.h"
#include "support/FakeDesktop.h"
#include "support/Mp3Bytes.h"
#include "support/Portable.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Length of a test file's audio part, counting the name at its start.
constexpr size_t kAudioBytes = 300;

// The name must not be longer than kAudioBytes, since the unsigned subtraction would wrap to a
// huge count.
std::string audioOf(const std::string& name) {
  // Audio that differs from file to file, so a file is known by its bytes under any name.
  return name + test::mp3Bytes(kAudioBytes - name.size());
}

// The old texts and year differ from what the tests expect a run to write, so a field left
// untouched shows. The genre 17 comes back in the expected tags.
std::string taggedFile(const std::string& name) {
  return audioOf(name) +
         test::id3Block("Old Title", "Old Artist", "Old Album", "1990", "old comment", 17);
}

class ReleaseBuilderTest : public ::testing::Test, protected test::FakeDesktop {
protected:
  void SetUp() override {
    // These are the common settings. The NFO file is off because it needs the template t.qvt,
    // which a test writes before turning it on.
    project.sourceFolder = music.path();
    project.naming.groupId = "kv98";
    project.writeNfo = false;
    project.templateName = "t.qvt";
    // Copies the text at each notification, because the project holds just the latest one.
    project.onStatusChanged = [this] { statuses.push_back(project.statusText); };
  }

  enum class OnDisk { tagged, untagged, absent };

  // A row with artist Artist and title Title, and its file in the source folder.
  void addRow(const std::string& oldName, const std::string& number, const std::string& remix = "",
              OnDisk file = OnDisk::tagged) {
    if (file != OnDisk::absent)
      music.write(oldName, file == OnDisk::tagged ? taggedFile(oldName) : audioOf(oldName));
    project.tracks.append({oldName, number, "Artist", "Title", remix});
  }

  // Returns the error so that a test can check both code and text. FAIL() cannot be used here,
  // since it returns without a value. If nothing was thrown, the failure is recorded and an error
  // with code 0 goes back.
  IoError runFailure() {
    try {
      makeRelease(project);
    } catch (const IoError& error) {
      return error;
    }
    ADD_FAILURE() << "makeRelease did not fail";
    return IoError(0, "");
  }

  static std::vector<std::string> namesIn(const TempDir& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path()))
      names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> folderNames() const { return namesIn(music); }

  TempDir music;
  ReleaseProject project;
  std::vector<std::string> statuses;
};

TEST_F(ReleaseBuilderTest, WholeRunWritesPlaylistNfoTagsAndNames) {
  program.write("t.qvt", "%NFOSTART%\r\n%TRACK%\r\nend\r\n");
  project.writeNfo = true;
  project.createPlaylist = true;
  project.id3Comment = "a comment";
  project.id3Year = "2001";
  addRow("b.mp3", "01");
  addRow("a.mp3", "02");
  makeRelease(project);

  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Are you sure you wish to continue?");
  EXPECT_EQ(boxes[0].caption, "Warning");
  EXPECT_EQ(boxes[0].flags, platform::MB_YESNO | platform::MB_ICONINFORMATION);

  const std::string first = "01_artist_-_title__kv98.mp3", second = "02_artist_-_title__kv98.mp3";
  const std::string playlist = music.read("!.m3u");
  EXPECT_EQ(playlist, first + "\r\n" + second + "\r\n");
  EXPECT_EQ(playlist.size(), 58u);
  EXPECT_EQ(music.read("release.nfo"), "o1\r\no2\r\nend\r\n");
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"!.m3u", first, second, "release.nfo"}));
  // The album is the (empty) remix; the genre read from the file is kept.
  EXPECT_EQ(music.read(first),
            audioOf("b.mp3") + test::id3Block("Title", "Artist", "", "2001", "a comment", 17));
  EXPECT_EQ(music.read(second),
            audioOf("a.mp3") + test::id3Block("Title", "Artist", "", "2001", "a comment", 17));

  EXPECT_EQ(statuses,
            (std::vector<std::string>{"Writing NFO. Line 1", "Writing NFO. Line 2",
                                      "Creating " + first, "Creating " + second, "All Done."}));
  EXPECT_EQ(project.tracks.cell(0, 1), "b.mp3");  // the table keeps the names from before
  EXPECT_EQ(describeRun(project.lastRun), "2 renamed, 2 tags written, NFO and playlist written");
}

// The SFV file comes last, over the tracks' new names and new tag bytes, in table
// order; cksfv finds every file whole, and the check of the folder agrees.
TEST_F(ReleaseBuilderTest, TheSfvFileProvesEveryTrackAsTheRunLeftIt) {
  project.createPlaylist = true;
  project.createSfv = true;
  addRow("b.mp3", "02");
  addRow("a.mp3", "01", "", OnDisk::untagged);
  addRow("gone.mp3", "03", "", OnDisk::absent);
  music.write("!.sfv", "; an old one\r\n");
  makeRelease(project);

  const std::string first = "02_artist_-_title__kv98.mp3", second = "01_artist_-_title__kv98.mp3";
  const std::string sfv = music.read("!.sfv");
  EXPECT_EQ(sfv, sfvHeaderLine() + "\r\n" + sfvLine(first, fileCrc32(music.file(first))) + "\r\n" +
                     sfvLine(second, fileCrc32(music.file(second))) + "\r\n");
  // cksfv, the reference checker, is a Linux program that a Windows build cannot start.
  if (!QUAVERLY_ON_WINDOWS) {
    EXPECT_EQ(std::system(("cksfv -q -g '" + music.native("!.sfv") + "' >/dev/null").c_str()), 0);
  }
  EXPECT_EQ(sfvCheckText(checkSfv(music.path() + "/", "!.sfv")), "SFV: 2 of 2 files match");
  EXPECT_EQ(statuses, (std::vector<std::string>{"Creating " + first, "Creating " + second,
                                                "Writing SFV file !.sfv", "All Done."}));
}

TEST_F(ReleaseBuilderTest, NoSfvFileWithTheSwitchOffOrAfterAStop) {
  addRow("a.mp3", "01");
  addRow("b.mp3", "02");
  makeRelease(project);
  EXPECT_FALSE(music.exists("!.sfv"));

  project = ReleaseProject();
  SetUp();
  project.createSfv = true;
  addRow("c.mp3", "03");
  addRow("d.mp3", "04");
  project.onProgress = [](int done, int) { return done < 1; };
  makeRelease(project);
  EXPECT_EQ(project.statusText, "Stopped.");
  EXPECT_FALSE(music.exists("!.sfv"));
}

TEST_F(ReleaseBuilderTest, NoAtTheConfirmationChangesNothing) {
  program.write("t.qvt", "%NFOSTART%\r\nbody\r\n");
  project.writeNfo = true;
  project.createPlaylist = true;
  addRow("a.mp3", "01");
  // Set by hand so that any status written by the run would replace it.
  project.statusText = "before";
  answer = platform::IDNO;

  makeRelease(project);

  EXPECT_EQ(boxes.size(), 1u);
  // Both the NFO file and the playlist are turned on, so their absence shows that nothing is
  // written before the answer.
  EXPECT_EQ(folderNames(), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(music.read("a.mp3"), taggedFile("a.mp3"));
  EXPECT_EQ(project.statusText, "before");
  EXPECT_TRUE(statuses.empty());
}

TEST_F(ReleaseBuilderTest, TheRemixBecomesTheAlbumCutToItsField) {
  // This has 40 characters and the album field of an ID3v1 tag has 30, while the file name below
  // takes the remix in full.
  const std::string remix = "An Extended Club Mix Of Forty Chars Long";
  addRow("a.mp3", "01", remix);
  makeRelease(project);
  const std::string name = "01_artist_-_title__an_extended_club_mix_of_forty_chars_long_kv98.mp3";
  EXPECT_EQ(
      music.read(name),
      audioOf("a.mp3") + test::id3Block("Title", "Artist", remix.substr(0, 30), "1998", "", 17));
}

// Neither a file without a tag nor a row without a file stops the run; the playlist
// lists the files there are.
TEST_F(ReleaseBuilderTest, AFileWithoutATagIsRenamedAndARowWithoutAFileLeftOut) {
  project.createPlaylist = true;
  addRow("untagged.mp3", "01", "", OnDisk::untagged);
  addRow("a.mp3", "02");
  addRow("missing.mp3", "03", "", OnDisk::absent);

  makeRelease(project);

  EXPECT_EQ(music.read("01_artist_-_title__kv98.mp3"), audioOf("untagged.mp3"));
  EXPECT_EQ(music.read("!.m3u"), "01_artist_-_title__kv98.mp3\r\n02_artist_-_title__kv98.mp3\r\n");
  EXPECT_EQ(project.statusText, "All Done.");
  EXPECT_EQ(describeRun(project.lastRun), "2 renamed, 1 tag written, playlist written");
}

// The rename never replaces a file: the second row keeps its old name, both whole, and
// the playlist lists it under that name.
TEST_F(ReleaseBuilderTest, RowsWithTheSameNewNameLoseNoFile) {
  project.createPlaylist = true;
  // A pattern without placeholders gives both rows the same new name.
  project.naming.namePattern = "same.mp3";
  addRow("a.mp3", "01");
  addRow("b.mp3", "02");

  makeRelease(project);

  const std::string tag = test::id3Block("Title", "Artist", "", "1998", "", 17);
  EXPECT_EQ(folderNames(), (std::vector<std::string>{"!.m3u", "b.mp3", "same.mp3"}));
  EXPECT_EQ(music.read("same.mp3"), audioOf("a.mp3") + tag);
  // The second file carries the new tag although its rename was refused, so tagging does not
  // depend on the rename.
  EXPECT_EQ(music.read("b.mp3"), audioOf("b.mp3") + tag);
  EXPECT_EQ(music.read("!.m3u"), "same.mp3\r\nb.mp3\r\n");
}

// Without a new Prepare the old names are gone: nothing is tagged or renamed, the NFO
// file is written again and the playlist lists no file.
TEST_F(ReleaseBuilderTest, SecondRunWithoutPrepareTouchesNoFile) {
  program.write("t.qvt", "%NFOSTART%\r\n%TRACK%\r\n");
  project.writeNfo = true;
  project.createPlaylist = true;
  addRow("a.mp3", "01");
  addRow("b.mp3", "02");
  makeRelease(project);
  const std::string playlist = music.read("!.m3u");
  const std::string first = music.read("01_artist_-_title__kv98.mp3");
  // Emptied so that the text found after the second run can only come from that run.
  music.write("release.nfo", "");

  // A changed comment would alter the bytes if a file were tagged again, which the comparison with
  // the first run's file below would reveal.
  project.id3Comment = "would show if tagged again";
  statuses.clear();
  makeRelease(project);

  EXPECT_EQ(playlist, "01_artist_-_title__kv98.mp3\r\n02_artist_-_title__kv98.mp3\r\n");
  EXPECT_EQ(music.read("!.m3u"), "");
  EXPECT_EQ(music.read("release.nfo"), "o1\r\no2\r\n");
  EXPECT_EQ(music.read("01_artist_-_title__kv98.mp3"), first);
  EXPECT_EQ(folderNames(),
            (std::vector<std::string>{"!.m3u", "01_artist_-_title__kv98.mp3",
                                      "02_artist_-_title__kv98.mp3", "release.nfo"}));
  EXPECT_EQ(statuses.back(), "All Done.");
}

// The plan sees the read-only file: nothing is asked and nothing changes, where the
// run used to stop at that row after renaming the rows before it.
TEST_F(ReleaseBuilderTest, ReadOnlyFileKeepsTheRunFromStarting) {
  project.createPlaylist = true;
  for (const char* number : {"01", "02", "03", "04"})
    addRow(std::string("song") + number + ".mp3", number);
  fs::permissions(music.native("song03.mp3"), fs::perms(0444));

  const IoError error = runFailure();

  EXPECT_EQ(error.code(), kErrorInvalidParameter);
  EXPECT_EQ(std::string(error.what()),
            "Make Release cannot start:\nsong03.mp3 is read-only; make it writable or turn "
            "off Write ID3 tags");
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(statuses.empty());
  for (const char* number : {"01", "02", "03", "04"}) {
    const std::string name = std::string("song") + number + ".mp3";
    EXPECT_EQ(music.read(name), taggedFile(name));
  }
  EXPECT_EQ(folderNames().size(), 4u);

  fs::permissions(music.native("song03.mp3"), fs::perms(0644));
  makeRelease(project);
  const std::string tag = test::id3Block("Title", "Artist", "", "1998", "", 17);
  EXPECT_EQ(music.read("03_artist_-_title__kv98.mp3"), audioOf("song03.mp3") + tag);
  EXPECT_EQ(music.read("!.m3u").size(), 4 * 29u);
}

TEST_F(ReleaseBuilderTest, EmptyPlaylistNameStopsBeforeTheNfo) {
  program.write("t.qvt", "%NFOSTART%\r\nbody\r\n");
  project.writeNfo = true;
  project.createPlaylist = true;
  project.playlistName = "";
  addRow("a.mp3", "01");

  EXPECT_EQ(runFailure().code(), kErrorInvalidParameter);

  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(folderNames(), std::vector<std::string>{"a.mp3"});
  EXPECT_EQ(music.read("a.mp3"), taggedFile("a.mp3"));
  EXPECT_TRUE(statuses.empty());
}

// A folder or a link of that name, or a folder that may not be written, keeps the run
// from starting: no MP3 is touched.
TEST_F(ReleaseBuilderTest, NfoThatCannotBeWrittenEndsTheRunBeforeAnyMp3) {
  struct Case {
    const char* what;
    void (*arrange)(const TempDir& music);
    int code;
    const char* posixNeeds;  // what a case needs that Windows lacks
  };
  const Case cases[] = {
      {"a folder named like the NFO file",
       [](const TempDir& music) { music.makeFolder("release.nfo"); }, 87, nullptr},
      {"a read-only folder",
       [](const TempDir& music) { fs::permissions(music.path(), fs::perms(0555)); }, 87,
       "a read-only folder (POSIX modes)"},
      {"a link to a full disk",
       [](const TempDir& music) { fs::create_symlink("/dev/full", music.native("release.nfo")); },
       87, "a symbolic link to /dev/full"},
  };
  program.write("t.qvt", "%NFOSTART%\r\nsome text for the NFO file\r\n");
  for (const Case& c : cases) {
    if (c.posixNeeds && test::posixOnlyCase(c.what, c.posixNeeds)) continue;
    SCOPED_TRACE(c.what);
    TempDir folder;
    folder.write("a.mp3", taggedFile("a.mp3"));
    project.sourceFolder = folder.path();
    project.writeNfo = true;
    project.tracks = TrackTable();
    project.tracks.append({"a.mp3", "01", "", "", ""});
    c.arrange(folder);
    statuses.clear();

    EXPECT_EQ(runFailure().code(), c.code);

    EXPECT_EQ(folder.read("a.mp3"), taggedFile("a.mp3"));
    std::vector<std::string> names = namesIn(folder);
    std::erase(names, "release.nfo");
    EXPECT_EQ(names, std::vector<std::string>{"a.mp3"});
    for (const std::string& status : statuses)
      EXPECT_EQ(status.find("Creating"), std::string::npos);
  }
}

TEST_F(ReleaseBuilderTest, RunsThatFindNothingStillFinish) {
  program.write("t.qvt", "%NFOSTART%\r\n[%TRACK%]\r\n");
  project.writeNfo = true;
  project.createPlaylist = true;
  makeRelease(project);  // no rows
  EXPECT_EQ(music.read("!.m3u"), "");
  EXPECT_EQ(music.read("release.nfo"), "");
  EXPECT_EQ(project.statusText, "All Done.");

  // A folder that does not exist keeps the run from starting.
  project.writeNfo = false;
  project.createPlaylist = false;
  project.sourceFolder = music.file("missing");
  addRow("a.mp3", "01");
  statuses.clear();
  const IoError error = runFailure();
  EXPECT_EQ(error.code(), kErrorInvalidParameter);
  EXPECT_EQ(std::string(error.what()), "Make Release cannot start:\nThe folder " +
                                           music.file("missing") +
                                           " does not exist or cannot be read");
  EXPECT_TRUE(statuses.empty());
}

// ID3v1 holds Latin-1, which is how every player reads it: the run writes each value
// so, a character beyond Latin-1 without its accent or as "?", and cuts at 30 Latin-1
// characters, never inside one.
TEST_F(ReleaseBuilderTest, TagsHoldLatin1Text) {
  project.naming.namePattern = "%track%.mp3";
  project.createPlaylist = true;
  project.id3Comment = "Ni\xC3\xB1o \xE2\x80\x9Cquoted\xE2\x80\x9D";  // Niño “quoted”
  std::string thirty;
  for (int i = 0; i < 15; ++i) thirty += "\xC3\xA9\xC3\xA0";  // éà, 30 accented letters
  struct Case {
    std::string title, artist, titleBytes, artistBytes;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9", "Artist", "Caf\xE9", "Artist"},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "Artist",
       "?\xF3"
       "dz",
       "Artist"},                                              // Łódź
      {"\xE6\x97\xA5\xE6\x9C\xAC", "Artist", "??", "Artist"},  // 日本
      {thirty, thirty + "x", std::string(30, ' '), std::string(30, ' ')},
      {"Cafe\xCC\x81 \xF0\x9F\x8E\xB5",
       "\xC3\x89"
       "cole",
       "Caf\xE9 ?",
       "\xC9"
       "cole"},
  };
  std::string latin1Thirty;
  for (int i = 0; i < 15; ++i) latin1Thirty += "\xE9\xE0";
  for (size_t i = 0; i < std::size(cases); ++i) {
    addRow("in" + std::to_string(i) + ".mp3", "0" + std::to_string(i + 1));
    project.tracks.cell(3, static_cast<int>(i + 1)) = cases[i].title;
    project.tracks.cell(2, static_cast<int>(i + 1)) = cases[i].artist;
  }
  makeRelease(project);
  EXPECT_EQ(project.statusText, "All Done.");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const bool accented = i == 3;
    const std::string title = accented ? latin1Thirty : cases[i].titleBytes;
    const std::string artist = accented ? latin1Thirty : cases[i].artistBytes;
    const std::string name = "in" + std::to_string(i) + ".mp3";
    EXPECT_EQ(music.read("0" + std::to_string(i + 1) + ".mp3"),
              audioOf(name) + test::id3Block(title, artist, "", "1998", "Ni\xF1o ?quoted?", 17))
        << cases[i].title;
  }
}

}  // namespace
}  // namespace quaverly
