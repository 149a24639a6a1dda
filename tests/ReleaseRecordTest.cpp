#include "actions/UndoRelease.h"

#include "support/Portable.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "actions/MakeRelease.h"
#include "actions/PlanRelease.h"
#include "actions/Prepare.h"
#include "naming/NamingCheck.h"
#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/RecordFormat.h"
#include "release/SfvFile.h"
#include "support/FakeDesktop.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using Snapshot = std::map<std::string, std::string>;  // name -> bytes

const std::string kFinishQuestion =
    "The last release in this folder was interrupted. Finish it now?";

class ReleaseRecordTest : public ::testing::Test, protected test::FakeDesktop {
protected:
  void SetUp() override {
    program.write("t.qvt", "%NFOSTART%\r\n%TRACK%\r\n");
    project.sourceFolder = music.path();
    project.templateName = "t.qvt";
    project.createPlaylist = true;
    project.naming.groupId = "kv98";
  }

  // Tagged files whose audio tells them apart; `count` rows in the table.
  void addFiles(int count) {
    // The file name opens the bytes, so a file that came back under the wrong name would show up
    // in a snapshot even though the songs ask for the same length of audio.
    for (int i = 1; i <= count; ++i) {
      const std::string name = "song" + std::to_string(i) + ".mp3";
      music.write(name, name + test::mp3Bytes(200) +
                            test::id3Block("Old", "Old", "", "1990", "", static_cast<uint8_t>(i)));
    }
    prepare(project);
  }

  // Compares names and contents together, so a rename, an edit, an added file and a lost file each
  // make two snapshots differ. The map sorts by name, which makes the order of the directory
  // listing irrelevant. Times and permissions are not covered.
  Snapshot snapshot() const {
    Snapshot files;
    for (const auto& entry : fs::directory_iterator(music.path()))
      files[entry.path().filename().string()] = music.read(entry.path().filename().string());
    return files;
  }

  // The newest record (older ones are "<name>-<age>.qvr").
  std::string recordPath() const {
    for (const auto& entry : fs::directory_iterator(program.native("releases")))
      if (entry.path().extension() == ".qvr" &&
          entry.path().stem().string().find('-') == std::string::npos)
        return entry.path().string();
    return {};
  }

  // Clearing first makes the undo question boxes[0] and a report of leftovers boxes[1]. An IoError
  // from undoRelease passes through to the test.
  void undo() {
    boxes.clear();
    undoRelease(project);
  }

  TempDir music;
  ReleaseProject project;
};

TEST_F(ReleaseRecordTest, UndoPutsTheFolderBackByteForByteAndThenHasNothingToUndo) {
  addFiles(3);
  // The run writes its own release.nfo, so undo has to bring back the overwritten bytes here and
  // not just delete the file. notes.txt must come through both steps untouched.
  music.write("release.nfo", "the NFO of an earlier release\r\n");
  music.write("notes.txt", "not part of the release");
  project.tracks.cell(3, 2) = "A Title Longer Than The Thirty Bytes Of Its Field";
  const Snapshot before = snapshot();

  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  // Without this check a release that changed nothing would let the comparison after undo pass.
  ASSERT_NE(snapshot(), before);
  EXPECT_TRUE(canUndoRelease(project));
  EXPECT_FALSE(releaseInterrupted(project));
  EXPECT_FALSE(recordPath().empty());

  undo();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Undo the last release in " + music.path() + "?");
  EXPECT_EQ(boxes[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_FALSE(canUndoRelease(project));

  // With the record used up, undo reports an error instead of asking. ADD_FAILURE does not throw,
  // so a missing exception is recorded and the folder is still compared below.
  try {
    undo();
    ADD_FAILURE() << "a second undo found a record";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()), "There is no release to undo in " + music.path());
  }
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ReleaseRecordTest, UndoOfAFolderThatIsGoneNamesItAndKeepsTheRecordForWhenItIsBack) {
  addFiles(2);
  const Snapshot before = snapshot();
  makeRelease(project);
  const std::string away = music.path() + "-away";
  fs::rename(music.path(), away);
  try {
    undo();
    ADD_FAILURE() << "an undo without its folder did not fail";
  } catch (const IoError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot undo the release in " + music.path() +
                  ": the folder is gone. Put it back where it was, then press Undo again");
  }
  EXPECT_TRUE(boxes.empty());
  fs::rename(away, music.path());
  undo();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(project.statusText, "Undone.");
}

TEST_F(ReleaseRecordTest, NoAtTheUndoQuestionKeepsTheRelease) {
  addFiles(2);
  makeRelease(project);
  const Snapshot released = snapshot();
  // Set after makeRelease because the release asks a question of its own, which needs a Yes.
  answer = platform::IDNO;
  undo();
  EXPECT_EQ(snapshot(), released);
  EXPECT_TRUE(canUndoRelease(project));
}

TEST_F(ReleaseRecordTest, AGrownId3v2TagAndAddedTagsAreUndoneToTheByte) {
  using namespace test;
  const std::string v2 = id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "Old")));
  music.write("tagged.mp3",
              v2 + "tagged.mp3" + mp3Bytes(300) + id3Block("Old", "Old", "", "1990", "", 5));
  music.write("bare.mp3", "bare.mp3" + mp3Bytes(300));
  // bare.mp3 starts with no tag of either kind, so undo must cut off what this option lets the run
  // add.
  project.tagUntagged = true;
  prepare(project);
  project.tracks.cell(3, 1) = std::string(200, 't');  // the ID3v2 tag must grow
  const Snapshot before = snapshot();

  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  const Snapshot released = snapshot();
  // The long title still gives a usable file name: 12 bytes before it, 200 for it and 10 after it
  // make 222, under the usual limit of 255. Both files must have grown, or undo would not be
  // tested on changed lengths.
  ASSERT_GT(released.at("01_artist_-_" + std::string(200, 't') + "__kv98.mp3").size(),
            before.at("tagged.mp3").size());
  ASSERT_GT(released.at("02_artist_-_title__kv98.mp3").size(), before.at("bare.mp3").size());

  undo();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(project.statusText, "Undone.");
}

