// Faults under a make-release run: full disks, files that vanish or cannot be written,
// taken names, and the program killed in the middle. After each, every MP3 that
// existed is still there, under its old or its new name, with every byte before its
// last 128 unchanged.
#include "support/Portable.h"
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/ReleaseBuilder.h"
#include "release/ReleaseRecord.h"
#include "support/FakeDesktop.h"
#include "support/KillMidway.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;

class ReleaseFault : public ::testing::Test, protected test::FakeDesktop {
protected:
  void SetUp() override {
    project.sourceFolder = music.path();
    project.writeNfo = false;
    project.createPlaylist = true;
  }

  // Files whose audio differs from file to file, so that each can be recognised by
  // its bytes under any name.
  void addSongs(int count, bool tagged = true) {
    for (int i = 1; i <= count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "song%04d.mp3", i);
      std::string bytes = std::string(name) + test::mp3Bytes(200 + i % 7);
      if (tagged) bytes += test::id3Block("Old", "Old", "", "1990", "", 3);
      music.write(name, bytes);
      originals[name] = bytes;
    }
  }

  // Every original file exists exactly once, whole but for its tag block.
  void expectNothingLost() {
    std::map<std::string, int> seen;
    for (const auto& entry : platform::FindEntries(music.file("*.mp3"))) {
      const std::string bytes = music.read(entry.name);
      const std::string origin = bytes.substr(0, 12);
      auto original = originals.find(origin);
      if (original == originals.end()) continue;  // a file the test added itself
      ++seen[origin];
      ASSERT_EQ(bytes.size(), original->second.size()) << entry.name;
      const size_t kept = bytes.size() >= 128 ? bytes.size() - 128 : bytes.size();
      EXPECT_EQ(bytes.compare(0, kept, original->second, 0, kept), 0) << entry.name;
    }
    for (const auto& [name, bytes] : originals) EXPECT_EQ(seen[name], 1) << name;
  }

  TempDir music;
  ReleaseProject project;
  std::map<std::string, std::string> originals;  // old name -> bytes
};

TEST_F(ReleaseFault, FullDiskUnderThePlaylistLosesNoFile) {
  QUAVERLY_POSIX_ONLY("a symbolic link to /dev/full");
  addSongs(5);
  ASSERT_EQ(::symlink("/dev/full", music.native("!.m3u").c_str()), 0);
  prepare(project);
  EXPECT_THROW(makeRelease(project), IoError);
  expectNothingLost();
}

TEST_F(ReleaseFault, FullDiskUnderTheNfoStopsBeforeAnyFile) {
  QUAVERLY_POSIX_ONLY("a symbolic link to /dev/full");
  addSongs(3);
  program.write("plain.qvt", "%NFOSTART%\r\n%RELNAME%\r\n");
  project.writeNfo = true;
  project.templateName = "plain.qvt";
  ASSERT_EQ(::symlink("/dev/full", music.native("release.nfo").c_str()), 0);
  prepare(project);
  EXPECT_THROW(makeRelease(project), IoError);
  for (const auto& [name, bytes] : originals) EXPECT_EQ(music.read(name), bytes);
}

TEST_F(ReleaseFault, ShortFileStopsTheRunAndStaysWhole) {
  addSongs(2);
  music.write("song0003.mp3", "song0003.mp3 too short");
  prepare(project);
  ASSERT_EQ(project.tracks.count(), 3);
  EXPECT_THROW(makeRelease(project), IoError);
  EXPECT_EQ(music.read("song0003.mp3"), "song0003.mp3 too short");
  expectNothingLost();
}

TEST_F(ReleaseFault, FileRemovedAfterPrepareIsPassedOver) {
  addSongs(3);
  prepare(project);
  ASSERT_EQ(::unlink(music.native("song0002.mp3").c_str()), 0);
  originals.erase("song0002.mp3");
  makeRelease(project);
  EXPECT_EQ(project.statusText, "All Done.");
  expectNothingLost();
  EXPECT_FALSE(music.exists("song0001.mp3"));
  EXPECT_FALSE(music.exists("song0003.mp3"));
}

TEST_F(ReleaseFault, NameTakenByAnotherFileLeavesBothWhole) {
  addSongs(2);
  prepare(project);
  const std::string taken = newName(project.naming, project.tracks.row(2));
  music.write(taken, "someone else's file");
  makeRelease(project);
  EXPECT_EQ(music.read(taken), "someone else's file");
  EXPECT_EQ(music.read("song0002.mp3").substr(0, 12), "song0002.mp3");
  expectNothingLost();
}

using test::killMidway;

