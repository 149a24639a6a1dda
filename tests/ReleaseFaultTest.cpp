// Faults under a make-release run: full disks, files that vanish or cannot be written,
// taken names, and the program killed in the middle. After each, every MP3 that
// existed is still there, under its old or its new name, with every byte before its
// last 128 unchanged.
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "actions/MakeRelease.h"
#include "actions/Prepare.h"
#include "actions/UndoRelease.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "support/FakeDesktop.h"
#include "support/Id3v2Bytes.h"
#include "support/KillMidway.h"
#include "support/Mp3Bytes.h"
#include "support/Portable.h"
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

// Beyond the open files the system allows, the plan keeps what it may open and the run
// opens the rest again, each checked to be the file the plan looked at.
TEST_F(ReleaseFault, MoreFilesThanMayBeOpenAtOnce) {
  QUAVERLY_POSIX_ONLY("fork and setrlimit");
  addSongs(1500);
  project.writeId3 = true;
  prepare(project);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const struct rlimit limits = {1300, 1300};
    if (::setrlimit(RLIMIT_NOFILE, &limits) != 0) ::_exit(2);
    makeRelease(project);
    ::_exit(project.statusText == "All Done." ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expectNothingLost();
  for (const auto& [name, bytes] : originals) EXPECT_FALSE(music.exists(name)) << name;
}

// Renumbering runs: names that hand on to one another. Each file is one of the kinds a
// run touches (ID3v1 only, ID3v2 with a picture and ID3v1, untagged), and its audio
// tells it apart. Killed at any moment of Make Release, Finish or Undo, Finish gives
// exactly the folder of a clean run and Undo gives back every byte, name and time.
class Renumbering : public ::testing::Test, protected test::FakeDesktop {
protected:
  using Folder = std::map<std::string, std::string>;  // name -> bytes
  using Times = std::map<std::string, int64_t>;       // name -> modification time

  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> renames;  // old name -> new name
  };

  static std::string picture() {
    std::string body("\0image/jpeg\0\x03\0", 14);
    return body.append(20000, '\x5A');
  }

  // Every third file carries an ID3v2 tag; some of those have no room to spare, so that
  // their new tags grow and go through a copy.
  std::string fileBytes(size_t i, const std::string& name) const {
    const std::string audio = name + test::mp3Bytes(300 + i % 7);
    const std::string v1 = test::id3Block("Old", "Old", "", "1990", "", static_cast<uint8_t>(i % 100));
    switch (i % 3) {
      case 0: return audio + v1;
      case 1:
        return test::id3v2Tag(3,
                              test::id3v2Frame(3, "TIT2", test::textBody(0, "Old Title")) +
                                  test::id3v2Frame(3, "APIC", picture()),
                              i % 2 ? 1024 : 0) +
               audio + v1;
      default: return audio;
    }
  }

  void setUpCase(const Case& c) {
    for (const auto& entry : std::filesystem::directory_iterator(music.path()))
      std::filesystem::remove_all(entry.path());
    std::filesystem::remove_all(program.native("releases"));
    original.clear();
    for (size_t i = 0; i < c.renames.size(); ++i)
      music.write(c.renames[i].first, fileBytes(i, c.renames[i].first));
    if (!secondName.empty()) {
      std::error_code linked;
      std::filesystem::create_hard_link(music.native(c.renames[1].first), music.native(secondName),
                                        linked);
      EXPECT_FALSE(linked) << linked.message();
    }
    original = snapshot();
    originalTimes = times();

    project = ReleaseProject{};
    project.sourceFolder = music.path();
    project.writeNfo = false;
    project.createPlaylist = true;
    project.writeId3 = true;
    project.writeId3v2 = true;
    project.tagUntagged = true;
    project.naming = NamingOptions{"%title%", "", false, false, false, false, false, false};
    for (const auto& [from, to] : c.renames)
      project.tracks.append({from, std::to_string(project.tracks.count() + 1), "Artist", to, ""});
  }

  Folder snapshot() const {
    Folder files;
    for (const auto& entry : std::filesystem::directory_iterator(music.path()))
      files[entry.path().filename().string()] = music.read(entry.path().filename().string());
    return files;
  }

  Times times() const {
    Times found;
    for (const auto& entry : std::filesystem::directory_iterator(music.path())) {
#ifdef _WIN32
      found[entry.path().filename().string()] =
          std::filesystem::last_write_time(entry.path()).time_since_epoch().count();
#else
      struct stat info {};
      ::stat(entry.path().c_str(), &info);
      found[entry.path().filename().string()] =
          int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
#endif
    }
    return found;
  }

  // What a clean run of the case leaves, found once by running it.
  Folder cleanRun(const Case& c) {
    setUpCase(c);
    makeRelease(project);
    EXPECT_EQ(project.statusText, "All Done.");
    Folder clean = snapshot();
    undoRelease(project);
    EXPECT_EQ(project.statusText, "Undone.");
    EXPECT_TRUE(snapshot() == original);
    EXPECT_EQ(times(), originalTimes);
    return clean;
  }

  // Runs `work` in a child that is killed `afterBytes` status bytes into it (held there,
  // so that the kill comes at that status and no later; a work with fewer ends whole),
  // or after `afterMicroseconds` when that is set.
  void killDuring(const std::function<void()>& work, int afterBytes, int afterMicroseconds = 0) {
    test::killMidway(
        [&](int notify) {
          int shown = 0;
          project.onStatusChanged = [&] {
            (void)!::write(notify, "x", 1);
            if (afterMicroseconds == 0 && ++shown == afterBytes) ::pause();
          };
          if (afterMicroseconds > 0) {
            const pid_t self = ::getpid();
            if (::fork() == 0) {
              ::usleep(static_cast<useconds_t>(afterMicroseconds));
              ::kill(self, SIGKILL);
              ::_exit(0);
            }
          }
          work();
          if (afterMicroseconds > 0) ::pause();
        },
        afterMicroseconds > 0 ? 1 << 30 : afterBytes);
    project.onStatusChanged = nullptr;
  }

  // Finishes whatever the kill left and undoes it, checking the folder after each.
  // Finishes the run the kill left, if it left one.
  void finishLeftRun() {
    if (canUndoRelease(project) && !releaseInterrupted(project)) return;
    boxes.clear();
    makeRelease(project);
    ASSERT_EQ(project.statusText, "All Done.") << (boxes.empty() ? "" : boxes.back().text);
  }

  void expectFinishedAndUndone(const Folder& clean) {
    finishLeftRun();
    EXPECT_TRUE(snapshot() == clean) << differences(snapshot(), clean);
    undoRelease(project);
    ASSERT_EQ(project.statusText, "Undone.");
    EXPECT_TRUE(snapshot() == original) << differences(snapshot(), original);
    EXPECT_EQ(times(), originalTimes);
  }

  // The names of `folder` that differ from `expected` (by bytes, or missing there).
  std::string differences(const Folder& folder, const Folder& expected) const {
    std::string list;
    for (const auto& [name, bytes] : folder) {
      const auto other = expected.find(name);
      if (other == expected.end()) list += name + " (extra) ";
      else if (other->second != bytes) list += name + " (bytes) ";
    }
    for (const auto& [name, bytes] : expected)
      if (!folder.count(name)) list += name + " (missing) ";
    return list + (boxes.empty() ? "" : "; last box: " + boxes.back().text);
  }

  static std::vector<Case> cases() {
    std::vector<Case> all = {
        {"a swap", {{"a.mp3", "b.mp3"}, {"b.mp3", "a.mp3"}}},
        {"a three-cycle", {{"a.mp3", "b.mp3"}, {"b.mp3", "c.mp3"}, {"c.mp3", "a.mp3"}}},
        {"a shift by one", {}},
        {"a chain of 100", {}},
    };
    char from[16], to[16];
    for (int i = 2; i <= 13; ++i) {
      std::snprintf(from, sizeof from, "%02d.mp3", i);
      std::snprintf(to, sizeof to, "%02d.mp3", i - 1);
      all[2].renames.emplace_back(from, to);
    }
    all[3].renames.emplace_back("f000.mp3", "z1.mp3");
    for (int i = 1; i < 100; ++i) {
      std::snprintf(from, sizeof from, "f%03d.mp3", i);
      std::snprintf(to, sizeof to, "f%03d.mp3", i - 1);
      all[3].renames.emplace_back(from, to);
    }
    return all;
  }

  TempDir music;
  ReleaseProject project;
  Folder original;
  Times originalTimes;
  std::string secondName;  // another name in the folder for the second file of a case
};