// An ID3v2 tag that another program changed after the release keeps its new state;
// the tag that still holds what the run wrote gets its old bytes back.
TEST_F(ReleaseRecordTest, AnId3v2TagChangedSinceTheReleaseIsKept) {
  using namespace test;
  const std::string v2 = id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "Old")), 256);
  for (const char* name : {"a.mp3", "b.mp3"})
    music.write(name, v2 + name + mp3Bytes(300) + id3Block("Old", "Old", "", "1990", "", 5));
  prepare(project);
  const Snapshot before = snapshot();
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  const std::string a = "01_artist_-_title__kv98.mp3", b = "02_artist_-_title__kv98.mp3";
  std::string changed = music.read(b);
  const size_t title = changed.find("Title");
  ASSERT_NE(title, std::string::npos);
  changed[title] = 'M';  // as a tag editor would leave it, same size
  music.write(b, changed);

  undo();
  EXPECT_EQ(project.statusText, "Undone in part: 1 could not be put back.");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("b.mp3 (now " + b + "): its tags were changed since the release"),
            std::string::npos)
      << boxes[1].text;
  EXPECT_EQ(music.read("a.mp3"), before.at("a.mp3"));
  EXPECT_EQ(music.read(b), changed);  // left alone, where it is
}

TEST_F(ReleaseRecordTest, RecordsThatCannotBeTrustedAreReportedSetAsideAndIgnored) {
  struct Case {
    const char* what;
    std::function<std::string(const std::string&)> damage;
  };
  const Case cases[] = {
      {"cut in its head", [](const std::string& bytes) { return bytes.substr(0, 40); }},
      {"garbage", [](const std::string& bytes) { return std::string(bytes.size(), '\x5a'); }},
      {"empty", [](const std::string&) { return std::string(); }},
      {"a byte of the plan changed",
       [](const std::string& bytes) {
         std::string changed = bytes;
         changed[60] = static_cast<char>(changed[60] ^ 1);
         return changed;
       }},
      {"a byte of an early entry changed",
       [](const std::string& bytes) {
         std::string changed = bytes;
         const size_t at = changed.find("TAG");  // the first file's old ID3v1 block
         if (at != std::string::npos) changed[at + 3] = 'X';
         return changed;
       }},
  };
  addFiles(2);
  std::string aside = ".damaged";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeRelease(project);
    ASSERT_EQ(project.statusText, "All Done.");
    const std::string path = platform::NativePath(recordPath());
    ASSERT_FALSE(path.empty());
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
    const std::string damaged = c.damage(bytes);
    program.write("releases/" + fs::path(path).filename().string(), damaged);
    const Snapshot released = snapshot();

    EXPECT_FALSE(canUndoRelease(project));
    EXPECT_FALSE(releaseInterrupted(project));
    try {
      undo();
      ADD_FAILURE() << "undo trusted the record";
    } catch (const IoError& error) {
      EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
    }
    EXPECT_EQ(snapshot(), released);

    // Make Release says so, keeps the bytes aside and goes on to its own question.
    boxes.clear();
    answer = platform::IDNO;
    makeRelease(project);
    answer = platform::IDYES;
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[0].text.find(path), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[1].text, "Are you sure you wish to continue?");
    // A record set aside never takes the place of one set aside before.
    EXPECT_EQ(program.read("releases/" + fs::path(path).filename().string() + aside), damaged);
    EXPECT_NE(boxes[0].text.find(path + aside), std::string::npos) << boxes[0].text;
    aside = ".damaged-" + std::to_string(&c - cases + 2);
    EXPECT_EQ(snapshot(), released);
    prepare(project);
  }
}

TEST_F(ReleaseRecordTest, ARecordOfAnotherFolderIsForeign) {
  addFiles(1);
  makeRelease(project);
  const std::string own = recordPath();
  TempDir other;
  other.write("x.mp3", "x.mp3" + test::mp3Bytes(200) + test::id3Block("", "", "", "", "", 1));
  ReleaseProject elsewhere;
  elsewhere.sourceFolder = other.path();
  // No template is set for this project, so the NFO is switched off and the run needs none.
  elsewhere.writeNfo = false;
  prepare(elsewhere);
  // Moves this folder's record out of the way under an extension recordPath ignores, so that the
  // lookup below finds the other folder's record.
  fs::rename(own, own + ".mine");
  makeRelease(elsewhere);
  ASSERT_EQ(elsewhere.statusText, "All Done.");
  fs::rename(recordPath(), own);  // the other folder's record under this folder's name

  EXPECT_FALSE(canUndoRelease(project));
  try {
    undo();
    ADD_FAILURE() << "undo used a foreign record";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("another folder"), std::string::npos);
  }
}

