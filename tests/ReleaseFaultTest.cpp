// Faults under a make-release run: full disks, files that vanish or cannot be written,
// taken names, and the program killed in the middle. After each, every MP3 that
// existed is still there, under its old or its new name, with every byte before its
// last 128 unchanged.
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <set>
#include <thread>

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
#include "support/ChildProcess.h"
#include "support/FakeDesktop.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "support/Portable.h"
#include "support/SmallVolume.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::ChildArgs;
using test::TempDir;

// The settings of the runs below over `folder`.
ReleaseProject faultProject(const std::string& folder) {
  ReleaseProject project;
  project.sourceFolder = folder;
  project.writeNfo = false;
  project.createPlaylist = true;
  return project;
}

// In a child: the test's desktop (the program in `programPath`, every question
// answered Yes) for a run whose file names come from `pattern`, with new ID3 tags when
// `id3` says so. A byte is written as each file is created; with `hold`, the child
// waits at the end for its kill.
QUAVERLY_CHILD_WORK(releaseNotingEachFile) {
  const std::string &folder = args.at(0), &programPath = args.at(1), &pattern = args.at(2);
  test::FakeDesktop::answerAsChild(programPath);
  ReleaseProject project = faultProject(folder);
  if (!pattern.empty()) project.naming.namePattern = pattern;
  project.writeId3 = args.at(3) == "id3";
  prepare(project);
  project.onStatusChanged = [&] {
    if (project.statusText.rfind("Creating ", 0) == 0) test::Notify(notify);
  };
  makeRelease(project);
  if (args.at(4) == "hold") test::HoldUntilKilled();
}

class ReleaseFault : public ::testing::Test, protected test::FakeDesktop {
protected:
  void SetUp() override { project = faultProject(music.path()); }