TEST_F(Renumbering, KilledAfterEachFileFinishGivesACleanRunAndUndoTheOriginalBytes) {
  QUAVERLY_POSIX_ONLY("fork and SIGKILL");
  for (const Case& c : cases()) {
    if (c.renames.size() > 20) continue;  // the long chain is killed at random moments below
    SCOPED_TRACE(c.what);
    const Folder clean = cleanRun(c);
    for (size_t after = 1; after <= c.renames.size() + 1; ++after) {
      SCOPED_TRACE("killed after status " + std::to_string(after));
      setUpCase(c);
      killDuring([&] { makeRelease(project); }, static_cast<int>(after));
      expectFinishedAndUndone(clean);
    }
  }
}

TEST_F(Renumbering, KilledAtRandomMomentsOfMakeReleaseFinishAndUndo) {
  QUAVERLY_POSIX_ONLY("fork and SIGKILL");
  const unsigned seed = static_cast<unsigned>(::time(nullptr));
  std::srand(seed);
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const Folder clean = cleanRun(c);
    for (int round = 0; round < 4; ++round) {
      const int release = 1 + std::rand() % 40000, finish = 1 + std::rand() % 20000,
                undo = 1 + std::rand() % 20000;
      SCOPED_TRACE("seed " + std::to_string(seed) + ": killed " + std::to_string(release) +
                   " us into Make Release, " + std::to_string(finish) + " into Finish, " +
                   std::to_string(undo) + " into Undo");
      setUpCase(c);
      killDuring([&] { makeRelease(project); }, 0, release);
      if (releaseInterrupted(project)) killDuring([&] { makeRelease(project); }, 0, finish);
      finishLeftRun();
      EXPECT_TRUE(snapshot() == clean) << differences(snapshot(), clean);
      killDuring([&] { undoRelease(project); }, 0, undo);
      boxes.clear();
      if (canUndoRelease(project)) undoRelease(project);
      EXPECT_TRUE(snapshot() == original) << differences(snapshot(), original);
      EXPECT_EQ(times(), originalTimes);
    }
  }
}