// A last entry cut short is what a kill in the middle of an append leaves; the change
// it announced never began, so the rest of the record is still good, also after the
// run is finished with entries that go on from there.
TEST_F(ReleaseRecordTest, ACutLastEntryLeavesTheRestOfTheRecordUsable) {
  addFiles(2);
  const Snapshot before = snapshot();
  makeRelease(project);
  const Snapshot released = snapshot();
  const std::string path = recordPath();
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  fs::resize_file(path, bytes.size() - 5);
  EXPECT_TRUE(canUndoRelease(project));
  EXPECT_TRUE(releaseInterrupted(project));  // the end of the run was that last entry

  boxes.clear();
  makeRelease(project);  // finishes the run
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "The last release in this folder was interrupted. Finish it now?");
  EXPECT_EQ(snapshot(), released);
  EXPECT_FALSE(releaseInterrupted(project));
  ASSERT_TRUE(canUndoRelease(project));
  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ReleaseRecordTest, AFolderChangedSinceIsUndoneAsFarAsItCanAndNothingIsLost) {
  addFiles(3);
  const Snapshot before = snapshot();
  makeRelease(project);
  const std::string first = "01_artist_-_title__kv98.mp3", third = "03_artist_-_title__kv98.mp3";
  (void)first;
  fs::rename(music.native(first), music.native("renamed by hand.mp3"));
  const std::string removed = music.read(third);
  fs::remove(music.native(third));

  // A file renamed by hand is found by what it is; one removed is named.
  undo();
  EXPECT_EQ(project.statusText, "Undone in part: 1 could not be put back.");
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[1].text.find("song3.mp3: not found"), std::string::npos) << boxes[1].text;
  EXPECT_EQ(music.read("song1.mp3"), before.at("song1.mp3"));
  EXPECT_EQ(music.read("song2.mp3"), before.at("song2.mp3"));
  EXPECT_FALSE(music.exists("renamed by hand.mp3"));
  EXPECT_TRUE(canUndoRelease(project));  // the record keeps what is not back yet

  // Once the file is back under a name of the release, undo knows it by its bytes.
  music.write(third, removed);
  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ReleaseRecordTest, AStoppedRunIsFinishedWithItsRecordedNamesEvenWhenStoppedAgain) {
  addFiles(5);
  const Snapshot before = snapshot();
  int stopAfter = 2, done = 0;
  project.onProgress = [&](int, int) { return ++done < stopAfter; };
  makeRelease(project);
  ASSERT_EQ(project.statusText, "Stopped.");
  EXPECT_TRUE(releaseInterrupted(project));
  EXPECT_TRUE(canUndoRelease(project));
  music.write(".quaverly-write-left", "a temporary file of the stopped run");

  // The table changes meanwhile: finishing keeps to the names on record.
  prepare(project);
  project.tracks.cell(2, 1) = "Someone Else";
  answer = platform::IDNO;
  Snapshot stopped = snapshot();
  stopped.erase(".quaverly-write-left");  // gone once a run holds the folder again
  boxes.clear();
  makeRelease(project);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, kFinishQuestion);
  EXPECT_EQ(boxes[0].flags, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(snapshot(), stopped);

  answer = platform::IDYES;
  done = 0;
  stopAfter = 1;
  makeRelease(project);
  EXPECT_EQ(project.statusText, "Stopped.");
  EXPECT_TRUE(releaseInterrupted(project));

  // Progress counts the files that finishing has left to do: 3 are done by now.
  std::vector<std::pair<int, int>> progress;
  project.onProgress = [&](int done, int total) {
    if (done > 0) progress.emplace_back(done, total);
    return true;
  };
  boxes.clear();
  makeRelease(project);
  EXPECT_EQ(project.statusText, "All Done.");
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_FALSE(releaseInterrupted(project));
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
  project.onProgress = nullptr;
  std::string playlist;
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "0" + std::to_string(i) + "_artist_-_title__kv98.mp3";
    EXPECT_TRUE(music.exists(name)) << name;
    playlist += name + "\r\n";
  }
  EXPECT_EQ(music.read("!.m3u"), playlist);
  EXPECT_EQ(music.read("release.nfo"), "o1\r\no2\r\no3\r\no4\r\no5\r\n");
  EXPECT_FALSE(music.exists(".quaverly-write-left"));

  undo();
  EXPECT_EQ(snapshot(), before);
}

// The SFV file is the run's last file: an old one is put back by Undo, a new one goes;
// a stopped run leaves it to Finish, which writes it over the files as they end up.
TEST_F(ReleaseRecordTest, FinishWritesTheSfvFileAndUndoPutsBackTheOldOne) {
  project.createSfv = true;
  addFiles(3);
  music.write("!.sfv", "; the SFV file of an earlier release\r\n");
  const Snapshot before = snapshot();
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  EXPECT_EQ(sfvCheckText(checkSfv(music.path() + "/", "!.sfv")), "SFV: 3 of 3 files match");
  undo();
  EXPECT_EQ(snapshot(), before);

  fs::remove(music.native("!.sfv"));
  const Snapshot withoutSfv = snapshot();
  int done = 0;
  project.onProgress = [&](int, int) { return ++done < 2; };
  makeRelease(project);
  ASSERT_EQ(project.statusText, "Stopped.");
  EXPECT_FALSE(music.exists("!.sfv"));
  project.onProgress = nullptr;
  makeRelease(project);  // Yes to finishing it
  ASSERT_EQ(project.statusText, "All Done.");
  EXPECT_FALSE(releaseInterrupted(project));
  const SfvCheck check = checkSfv(music.path() + "/", "!.sfv");
  EXPECT_EQ(sfvCheckText(check), "SFV: 3 of 3 files match");
  // cksfv, the reference checker, is a Linux program that a Windows build cannot start.
  if (!QUAVERLY_ON_WINDOWS) {
    EXPECT_EQ(std::system(("cksfv -q -g '" + music.native("!.sfv") + "' >/dev/null").c_str()), 0);
  }
  undo();
  EXPECT_EQ(snapshot(), withoutSfv);
}