  // Files whose audio differs from file to file, so that each can be recognised by
  // its bytes under any name.
  void addSongs(int count, bool tagged = true) { addSongs(music, count, tagged); }
  void addSongs(const TempDir& folder, int count, bool tagged = true) {
    for (int i = 1; i <= count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "song%04d.mp3", i);
      std::string bytes = std::string(name) + test::mp3Bytes(200 + i % 7);
      if (tagged) bytes += test::id3Block("Old", "Old", "", "1990", "", 3);
      folder.write(name, bytes);
      originals[name] = bytes;
    }
  }

  // Every original file exists exactly once, whole but for its tag block.
  void expectNothingLost() { expectNothingLost(music); }
  void expectNothingLost(const TempDir& folder) {
    std::map<std::string, int> seen;
    for (const auto& entry : platform::FindEntries(folder.file("*.mp3"))) {
      const std::string bytes = folder.read(entry.name);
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

// A full disk: on POSIX the file the run writes is a link to /dev/full; on Windows the
// folder is on a small volume that is full to the last byte when the run starts.
#ifdef _WIN32
TEST_F(ReleaseFault, FullDiskUnderThePlaylistLosesNoFile) {
  QUAVERLY_NEEDS_SMALL_VOLUME();
  test::SmallVolume volume;
  addSongs(volume.folder(), 5);
  project.sourceFolder = volume.folder().path();
  prepare(project);
  volume.fill();
  test::ExpectDiskFull([&] { makeRelease(project); });
  expectNothingLost(volume.folder());
}

TEST_F(ReleaseFault, FullDiskUnderTheNfoStopsBeforeAnyFile) {
  QUAVERLY_NEEDS_SMALL_VOLUME();
  test::SmallVolume volume;
  addSongs(volume.folder(), 3);
  program.write("plain.qvt", "%NFOSTART%\r\n%RELNAME%\r\n");
  project.sourceFolder = volume.folder().path();
  project.writeNfo = true;
  project.templateName = "plain.qvt";
  prepare(project);
  volume.fill();
  test::ExpectDiskFull([&] { makeRelease(project); });
  for (const auto& [name, bytes] : originals) EXPECT_EQ(volume.folder().read(name), bytes);
}
#else
TEST_F(ReleaseFault, FullDiskUnderThePlaylistLosesNoFile) {
  addSongs(5);
  ASSERT_EQ(::symlink("/dev/full", music.native("!.m3u").c_str()), 0);
  prepare(project);
  EXPECT_THROW(makeRelease(project), IoError);
  expectNothingLost();
}

TEST_F(ReleaseFault, FullDiskUnderTheNfoStopsBeforeAnyFile) {
  addSongs(3);
  program.write("plain.qvt", "%NFOSTART%\r\n%RELNAME%\r\n");
  project.writeNfo = true;
  project.templateName = "plain.qvt";
  ASSERT_EQ(::symlink("/dev/full", music.native("release.nfo").c_str()), 0);
  prepare(project);
  EXPECT_THROW(makeRelease(project), IoError);
  for (const auto& [name, bytes] : originals) EXPECT_EQ(music.read(name), bytes);
}
#endif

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

TEST_F(ReleaseFault, KilledInTheMiddleOfARunLosesNoFileAndASecondRunGoesOn) {
  addSongs(2000);
  project.writeId3 = true;
  test::KillMidway("releaseNotingEachFile", {music.path(), program.file("quaverly"), "", "id3", ""},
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
  constexpr int kFiles = 3000;
  const std::string pattern = "%artist%_%track%.mp3";
  project.naming.namePattern = pattern;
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

    // The kill comes after the last file at the latest.
    test::KillMidway("releaseNotingEachFile",
                     {music.path(), program.file("quaverly"), pattern, "", "hold"}, killAfter);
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
      if (!before.count(name)) std::filesystem::remove(music.native(name));
  }
}

// In a child: stores two settings into the file `args[0]` again and again, a byte
// written after each pair, until it is killed.
QUAVERLY_CHILD_WORK(storeSettingsUntilKilled) {
  const std::string tail(3000, 'x');
  ReleaseProject writer;
  writer.settings.open(args.at(0));
  for (int i = 0;; ++i) {
    writer.defaultArtist = "artist " + std::to_string(i) + tail + "end";
    writer.settings.store(writer, Setting::defaultArtist);
    writer.settings.store(writer, Setting::spaceToUnderscore);
    test::Notify(notify);
  }
}

TEST_F(ReleaseFault, KilledInTheMiddleOfSettingsWritesLeavesAWholeFile) {
  const std::string ini = program.file("quaverly.ini");
  test::KillMidway("storeSettingsUntilKilled", {ini}, 40);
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
  QUAVERLY_POSIX_ONLY("a limit on the files a process may open (setrlimit)");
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

// Renumbering runs: names that hand on to one another.
struct RenumberingCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> renames;  // old name -> new name
};

std::vector<RenumberingCase> renumberingCases() {
  std::vector<RenumberingCase> all = {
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

// The run of a case over `folder`: each row gets its new name as its title.
ReleaseProject renumberingProject(const RenumberingCase& c, const std::string& folder) {
  ReleaseProject project;
  project.sourceFolder = folder;
  project.writeNfo = false;
  project.createPlaylist = true;
  project.writeId3 = true;
  project.writeId3v2 = true;
  project.tagUntagged = true;
  project.naming = NamingOptions{"%title%", "", false, false, false, false, false, false};
  for (const auto& [from, to] : c.renames)
    project.tracks.append({from, std::to_string(project.tracks.count() + 1), "Artist", to, ""});
  return project;
}

// In a child: Make Release ("make"), Finish (the same, on an interrupted run) or Undo
// ("undo") of case `args[2]` over the folder `args[0]`, for the program `args[1]`. A
// byte is written at each status; with a count in `args[4]`, the child holds at that
// status, so that the kill comes there and no later; with "hold", at the end.
QUAVERLY_CHILD_WORK(renumberingStep) {
  test::FakeDesktop::answerAsChild(args.at(1));
  ReleaseProject project =
      renumberingProject(renumberingCases().at(std::stoul(args.at(2))), args.at(0));
  const int holdAt = args.at(4) == "hold" ? 0 : std::stoi(args.at(4));
  int shown = 0;
  project.onStatusChanged = [&] {
    test::Notify(notify);
    if (++shown == holdAt) test::HoldUntilKilled();
  };
  if (args.at(3) == "undo")
    undoRelease(project);
  else
    makeRelease(project);
  if (args.at(4) == "hold") test::HoldUntilKilled();
}

// In a child: Make Release of case `args[2]`, which waits a while at its tenth file
// (after a byte), so that the test tries to work on the folder meanwhile. Exits 0 when
// the run was done whole.
QUAVERLY_CHILD_WORK(renumberingThatWaitsAtTheTenthFile) {
  test::FakeDesktop::answerAsChild(args.at(1));
  ReleaseProject project =
      renumberingProject(renumberingCases().at(std::stoul(args.at(2))), args.at(0));
  int shown = 0;
  project.onStatusChanged = [&] {
    if (++shown == 10) {
      test::Notify(notify);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  };
  makeRelease(project);
  std::_Exit(project.statusText == "All Done." ? 0 : 1);
}

// Each file is one of the kinds a run touches (ID3v1 only, ID3v2 with a picture and
// ID3v1, untagged), and its audio tells it apart. Killed at any moment of Make Release,
// Finish or Undo, Finish gives exactly the folder of a clean run and Undo gives back
// every byte, name and time.
class Renumbering : public ::testing::Test, protected test::FakeDesktop {
protected:
  using Folder = std::map<std::string, std::string>;  // name -> bytes
  using Times = std::map<std::string, int64_t>;       // name -> modification time
  using Case = RenumberingCase;

  static std::string picture() {
    std::string body("\0image/jpeg\0\x03\0", 14);
    return body.append(20000, '\x5A');
  }

  // Every third file carries an ID3v2 tag; some of those have no room to spare, so that
  // their new tags grow and go through a copy.
  std::string fileBytes(size_t i, const std::string& name) const {
    const std::string audio = name + test::mp3Bytes(300 + i % 7);
    const std::string v1 =
        test::id3Block("Old", "Old", "", "1990", "", static_cast<uint8_t>(i % 100));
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

  void setUpCase(size_t index) {
    caseIndex = index;
    const Case c = renumberingCases()[index];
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

    project = renumberingProject(c, music.path());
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
  Folder cleanRun(size_t index) {
    setUpCase(index);
    makeRelease(project);
    EXPECT_EQ(project.statusText, "All Done.");
    Folder clean = snapshot();
    undoRelease(project);
    EXPECT_EQ(project.statusText, "Undone.");
    EXPECT_TRUE(snapshot() == original);
    EXPECT_EQ(times(), originalTimes);
    return clean;
  }

  // Runs Make Release (or Finish) or Undo ("undo") of the case in a child that is killed
  // `afterBytes` status bytes into it (held there, so that the kill comes at that
  // status and no later; a run with fewer ends whole).
  void killDuring(const char* step, int afterBytes) {
    test::KillMidway("renumberingStep", stepArgs(step, std::to_string(afterBytes)), afterBytes);
  }
  // The same, killed `microseconds` after the child starts its step.
  void killAfterTime(const char* step, int microseconds) {
    test::KillAfterTime("renumberingStep", stepArgs(step, "hold"), microseconds);
  }
  ChildArgs stepArgs(const char* step, const std::string& hold) const {
    return {music.path(), program.file("quaverly"), std::to_string(caseIndex), step, hold};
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
      if (other == expected.end())
        list += name + " (extra) ";
      else if (other->second != bytes)
        list += name + " (bytes) ";
    }
    for (const auto& [name, bytes] : expected)
      if (!folder.count(name)) list += name + " (missing) ";
    return list + (boxes.empty() ? "" : "; last box: " + boxes.back().text);
  }

  TempDir music;
  ReleaseProject project;
  Folder original;
  Times originalTimes;
  size_t caseIndex = 0;
  std::string secondName;  // another name in the folder for the second file of a case
};

TEST_F(Renumbering, KilledAfterEachFileFinishGivesACleanRunAndUndoTheOriginalBytes) {
  const auto cases = renumberingCases();
  for (size_t index = 0; index < cases.size(); ++index) {
    const Case& c = cases[index];
    if (c.renames.size() > 20) continue;  // the long chain is killed at random moments below
    SCOPED_TRACE(c.what);
    const Folder clean = cleanRun(index);
    for (size_t after = 1; after <= c.renames.size() + 1; ++after) {
      SCOPED_TRACE("killed after status " + std::to_string(after));
      setUpCase(index);
      killDuring("make", static_cast<int>(after));
      expectFinishedAndUndone(clean);
    }
  }
}

TEST_F(Renumbering, KilledAtRandomMomentsOfMakeReleaseFinishAndUndo) {
  const unsigned seed = static_cast<unsigned>(::time(nullptr));
  std::srand(seed);
  const auto cases = renumberingCases();
  for (size_t index = 0; index < cases.size(); ++index) {
    SCOPED_TRACE(cases[index].what);
    const Folder clean = cleanRun(index);
    for (int round = 0; round < 4; ++round) {
      const int release = 1 + std::rand() % 40000, finish = 1 + std::rand() % 20000,
                undo = 1 + std::rand() % 20000;
      SCOPED_TRACE("seed " + std::to_string(seed) + ": killed " + std::to_string(release) +
                   " us into Make Release, " + std::to_string(finish) + " into Finish, " +
                   std::to_string(undo) + " into Undo");
      setUpCase(index);
      killAfterTime("make", release);
      if (releaseInterrupted(project)) killAfterTime("make", finish);
      finishLeftRun();
      EXPECT_TRUE(snapshot() == clean) << differences(snapshot(), clean);
      killAfterTime("undo", undo);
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
  const Case c = renumberingCases()[3];
  secondName = "f001 kept.bin";
  const Folder clean = cleanRun(3);
  const int count = static_cast<int>(c.renames.size());
  for (int after = 1; after <= count; after += 9) {
    // Finish is killed half way through what is left.
    const int finishAfter = 1 + (count - after) / 2;
    SCOPED_TRACE("killed after status " + std::to_string(after) + " of Make Release and Undo, " +
                 std::to_string(finishAfter) + " of Finish");
    setUpCase(3);
    killDuring("make", after);
    if (releaseInterrupted(project)) killDuring("make", finishAfter);
    finishLeftRun();
    EXPECT_TRUE(snapshot() == clean) << differences(snapshot(), clean);
    killDuring("undo", after);
    boxes.clear();
    if (canUndoRelease(project)) undoRelease(project);
    EXPECT_TRUE(snapshot() == original) << differences(snapshot(), original);
    EXPECT_EQ(times(), originalTimes);
  }
}

// Two windows on one folder: whatever the second tries while the first runs is refused
// and changes nothing.
TEST_F(Renumbering, TwoProcessesOnOneFolderTakeTurns) {
  const Folder clean = cleanRun(3);
  setUpCase(3);
  const std::string busy =
      "Another Quaverly window is working on this folder. Try again when it has finished.";
  test::ChildProcess child("renumberingThatWaitsAtTheTenthFile",
                           {music.path(), program.file("quaverly"), "3"});
  ASSERT_TRUE(child.waitForNotes(1));
  for (const auto& attempt : std::vector<std::function<void()>>{[&] { makeRelease(project); },
                                                                [&] { undoRelease(project); }}) {
    try {
      attempt();
      ADD_FAILURE() << "a second window got in";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kErrorSharingViolation);
      EXPECT_EQ(std::string(error.what()), busy);
    }
  }
  ASSERT_EQ(child.wait(), 0);
  EXPECT_TRUE(snapshot() == clean);
  undoRelease(project);
  EXPECT_EQ(project.statusText, "Undone.");
  EXPECT_TRUE(snapshot() == original);
}

}  // namespace
}  // namespace quaverly