// The long chain with a second name in the folder for one of its files, so that the
// copy that takes that file's place leaves its old inode behind under the other name (as
// an inode freed by a copy may come back as another file's). Killed after the same file
// in Make Release, Finish and Undo: each file is still found where it is, so Finish gives
// the clean run's folder and a second Undo the old names, bytes and times.
TEST_F(Renumbering, ChainKilledAfterEachStepOfMakeReleaseFinishAndUndo) {
  QUAVERLY_POSIX_ONLY("fork and SIGKILL");
  const Case c = cases()[3];
  secondName = "f001 kept.bin";
  const Folder clean = cleanRun(c);
  const int count = static_cast<int>(c.renames.size());
  for (int after = 1; after <= count; after += 9) {
    // Finish is killed half way through what is left.
    const int finishAfter = 1 + (count - after) / 2;
    SCOPED_TRACE("killed after status " + std::to_string(after) + " of Make Release and Undo, " +
                 std::to_string(finishAfter) + " of Finish");
    setUpCase(c);
    killDuring([&] { makeRelease(project); }, after);
    if (releaseInterrupted(project)) killDuring([&] { makeRelease(project); }, finishAfter);
    finishLeftRun();
    EXPECT_TRUE(snapshot() == clean) << differences(snapshot(), clean);
    killDuring([&] { undoRelease(project); }, after);
    boxes.clear();
    if (canUndoRelease(project)) undoRelease(project);
    EXPECT_TRUE(snapshot() == original) << differences(snapshot(), original);
    EXPECT_EQ(times(), originalTimes);
  }
}

// Two windows on one folder: whatever the second tries while the first runs is refused
// and changes nothing.
TEST_F(Renumbering, TwoProcessesOnOneFolderTakeTurns) {
  QUAVERLY_POSIX_ONLY("fork");
  const Case c = cases()[3];
  const Folder clean = cleanRun(c);
  setUpCase(c);
  const std::string busy =
      "Another Quaverly window is working on this folder. Try again when it has finished.";
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeEnds[0]);
    int shown = 0;
    project.onStatusChanged = [&] {
      // Hold on a while at the tenth file, so that the other process tries meanwhile.
      if (++shown == 10) {
        (void)!::write(pipeEnds[1], "x", 1);
        ::usleep(300000);
      }
    };
    makeRelease(project);
    ::_exit(project.statusText == "All Done." ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  char byte;
  ASSERT_EQ(::read(pipeEnds[0], &byte, 1), 1);
  ::close(pipeEnds[0]);
  for (const auto& attempt : std::vector<std::function<void()>>{
           [&] { makeRelease(project); }, [&] { undoRelease(project); }}) {
    try {
      attempt();
      ADD_FAILURE() << "a second window got in";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kErrorSharingViolation);
      EXPECT_EQ(std::string(error.what()), busy);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(snapshot() == clean);
  undoRelease(project);
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_TRUE(snapshot() == original);
}

}  // namespace
}  // namespace quaverly