// The question box can stand open for minutes: a track changed or swapped for another
// thing meanwhile stops the run at it, before anything of it or of what now stands under
// its name is written. What the run did before it is undone as usual.
TEST_F(ReleaseRecordTest, ATrackChangedOrSwappedBetweenThePlanAndTheRunStopsTheRunAtIt) {
  struct Case {
    const char* what;
    std::function<void(TempDir& music, TempDir& outside)> swap;
  };
  const Case cases[] = {
      {"its tag changed in place",
       [](TempDir& music, TempDir&) {
         music.write("song2.mp3", "song2.mp3" + test::mp3Bytes(200) +
                                      test::id3Block("By Hand", "Someone", "", "2001", "", 40));
       }},
      {"a link to a file outside",
       [](TempDir& music, TempDir& outside) {
         fs::rename(music.native("song2.mp3"), outside.native("song2.mp3"));
         fs::create_symlink(outside.native("song2.mp3"), music.native("song2.mp3"));
       }},
      {"a hard link to a file outside",
       [](TempDir& music, TempDir& outside) {
         fs::copy_file(music.native("song2.mp3"), outside.native("song2.mp3"));
         fs::remove(music.native("song2.mp3"));
         fs::create_hard_link(outside.native("song2.mp3"), music.native("song2.mp3"));
       }},
      {"another file renamed over it",
       [](TempDir& music, TempDir& outside) {
         fs::copy_file(music.native("song2.mp3"), outside.native("copy.mp3"));
         fs::rename(outside.native("copy.mp3"), music.native("song2.mp3"));
       }},
      {"a FIFO",
       [](TempDir& music, TempDir&) {
         fs::remove(music.native("song2.mp3"));
         ASSERT_EQ(::mkfifo(music.native("song2.mp3").c_str(), 0644), 0);
       }},
      {"a folder",
       [](TempDir& music, TempDir&) {
         fs::remove(music.native("song2.mp3"));
         music.makeFolder("song2.mp3");
       }},
      {"an empty file", [](TempDir& music, TempDir&) { music.write("song2.mp3", ""); }},
  };
  // Files made just before the plan are checked by their names too; files whose change
  // time lies well before it are known by that time on the plan's open file alone.
  for (const bool settled : {false, true})
    for (const Case& c : cases) {
      if (test::posixOnlyCase(c.what)) continue;
      SCOPED_TRACE(std::string(c.what) + (settled ? ", files made a while before" : ""));
      for (const auto& entry : fs::directory_iterator(music.path())) fs::remove_all(entry.path());
      fs::remove_all(program.native("releases"));  // a record kept by the case before
      addFiles(3);
      if (settled) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      const Snapshot before = snapshot();
      TempDir outside;
      std::string swappedIn;  // the bytes under song2.mp3 once swapped, when a file
      onBox = [&](const std::string& text) {
        if (text != "Are you sure you wish to continue?") return;
        c.swap(music, outside);
        if (fs::is_regular_file(fs::symlink_status(music.native("song2.mp3"))))
          swappedIn = music.read("song2.mp3");
      };
      try {
        makeRelease(project);
        ADD_FAILURE() << "the run went on";
      } catch (const IoError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Make Release stopped at song2.mp3: it was replaced since Preview; nothing of it "
                  "was changed");
      }
      onBox = nullptr;
      EXPECT_TRUE(music.exists("01_artist_-_title__kv98.mp3"));
      EXPECT_EQ(music.read("song3.mp3"), before.at("song3.mp3"));
      if (outside.exists("song2.mp3")) {
        EXPECT_EQ(outside.read("song2.mp3"), before.at("song2.mp3"));
      }
      if (!swappedIn.empty()) {
        EXPECT_EQ(music.read("song2.mp3"), swappedIn);
      }

      undo();
      EXPECT_EQ(music.read("song1.mp3"), before.at("song1.mp3"));
      EXPECT_FALSE(music.exists("01_artist_-_title__kv98.mp3"));
    }
}

// Files after the stop were never written: a tag changed on one since is no change of
// the run's, and undo leaves it without a word.
TEST_F(ReleaseRecordTest, UndoOfAStoppedRunLeavesATagChangedOnAFileItNeverGotTo) {
  addFiles(3);
  Snapshot before = snapshot();
  // Returning false from the first call stops the run before it gets to song3.mp3.
  project.onProgress = [](int, int) { return false; };
  makeRelease(project);
  ASSERT_EQ(project.statusText, "Stopped.");
  const std::string changed =
      "song3.mp3" + test::mp3Bytes(200) + test::id3Block("By Hand", "Someone", "", "2001", "", 40);
  music.write("song3.mp3", changed);

  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(boxes.size(), 1u);  // the question only
  before["song3.mp3"] = changed;
  EXPECT_EQ(snapshot(), before);
}

TEST_F(ReleaseRecordTest, ASourceFolderReachedThroughALinkHasOneRecord) {
  QUAVERLY_POSIX_ONLY("a symbolic link");
  addFiles(2);
  const Snapshot before = snapshot();
  TempDir links;
  ASSERT_EQ(::symlink(music.path().c_str(), links.native("music").c_str()), 0);
  project.sourceFolder = links.file("music");
  prepare(project);
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");

  project.sourceFolder = music.path();
  EXPECT_TRUE(canUndoRelease(project));
  undo();
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(fs::directory_iterator(links.path())->path().filename(), "music");
}

// A record damaged inside its entries (an OS crash can cut entries that were not yet
// synced, and a disk can scribble) is no kill's cut: Undo puts back what the record
// still proves, names what it cannot, and keeps the record.
TEST_F(ReleaseRecordTest, ARecordDamagedInsideItsEntriesUndoesWhatItProvesAndNamesTheRest) {
  using namespace test;
  struct Case {
    const char* what;
    std::function<void(std::string& bytes, size_t secondEntry)> damage;
  };
  const Case cases[] = {
      {"a byte of an entry changed",
       [](std::string& bytes, size_t at) {
         bytes[at + 20] = static_cast<char>(bytes[at + 20] ^ 1);
       }},
      {"an entry cut in the middle and the rest written after it",
       [](std::string& bytes, size_t at) { bytes.erase(at + 10, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : fs::directory_iterator(music.path())) fs::remove_all(entry.path());
    fs::remove_all(program.native("releases"));
    const std::string v2 = id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "Old")), 512);
    for (const char* name : {"a.mp3", "b.mp3", "c.mp3"})
      music.write(name, v2 + name + mp3Bytes(300) + id3Block("Old", "Old", "", "1990", "", 5));
    music.write("d.mp3", "d.mp3" + mp3Bytes(300) + id3Block("Old", "Old", "", "1990", "", 5));
    prepare(project);
    const Snapshot before = snapshot();
    makeRelease(project);
    ASSERT_EQ(project.statusText, "All Done.");

    // The head, then the entries: a's, b's and c's tags in one group.
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(recordPath(), bytes));
    size_t headLength = 0;
    for (int i = 0; i < 8; ++i)
      headLength |= size_t{static_cast<unsigned char>(bytes[12 + i])} << (8 * i);
    const size_t first = 20 + headLength + 8;
    size_t firstLength = 0;
    for (int i = 0; i < 4; ++i)
      firstLength |= size_t{static_cast<unsigned char>(bytes[first + i])} << (8 * i);
    c.damage(bytes, first + 4 + firstLength + 8);
    program.write("releases/" + fs::path(recordPath()).filename().string(), bytes);
    const Snapshot released = snapshot();

    EXPECT_TRUE(canUndoRelease(project));
    boxes.clear();
    makeRelease(project);  // cannot be finished, and says what to do
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("is damaged"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("Undo Last Release puts back what the record proves"),
              std::string::npos);
    EXPECT_EQ(snapshot(), released);

    undo();
    EXPECT_EQ(project.statusText, "Undone in part: 2 could not be put back.");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("b.mp3 (now 02_artist_-_title__kv98.mp3)"), std::string::npos)
        << boxes[1].text;
    EXPECT_NE(boxes[1].text.find("c.mp3 (now 03_artist_-_title__kv98.mp3)"), std::string::npos);
    EXPECT_NE(boxes[1].text.find("is damaged"), std::string::npos);
    EXPECT_EQ(music.read("a.mp3"), before.at("a.mp3"));
    EXPECT_EQ(music.read("d.mp3"), before.at("d.mp3"));
    EXPECT_EQ(music.read("02_artist_-_title__kv98.mp3"),
              released.at("02_artist_-_title__kv98.mp3"));
    EXPECT_TRUE(canUndoRelease(project));
  }
}