TEST_F(ReleaseFault, KilledInTheMiddleOfARunLosesNoFileAndASecondRunGoesOn) {
  QUAVERLY_POSIX_ONLY("fork and SIGKILL");
  addSongs(2000);
  project.writeId3 = true;
  killMidway(
      [&](int notify) {
        prepare(project);
        project.onStatusChanged = [&] {
          if (project.statusText.rfind("Creating ", 0) == 0) (void)!::write(notify, "x", 1);
        };
        makeRelease(project);
      },
      700);
  expectNothingLost();

  // The files already renamed are passed over in silence; the rest are done now.
  prepare(project);
  makeRelease(project);
  EXPECT_EQ(project.statusText, "All Done.");
  expectNothingLost();
  for (const auto& [name, bytes] : originals) EXPECT_FALSE(music.exists(name)) << name;
}

// Names that a second Prepare would number differently: once some files have their new
// names, a fresh listing puts the old ones first. Finishing keeps to the record, so the
// folder ends as a clean run leaves it, and Undo then gives back every byte.
TEST_F(ReleaseFault, KilledAtRandomMomentsARunIsFinishedAsACleanRunAndUndoneToTheByte) {
  QUAVERLY_POSIX_ONLY("fork and SIGKILL");
  constexpr int kFiles = 3000;
  project.naming.namePattern = "%artist%_%track%.mp3";
  std::map<std::string, std::string> before;
  for (int i = 1; i <= kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.mp3", i);
    before[name] = std::string(name) + test::mp3Bytes(40 + i % 5) +
                   test::id3Block("Old", "Old", "", "1990", "", static_cast<uint8_t>(i % 100));
  }
  const auto folderNow = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : platform::FindEntries(music.file("*")))
      files[entry.name] = music.read(entry.name);
    return files;
  };

  const unsigned seed = static_cast<unsigned>(::time(nullptr));
  std::srand(seed);
  for (const int killAfter : {1 + std::rand() % 40, 1 + std::rand() % (kFiles - 100)}) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", killed after " + std::to_string(killAfter));
    for (const auto& [name, bytes] : before) music.write(name, bytes);
    prepare(project);
    std::set<std::string> cleanNames = {"!.m3u"};
    for (int r = 1; r <= kFiles; ++r)
      cleanNames.insert(newName(project.naming, project.tracks.row(r)));

    killMidway(
        [&](int notify) {
          project.onStatusChanged = [&] {
            if (project.statusText.rfind("Creating ", 0) == 0) (void)!::write(notify, "x", 1);
          };
          makeRelease(project);
          ::pause();  // the kill comes after the last file at the latest
        },
        killAfter);
    ASSERT_TRUE(releaseInterrupted(project));

    prepare(project);  // the listing that would renumber
    boxes.clear();
    makeRelease(project);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The last release in this folder was interrupted. Finish it now?");
    EXPECT_EQ(project.statusText, "All Done.");
    std::set<std::string> names;
    for (const auto& [name, bytes] : folderNow()) names.insert(name);
    EXPECT_EQ(names, cleanNames);

    undoRelease(project);
    EXPECT_EQ(project.statusText, "Undone.");
    EXPECT_TRUE(folderNow() == before);
    for (const auto& [name, bytes] : folderNow())
      if (!before.count(name)) ::unlink(music.native(name).c_str());
  }
}

TEST_F(ReleaseFault, KilledInTheMiddleOfSettingsWritesLeavesAWholeFile) {
  QUAVERLY_POSIX_ONLY("fork and SIGKILL");
  const std::string ini = program.file("quaverly.ini");
  const std::string tail(3000, 'x');
  killMidway(
      [&](int notify) {
        ReleaseProject writer;
        writer.settings.open(ini);
        for (int i = 0;; ++i) {
          writer.defaultArtist = "artist " + std::to_string(i) + tail + "end";
          writer.settings.store(writer, Setting::defaultArtist);
          writer.settings.store(writer, Setting::spaceToUnderscore);
          (void)!::write(notify, "x", 1);
        }
      },
      40);
  ReleaseProject reader;
  reader.settings.open(ini);
  reader.settings.load(reader);
  // A value read is at most 1023 characters, so the whole value shows only as its cut
  // start; a cut file would lose the line or give the built-in default.
  EXPECT_EQ(reader.defaultArtist.rfind("artist ", 0), 0u) << reader.defaultArtist.substr(0, 40);
  EXPECT_EQ(reader.defaultArtist.size(), 1023u);
  std::string contents = program.read("quaverly.ini");
  EXPECT_NE(contents.find("end\r\n"), std::string::npos);
}

}  // namespace
}  // namespace quaverly