// A file with other names (a seeding copy made with cp -al) gets its new tag through a
// copy: its other names keep their bytes, and the preview says so.
TEST_F(ReleaseRecordTest, AHardLinkedFileGetsItsNewTagThroughACopy) {
  using namespace test;
  TempDir seeding;
  const std::string v2 = id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "Old")), 512);
  seeding.write("a.mp3", "a.mp3" + mp3Bytes(300) + id3Block("Old", "Old", "", "1990", "", 5));
  seeding.write("b.mp3", v2 + "b.mp3" + mp3Bytes(300) + id3Block("Old", "Old", "", "1990", "", 5));
  for (const char* name : {"a.mp3", "b.mp3"})
    fs::create_hard_link(seeding.native(name), music.native(name));
  const std::string seededA = seeding.read("a.mp3"), seededB = seeding.read("b.mp3");
  prepare(project);
  const Snapshot before = snapshot();

  const std::vector<NamingFinding> findings = checkNames(project);
  ASSERT_EQ(findings.size(), 2u);
  for (const NamingFinding& finding : findings) {
    EXPECT_EQ(finding.kind, NamingFinding::Kind::hardLinked);
    EXPECT_FALSE(finding.blocks);
  }
  EXPECT_EQ(findings[0].message,
            "a.mp3 has other names (hard links); it gets its new tag through "
            "a copy, so they keep their bytes.");

  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  EXPECT_EQ(seeding.read("a.mp3"), seededA);
  EXPECT_EQ(seeding.read("b.mp3"), seededB);
  EXPECT_NE(music.read("01_artist_-_title__kv98.mp3"), seededA);
  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(seeding.read("a.mp3"), seededA);
}

// A state folder that cannot take the record (read-only, a file in its place, full):
// Make Release names the folder and what to do, and changes nothing.
TEST_F(ReleaseRecordTest, ARecordThatCannotBeWrittenIsNamedAndNothingChanges) {
  struct Case {
    const char* what;
    std::function<void()> spoil, mend;
    bool full;
    const char* posixNeeds;  // what a case needs that Windows lacks
  };
  const std::string folder = program.native("releases");
  const Case cases[] = {
      {"read-only",
       [&] {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms(0555));
       },
       [&] {
         fs::permissions(folder, fs::perms(0755));
         fs::remove_all(folder);
       },
       false, "a read-only folder (POSIX modes)"},
      {"a file in its place", [&] { program.write("releases", "not a folder"); },
       [&] { fs::remove(folder); }, false, nullptr},
      {"full", [] {}, [] {}, true, "a file size limit (setrlimit)"},
  };
  addFiles(2);
  const Snapshot before = snapshot();
  for (const Case& c : cases) {
    if (c.posixNeeds && test::posixOnlyCase(c.what, c.posixNeeds)) continue;
    SCOPED_TRACE(c.what);
    c.spoil();
    rlimit unlimited{};
    if (c.full) {
      ::getrlimit(RLIMIT_FSIZE, &unlimited);
      // Files may grow to 64 bytes only: no record's head fits.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{64, unlimited.rlim_max};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::string message;
    try {
      makeRelease(project);
    } catch (const IoError& error) {
      message = error.what();
    }
    if (c.full) {
      ::setrlimit(RLIMIT_FSIZE, &unlimited);
      ::signal(SIGXFSZ, SIG_DFL);
    }
    c.mend();
    // The folder as the system writes paths.
    const std::string shown = QUAVERLY_ON_WINDOWS ? program.file("releases") : folder;
    EXPECT_NE(message.find(shown), std::string::npos) << message;
    EXPECT_NE(message.find(". Free some space in " + shown + (QUAVERLY_ON_WINDOWS ? "\\" : "/") +
                           " or make it a folder that can be written, and try again; nothing "
                           "was changed"),
              std::string::npos)
        << message;
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(canUndoRelease(project));
  }
}

// What a run killed while writing its record's head, or a copy, left behind goes with
// the next Make Release.
TEST_F(ReleaseRecordTest, LeftoversOfAKilledRunAreGoneAfterTheNextMakeRelease) {
  addFiles(1);
  makeRelease(project);
  undo();
  const std::string partialHead = recordPath() + ".new";
  program.write("releases/" + fs::path(partialHead).filename().string(), "QVRECORD cut");
  music.write(".quaverly-write-Ab12Cd", "a copy cut short");
  prepare(project);
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  EXPECT_FALSE(fs::exists(partialHead));
  EXPECT_FALSE(music.exists(".quaverly-write-Ab12Cd"));

  // Also when Make Release finishes an interrupted run instead of making a new one.
  undo();
  addFiles(2);
  prepare(project);
  int done = 0;
  project.onProgress = [&](int, int) { return ++done < 2; };
  makeRelease(project);
  ASSERT_EQ(project.statusText, "Stopped.");
  project.onProgress = nullptr;
  music.write(".quaverly-write-Ef34Gh", "a copy cut short");
  makeRelease(project);  // Yes to finishing it
  ASSERT_EQ(project.statusText, "All Done.");
  EXPECT_FALSE(releaseInterrupted(project));
  EXPECT_FALSE(music.exists(".quaverly-write-Ef34Gh"));
}

// A record read for its entries alone counts the files of its head without keeping
// them (nor its other entries), tells the same run, and refuses the same damage; the
// head read whole encodes to the bytes it was read from.
TEST_F(ReleaseRecordTest, ARecordCountedForItsEntriesTellsTheSameRunAsOneReadWhole) {
  addFiles(3);
  makeRelease(project);
  std::string bytes, problem;
  ASSERT_TRUE(platform::ReadWholeFile(recordPath(), bytes));
  const std::optional<record::Decoded> whole = record::decode(bytes, problem);
  ASSERT_TRUE(whole) << problem;
  const std::optional<record::Decoded> counted =
      record::decode(bytes, problem, {}, record::HeadFiles::counted);
  ASSERT_TRUE(counted) << problem;
  EXPECT_TRUE(counted->head.files.empty());
  EXPECT_EQ(counted->fileCount, whole->head.files.size());
  EXPECT_EQ(whole->fileCount, 3u);
  EXPECT_EQ(counted->changedFiles, 3);
  EXPECT_EQ(whole->changedFiles, 3);
  // Of the entries, all checked, only the one that tells of the end is kept.
  ASSERT_EQ(counted->entries.size(), 1u);
  EXPECT_EQ(counted->entries[0].kind, record::EntryKind::finished);
  EXPECT_GT(whole->entries.size(), 1u);
  EXPECT_EQ(counted->length, whole->length);
  EXPECT_EQ(counted->head.started, whole->head.started);
  const std::string head = record::encodeHead(whole->head, whole->head.files);
  EXPECT_EQ(bytes.substr(0, head.size()), head);

  // A bit changed among the files: the checksum fails either way.
  std::string cut = bytes;
  cut[head.size() / 2] ^= 1;
  for (const record::HeadFiles files : {record::HeadFiles::read, record::HeadFiles::counted}) {
    problem.clear();
    EXPECT_FALSE(record::decode(cut, problem, {}, files));
    EXPECT_EQ(problem, "its contents are damaged");
  }
}

// The record read back writes the same bytes again: the ID3v2 values that the ID3v1
// tag cuts or changes come back uncut, and a playlist longer than the entries held back
// in memory comes back whole.
TEST_F(ReleaseRecordTest, ARecordReadBackWritesItsOwnBytesAgain) {
  constexpr int kFiles = 300;
  for (int i = 1; i <= kFiles; ++i)
    music.write("song" + std::to_string(i) + ".mp3",
                test::mp3Bytes(20) + test::id3Block("Old", "Old", "", "1990", "", 1));
  prepare(project);
  // Long new names make a long playlist.
  const std::string longTitle =
      "A Title Longer Than The Thirty Bytes Of Its Field " + std::string(180, 't');
  for (int r = 1; r <= kFiles; ++r) project.tracks.cell(3, r) = longTitle;
  project.tracks.cell(3, 2) = "Short";
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  std::string bytes, problem;
  ASSERT_TRUE(platform::ReadWholeFile(recordPath(), bytes));
  const std::optional<record::Decoded> decoded = record::decode(bytes, problem);
  ASSERT_TRUE(decoded) << problem;
  ASSERT_EQ(decoded->head.files.size(), static_cast<size_t>(kFiles));
  const PlannedFile& cut = decoded->head.files[0];
  EXPECT_EQ(cut.title, longTitle.substr(0, 30));
  EXPECT_EQ(cut.id3v2Values().title, longTitle);
  EXPECT_EQ(cut.id3v2Values().track, project.tracks.cell(1, 1));
  const PlannedFile& whole = decoded->head.files[1];
  EXPECT_EQ(whole.title, "Short");
  EXPECT_EQ(whole.id3v2Values().title, "Short");
  EXPECT_EQ(whole.id3v2Values().artist, whole.artist);

  const std::string playlist = music.read(project.playlistName);
  ASSERT_GT(playlist.size(), size_t{64} << 10);
  bool playlistFound = false;
  std::string again = record::encodeHead(decoded->head, decoded->head.files);
  for (const record::Entry& entry : decoded->entries) {
    if (entry.kind == record::EntryKind::playlist) playlistFound = entry.playlist == playlist;
    std::string written;
    record::writeEntry(entry, [&written](std::string_view part) { written += part; });
    EXPECT_EQ(written, record::encodeEntry(entry));
    again += written;
  }
  EXPECT_TRUE(playlistFound);
  EXPECT_EQ(again, bytes);
}

// A record written on another machine names the same path on another device: foreign.
TEST_F(ReleaseRecordTest, ARecordOfTheSamePathOnAnotherDeviceIsForeign) {
  addFiles(1);
  makeRelease(project);
  std::string bytes, problem;
  ASSERT_TRUE(platform::ReadWholeFile(recordPath(), bytes));
  std::optional<record::Decoded> decoded = record::decode(bytes, problem);
  ASSERT_TRUE(decoded) << problem;
  decoded->head.folderDevice += 1;
  std::string moved = record::encodeHead(decoded->head, decoded->head.files);
  for (const record::Entry& entry : decoded->entries) moved += record::encodeEntry(entry);
  program.write("releases/" + fs::path(recordPath()).filename().string(), moved);
  EXPECT_FALSE(canUndoRelease(project));
  try {
    undo();
    ADD_FAILURE() << "undo used a foreign record";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find("another folder"), std::string::npos) << error.what();
  }
}

// A released track replaced by a FIFO or a folder before Undo is named, never waited on.
TEST_F(ReleaseRecordTest, ATrackReplacedByAFifoOrAFolderBeforeUndoIsNamed) {
  QUAVERLY_POSIX_ONLY("FIFOs");
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    for (const auto& entry : fs::directory_iterator(music.path())) fs::remove_all(entry.path());
    fs::remove_all(program.native("releases"));
    addFiles(2);
    const Snapshot before = snapshot();
    makeRelease(project);
    const std::string second = "02_artist_-_title__kv98.mp3";
    fs::remove(music.native(second));
    if (fifo) {
      ASSERT_EQ(::mkfifo(music.native(second).c_str(), 0644), 0);
    } else {
      music.makeFolder(second);
    }
    undo();
    EXPECT_EQ(project.statusText, "Undone in part: 1 could not be put back.");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_NE(boxes[1].text.find("song2.mp3: not found in the folder under " + second),
              std::string::npos)
        << boxes[1].text;
    EXPECT_EQ(music.read("song1.mp3"), before.at("song1.mp3"));
  }
}

// Records that an earlier version kept beside the settings move to the state folder
// the first time they are asked for, and are undone from there.
TEST_F(ReleaseRecordTest, RecordsBesideTheSettingsMoveToTheStateFolder) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes)");
  addFiles(2);
  const Snapshot before = snapshot();
  makeRelease(project);
  const std::string name = fs::path(recordPath()).filename().string();
  // The program folder turns read-only: settings go to the config folder, state to
  // the state folder, and the record lies where an installed copy kept it before.
  const std::string oldPlace = userFolders.native("config/quaverly/releases");
  fs::create_directories(oldPlace);
  fs::rename(program.native("releases/" + name), oldPlace + "/" + name);
  fs::permissions(program.path(), fs::perms(0555));
  EXPECT_TRUE(canUndoRelease(project));
  EXPECT_TRUE(fs::exists(userFolders.native("state/quaverly/releases/" + name)));
  EXPECT_FALSE(fs::exists(oldPlace + "/" + name));
  undo();
  fs::permissions(program.path(), fs::perms(0755));
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), before);
}

// Each folder keeps its last 10 runs: Undo Last Release undoes the newest, then the one
// before it. A run that changes nothing records nothing.
TEST_F(ReleaseRecordTest, TheLastTenRunsAreKeptAndUndoneNewestFirst) {
  addFiles(2);
  const Snapshot original = snapshot();
  std::vector<Snapshot> after;
  for (const char* artist : {"First", "Second", "Third"}) {
    prepare(project);
    for (int r = 1; r <= 2; ++r) project.tracks.cell(2, r) = artist;
    makeRelease(project);
    ASSERT_EQ(project.statusText, "All Done.");
    after.push_back(snapshot());
  }
  std::vector<RecordedRun> history = releaseHistory(project);
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].files, 2);
  EXPECT_FALSE(history[0].interrupted);
  EXPECT_EQ(history[0].when.size(), std::string("2026-12-31 18:05").size()) << history[0].when;

  // Nothing to do: the playlist and the NFO off, every file as it is to be.
  project.createPlaylist = false;
  project.writeNfo = false;
  project.writeId3 = false;
  prepare(project);
  for (int r = 1; r <= 2; ++r) project.tracks.cell(2, r) = "Third";
  makeRelease(project);
  EXPECT_EQ(project.statusText, "All Done.");
  EXPECT_EQ(releaseHistory(project).size(), 3u);
  project.createPlaylist = true;
  project.writeNfo = true;
  project.writeId3 = true;

  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), after[1]);
  EXPECT_EQ(releaseHistory(project).size(), 2u);
  undo();
  EXPECT_EQ(snapshot(), after[0]);
  undo();
  EXPECT_EQ(snapshot(), original);
  EXPECT_FALSE(canUndoRelease(project));

  for (int run = 0; run < 12; ++run) {
    prepare(project);
    project.tracks.cell(2, 1) = "Artist " + std::to_string(run);
    makeRelease(project);
  }
  EXPECT_EQ(releaseHistory(project).size(), 10u);
}

// A damaged newest record is named and set aside, and Undo Last Release goes on to the
// run before it: here the newest run renamed only a file the older runs left alone.
TEST_F(ReleaseRecordTest, ADamagedNewestRecordIsSetAsideAndTheRunBeforeItIsUndone) {
  project.writeId3 = false;
  project.writeNfo = false;
  project.createPlaylist = false;
  addFiles(2);
  const Snapshot original = snapshot();
  std::vector<Snapshot> after;
  for (const auto& [first, second] :
       {std::pair{"First", "Kept"}, std::pair{"Second", "Kept"}, std::pair{"Second", "Third"}}) {
    prepare(project);
    project.tracks.cell(2, 1) = first;
    project.tracks.cell(2, 2) = second;
    makeRelease(project);
    ASSERT_EQ(project.statusText, "All Done.");
    after.push_back(snapshot());
  }
  const std::string newest = platform::NativePath(recordPath());
  program.write("releases/" + fs::path(newest).filename().string(), "QVRECORD damaged");
  EXPECT_TRUE(canUndoRelease(project));
  EXPECT_EQ(releaseHistory(project).size(), 2u);

  // The file that holds a track's first bytes, by its name.
  const auto nameOf = [](const Snapshot& files, const std::string& track) {
    for (const auto& [name, bytes] : files)
      if (bytes.rfind(track, 0) == 0) return name;
    return std::string();
  };
  undo();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text.rfind("The record of the last release in this folder, " + newest, 0), 0u)
      << boxes[0].text;
  EXPECT_NE(boxes[0].text.find("It is kept as " + newest +
                               ".damaged, and Undo Last Release goes "
                               "on to the run before it."),
            std::string::npos)
      << boxes[0].text;
  EXPECT_EQ(boxes[1].text, "Undo the last release in " + music.path() + "?");
  EXPECT_EQ(project.statusText, "Undone.");
  Snapshot expected = after[2];
  expected.erase(nameOf(after[2], "song1.mp3"));
  expected[nameOf(after[0], "song1.mp3")] = after[0].at(nameOf(after[0], "song1.mp3"));
  EXPECT_EQ(snapshot(), expected);
  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), original);
  EXPECT_FALSE(canUndoRelease(project));
  EXPECT_TRUE(fs::exists(newest + ".damaged"));
}

// Of ten runs on record the oldest is damaged: the nine after it are undone newest
// first, each to the bytes before it, and the damaged one is left for Make Release to
// report.
TEST_F(ReleaseRecordTest, ADamagedOldestRecordLeavesTheNineAfterItToUndo) {
  addFiles(2);
  std::vector<Snapshot> after;
  for (int run = 0; run < 10; ++run) {
    prepare(project);
    project.tracks.cell(2, 1) = "Artist " + std::to_string(run);
    makeRelease(project);
    ASSERT_EQ(project.statusText, "All Done.");
    after.push_back(snapshot());
  }
  const std::string oldest = platform::NativePath(recordPath());
  const std::string oldestName = fs::path(oldest).stem().string() + "-9.qvr";
  ASSERT_TRUE(fs::exists(program.native("releases/" + oldestName)));
  const std::string bytes = program.read("releases/" + oldestName);
  program.write("releases/" + oldestName, bytes.substr(0, 40));  // cut in its head
  EXPECT_EQ(releaseHistory(project).size(), 9u);
  for (int run = 9; run >= 1; --run) {
    SCOPED_TRACE(run);
    ASSERT_TRUE(canUndoRelease(project));
    undo();
    ASSERT_EQ(project.statusText, "Undone.");
    EXPECT_EQ(snapshot(), after[static_cast<size_t>(run - 1)]);
  }
  EXPECT_FALSE(canUndoRelease(project));
  EXPECT_TRUE(releaseHistory(project).empty());
  try {
    undo();
    ADD_FAILURE() << "undo trusted the damaged record";
  } catch (const IoError& error) {
    EXPECT_NE(std::string(error.what()).find(oldestName), std::string::npos) << error.what();
  }
  EXPECT_EQ(snapshot(), after[0]);
}

// All records together stay under 2 GiB: the oldest go first, whichever folder they
// are of, never the new one, and the window says how many went. Sparse records of
// other folders reach the cap cheaply.
TEST_F(ReleaseRecordTest, RecordsOverTwoGibLoseTheOldestFirstAndTheWindowSaysSo) {
  const auto now = fs::file_time_type::clock::now();
  const auto record = [&](const std::string& name, std::uintmax_t mib, int daysOld) {
    const std::string path = program.native("releases/") + name;
    if (mib > 0) {
      program.write("releases/" + name, "");
      // A file with a hole: no byte written (NTFS only reserves the room).
      fs::resize_file(path, mib << 20);
    }
    fs::last_write_time(path, now - std::chrono::hours(24 * daysOld));
    return path;
  };
  addFiles(2);
  makeRelease(project);
  const Snapshot first = snapshot();
  const std::string firstRun = record(fs::path(recordPath()).filename().string(), 0, 4);
  const std::string others[] = {record("00000000000000aa.qvr", 700, 3),
                                record("00000000000000bb.qvr", 700, 2),
                                record("00000000000000cc.qvr", 700, 1)};
  const auto releaseAgain = [&](const char* artist) {
    prepare(project);
    project.tracks.cell(2, 1) = artist;
    boxes.clear();
    makeRelease(project);
    EXPECT_EQ(project.statusText, "All Done.");
    return boxes.size() == 2 ? boxes[1].text : "";
  };
  // 2100 MiB of others and two runs of this folder: the first run and the oldest
  // other go.
  EXPECT_EQ(releaseAgain("Second"),
            "To keep all release records under 2 GiB, the records of 2 older runs were removed; "
            "those runs can no longer be undone.");
  EXPECT_TRUE(fs::exists(firstRun));  // the new run's
  EXPECT_FALSE(fs::exists(firstRun.substr(0, firstRun.size() - 4) + "-1.qvr"));
  EXPECT_FALSE(fs::exists(others[0]));
  EXPECT_TRUE(fs::exists(others[1]) && fs::exists(others[2]));
  EXPECT_EQ(releaseHistory(project).size(), 1u);

  const std::string older = record("00000000000000dd.qvr", 700, 5);
  const Snapshot second = snapshot();
  EXPECT_EQ(releaseAgain("Third"),
            "To keep all release records under 2 GiB, the record of 1 older run was removed; that "
            "run can no longer be undone.");
  EXPECT_FALSE(fs::exists(older));
  EXPECT_TRUE(fs::exists(others[1]) && fs::exists(others[2]));
  ASSERT_EQ(releaseHistory(project).size(), 2u);
  undo();
  EXPECT_EQ(snapshot(), second);
  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), first);
  EXPECT_FALSE(canUndoRelease(project));
}

// On Windows "b.mp3" and "B.MP3" are one file, as the file system takes them: a rename
// onto B.mp3 waits for b.mp3 to move away, in the run and in its undo, and a file of
// another name's case that holds a name Undo would give back keeps it. On POSIX they
// are two names.
TEST_F(ReleaseRecordTest, NamesThatDifferOnlyInCaseAreOneNameOnWindows) {
  for (const char* name : {"a.mp3", "b.mp3"})
    music.write(name, name + test::mp3Bytes(200) + test::id3Block("Old", "Old", "", "1990", "", 1));
  project.naming = NamingOptions{"%title%", "", false, false, false, false, false, false};
  project.createPlaylist = false;
  project.writeNfo = false;
  prepare(project);
  ASSERT_EQ(project.tracks.count(), 2);
  project.tracks.cell(3, 1) = "B.mp3";  // a name that b.mp3 holds on Windows
  project.tracks.cell(3, 2) = "C.mp3";
  const Snapshot before = snapshot();

  makeRelease(project);
  EXPECT_EQ(project.statusText, "All Done.") << (boxes.empty() ? "" : boxes.back().text);
  Snapshot after = snapshot();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after.begin()->first, "B.mp3");
  EXPECT_EQ(after["B.mp3"].substr(0, 5), "a.mp3");
  EXPECT_EQ(after["C.mp3"].substr(0, 5), "b.mp3");

  undo();
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_EQ(snapshot(), before);

  // Once more, and then another file takes the name a.mp3 in capitals.
  prepare(project);
  project.tracks.cell(3, 1) = "B.mp3";
  project.tracks.cell(3, 2) = "C.mp3";
  makeRelease(project);
  ASSERT_EQ(project.statusText, "All Done.");
  music.write("A.MP3", "another file");
  undo();
  const Snapshot undone = snapshot();
  EXPECT_EQ(music.read("A.MP3"), "another file");
  if (QUAVERLY_ON_WINDOWS) {
    // Neither file goes back: b.mp3 would land on B.mp3, which stays.
    EXPECT_EQ(undone.size(), 3u);
    EXPECT_TRUE(undone.count("B.mp3") && undone.count("C.mp3"));
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find(
                  "cannot be renamed to a.mp3, which another file has; it is left as B.mp3."),
              std::string::npos)
        << boxes.back().text;
  } else {
    Snapshot expected = before;
    expected["A.MP3"] = "another file";
    EXPECT_EQ(undone, expected);
  }
}

}  // namespace
}  // namespace quaverly
