// Writing the ID3v2 tag of a file on disk: in place when it fits, through a copy when it
// grows, never at the cost of an audio byte, also under a full disk or a kill.
#include "id3/Id3v2Update.h"

#include <chrono>
#include <filesystem>
#include "support/Portable.h"

#include <gtest/gtest.h>

#include "platform/File.h"
#include "platform/IoError.h"
#include "support/ChildProcess.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "support/SmallVolume.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

namespace fs = std::filesystem;
using namespace test;
using id3v2::Route;

// Runs ID3v2 updates on real files and compares every byte afterwards. updateAt() opens a file,
// plans the update and applies it; the Update it returns tells the route taken, the old tag for a
// later restore, and why a tag was kept. The amount of padding in paddedTag() steers the route:
// with none the new frames cannot fit and the file is copied, with enough they are written in
// place. Further tests cut the work short, by lack of room or by killing a child process, and
// check that no file is left half written.
const id3v2::Values kValues{"New Title", "New Artist", "", "01", "2026", "new comment"};
const std::string kAudio = mp3Bytes(5000, id3Block("Old", "Old", "", "1990", "", 3));

std::string paddedTag(size_t padding) {
  return id3v2Tag(3,
                  id3v2Frame(3, "TIT2", textBody(0, "Old Title")) +
                      id3v2Frame(3, "APIC", std::string("\0image/png\0\x03\0pixels", 19)),
                  padding);
}

// Gives the file at `path` the tag of kValues.
id3v2::Update updateAt(const std::string& path, bool addWhenMissing = false) {
  // Planning and applying share one open file. The plan has to come first, since applyUpdate()
  // carries out what it decided. An IoError from either step passes to the caller, which the full
  // disk tests rely on.
  platform::File file(path, platform::OpenMode::readWrite);
  id3v2::Update planned = id3v2::planUpdate(file, kValues, addWhenMissing);
  id3v2::applyUpdate(file, path, planned);
  return planned;
}

bool temporaryLeftIn(const TempDir& folder) {
  for (const auto& entry : fs::directory_iterator(folder.path()))
    if (entry.path().filename().string().rfind(platform::kTemporaryPrefix, 0) == 0) return true;
  return false;
}

// GoogleTest builds a new fixture for each test, so each one starts with its own `music` folder
// and can reuse names such as a.mp3.
class Id3v2UpdateTest : public ::testing::Test {
protected:
  id3v2::Update update(const std::string& name, bool addWhenMissing = false) {
    return updateAt(music.file(name), addWhenMissing);
  }

  // Nothing but the tag at the head differs from `before`.
  void expectAudioKept(const std::string& name, const std::string& oldTag) {
    const std::string after = music.read(name);
    // The new tag's own length decides where the audio should begin. A wrong size in the header
    // thus shows up as changed audio.
    const std::optional<uint64_t> length = id3v2::tagLength(after);
    ASSERT_TRUE(length);
    EXPECT_TRUE(after.substr(*length) == kAudio);
    // Without this check, an update that did nothing at all would pass.
    EXPECT_NE(after.substr(0, *length), oldTag);
  }

  bool temporaryLeft() const { return temporaryLeftIn(music); }

  TempDir music;
};

TEST_F(Id3v2UpdateTest, ATagThatFitsIsWrittenInPlaceAndTheFileKeepsItsSize) {
  const std::string tag = paddedTag(512);
  music.write("a.mp3", tag + kAudio);
  struct stat before {};
  ASSERT_EQ(::stat(music.native("a.mp3").c_str(), &before), 0);

  EXPECT_EQ(update("a.mp3").route, Route::inPlace);
  EXPECT_EQ(music.read("a.mp3").size(), tag.size() + kAudio.size());
  expectAudioKept("a.mp3", tag);
  struct stat after {};
  ASSERT_EQ(::stat(music.native("a.mp3").c_str(), &after), 0);
  // A copy renamed over the original would have another inode number.
  EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, not a copy
  EXPECT_EQ(id3v2::readValues(music.file("a.mp3"))->title, "New Title");
}

TEST_F(Id3v2UpdateTest, ATagThatGrowsGoesThroughACopyThatKeepsAudioModeAndTimes) {
  const std::string tag = paddedTag(0);
  music.write("a.mp3", tag + kAudio);
#ifdef _WIN32
  // Windows has no modes: the copy keeps the audio and the time.
  const auto time = fs::last_write_time(music.native("a.mp3")) - std::chrono::hours(24 * 365 * 5);
  fs::last_write_time(music.native("a.mp3"), time);
  const id3v2::Update done = update("a.mp3");
  EXPECT_EQ(done.route, Route::copy);
  EXPECT_EQ(done.oldTag, tag);
  expectAudioKept("a.mp3", tag);
  EXPECT_EQ(fs::last_write_time(music.native("a.mp3")), time);
  EXPECT_FALSE(temporaryLeft());
#else
  ASSERT_EQ(::chmod(music.native("a.mp3").c_str(), 0640), 0);
  // The first entry is the access time, the second the modification time. Only the second is
  // compared below.
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, music.native("a.mp3").c_str(), times, 0), 0);

  const id3v2::Update done = update("a.mp3");
  EXPECT_EQ(done.route, Route::copy);
  EXPECT_EQ(done.oldTag, tag);
  expectAudioKept("a.mp3", tag);
  struct stat after {};
  ASSERT_EQ(::stat(music.native("a.mp3").c_str(), &after), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_mtim.tv_sec, 1200000000);
  EXPECT_FALSE(temporaryLeft());
#endif
}

TEST_F(Id3v2UpdateTest, TagsThatAreKeptAndFilesWithoutOneKeepEveryByte) {
  struct Case {
    const char* name;
    std::string bytes;
    Route route;
  } cases[] = {
      {"v22.mp3", id3v2Tag(2, std::string("TT2\0\0\x06\0Title", 13), 100) + kAudio, Route::kept},
      {"damaged.mp3", id3v2Tag(3, "TIT2" + bigEndianBytes(9000) + "xx", 40) + kAudio, Route::kept},
      {"past-the-end.mp3",
       id3v2Tag(3, id3v2Frame(3, "TIT2", textBody(0, "t")), 90000).substr(0, 500), Route::kept},
      {"untagged.mp3", kAudio, Route::none},
      {"tiny.mp3", "ID3", Route::none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    music.write(c.name, c.bytes);
    const id3v2::Update done = update(c.name);
    EXPECT_EQ(done.route, c.route);
    // A reason is given exactly when a tag was found and kept, not when there was none.
    EXPECT_EQ(c.route == Route::kept, !done.keptBecause.empty());
    EXPECT_TRUE(music.read(c.name) == c.bytes);
  }
}

TEST_F(Id3v2UpdateTest, ALargePictureAndASecondTagAfterTheFirstKeepTheirBytes) {
  std::string picture = std::string("\0image/jpeg\0\x03\0", 14);
  // The picture has 5 MiB. Its pattern repeats every 251 bytes, a prime, so a block of 4096 or
  // 65536 bytes put in the wrong place does not match by accident.
  for (int i = 0; i < 5 << 20; ++i) picture += static_cast<char>(i % 251);
  const std::string big = id3v2Tag(3, id3v2Frame(3, "APIC", picture), 600);
  const std::string second = id3v2Tag(4, id3v2Frame(4, "TIT2", textBody(3, "second")), 10);
  music.write("a.mp3", big + second + kAudio);
  EXPECT_EQ(update("a.mp3").route, Route::inPlace);
  const std::string after = music.read("a.mp3");
  ASSERT_EQ(after.size(), big.size() + second.size() + kAudio.size());
  EXPECT_NE(after.find(id3v2Frame(3, "APIC", picture)), std::string::npos);
  // Only the first tag is the file's; what follows it is left as it is.
  EXPECT_TRUE(after.substr(big.size()) == second + kAudio);
}

TEST_F(Id3v2UpdateTest, AFileThatIsAllTagAndNoAudioGrows) {
  const std::string tag = paddedTag(0);
  music.write("a.mp3", tag);
  EXPECT_EQ(update("a.mp3").route, Route::copy);
  const std::string after = music.read("a.mp3");
  // With no audio behind it, the grown tag has to reach exactly to the end of the file.
  EXPECT_EQ(*id3v2::tagLength(after), after.size());
}

TEST_F(Id3v2UpdateTest, UntaggedFilesGetTagsAndUndoTakesThemOffAgain) {
  // An ID3v1 block takes the last 128 bytes of a file and starts with TAG. The spaces stand for
  // empty fields.
  id3v1::Block block;
  block.fill(' ');
  std::copy_n("TAG", 3, block.begin());
  const std::string audio = mp3Bytes(3000);
  for (const bool withId3v2 : {false, true}) {
    SCOPED_TRACE(withId3v2);
    music.write("u.mp3", audio);
    id3v2::addTags(music.file("u.mp3"), block, kValues, withId3v2);
    const std::string after = music.read("u.mp3");
    EXPECT_EQ(after.substr(after.size() - 128), std::string(block.data(), block.size()));
    EXPECT_EQ(id3v2::tagLength(after).has_value(), withId3v2);
    // The audio starts after the ID3v2 tag, or at 0 if none was added.
    EXPECT_EQ(after.substr(id3v2::tagLength(after).value_or(0), audio.size()), audio);

    // The empty old tag means the file had none, so any tag at the head goes; 128 is the number of
    // bytes to take off the end, the ID3v1 block added above.
    id3v2::restoreTag(music.file("u.mp3"), "", 128);
    EXPECT_TRUE(music.read("u.mp3") == audio);
  }
}

TEST_F(Id3v2UpdateTest, RestoringPutsTheOldTagBackByteForByte) {
  // No padding sends the update through a copy, so restoring has to shrink the file again. With
  // 4000 bytes it was written in place, and the old tag goes back over one of the same length.
  for (const size_t padding : {size_t{0}, size_t{4000}}) {
    SCOPED_TRACE(padding);
    const std::string original = paddedTag(padding) + kAudio;
    music.write("a.mp3", original);
    const id3v2::Update done = update("a.mp3");
    id3v2::restoreTag(music.file("a.mp3"), done.oldTag);
    EXPECT_TRUE(music.read("a.mp3") == original);
  }
}

#ifndef _WIN32
// Runs `work` in a child process and gives back how it ended.
int inChild(const std::function<void()>& work) {
  // The fork keeps the file size limit out of the test process. The child leaves through _exit(),
  // so it neither runs the parent's cleanup nor prints its buffered output twice. Exit code 3
  // stands for an IoError.
  const pid_t child = ::fork();
  if (child == 0) {
    try {
      work();
    } catch (const IoError&) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}
#endif

// A full disk: on POSIX a limit on the size of files in a child; on Windows a small
// volume with 64 KiB left.
#ifdef _WIN32
TEST_F(Id3v2UpdateTest, AFullDiskDuringTheCopyLeavesTheOriginalWholeAndNoTemporaryFile) {
  QUAVERLY_NEEDS_SMALL_VOLUME();
  SmallVolume volume;
  // The copy needs more than 200000 bytes, far beyond the 64 KiB freed below.
  const std::string original = paddedTag(0) + std::string(200000, '\x42') + kAudio;
  volume.folder().write("a.mp3", original);
  volume.fill();
  volume.free(65536);  // the copy runs out of room part way
  ExpectDiskFull([&] { updateAt(volume.folder().file("a.mp3")); });
  EXPECT_TRUE(volume.folder().read("a.mp3") == original);
  EXPECT_FALSE(temporaryLeftIn(volume.folder()));
}

TEST_F(Id3v2UpdateTest, AFullDiskWhileAppendingATagLeavesTheFileAsItWas) {
  QUAVERLY_NEEDS_SMALL_VOLUME();
  SmallVolume volume;
  // The file ends 60 bytes short of 64 KiB, and the block needs 128: 65476 + 128 = 65604. Its last
  // cluster has room for a part of the block only.
  const std::string audio = std::string(65536 - 60, '\x42');
  volume.folder().write("u.mp3", audio);
  volume.fill();
  id3v1::Block block;
  block.fill(' ');
  ExpectDiskFull([&] { id3v2::addTags(volume.folder().file("u.mp3"), block, kValues, false); });
  EXPECT_TRUE(volume.folder().read("u.mp3") == audio);
}
#else
TEST_F(Id3v2UpdateTest, AFullDiskDuringTheCopyLeavesTheOriginalWholeAndNoTemporaryFile) {
  const std::string original = paddedTag(0) + std::string(200000, '\x42') + kAudio;
  music.write("a.mp3", original);
  const int status = inChild([&] {
    // Files may grow to 64 KiB only: the copy runs out of room part way.
    ::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ has to be ignored before this limit applies; its default action would end the child,
    // whereas now the write fails with an error.
    const rlimit limit{65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    update("a.mp3");
  });
  // First rule out that a signal ended the child, since the exit code means something only after a
  // normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);  // the failure came back as an IoError
  EXPECT_TRUE(music.read("a.mp3") == original);
  EXPECT_FALSE(temporaryLeft());
}

TEST_F(Id3v2UpdateTest, AFullDiskWhileAppendingATagLeavesTheFileAsItWas) {
  // Just 60 of the 128 bytes to append fit below the limit, so a write can succeed in part before
  // it fails. Those bytes must not stay in the file.
  const std::string audio = std::string(65536 - 60, '\x42');
  music.write("u.mp3", audio);
  id3v1::Block block;
  block.fill(' ');
  const int status = inChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    id3v2::addTags(music.file("u.mp3"), block, kValues, false);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_TRUE(music.read("u.mp3") == audio);
}

#endif

constexpr int kFilesToKillIn = 60;

// In a child: gives each file s0.mp3, s1.mp3, ... of the folder `args[0]` its new tag,
// a byte written after each.
QUAVERLY_CHILD_WORK(updateEachFile) {
  for (int i = 0; i < kFilesToKillIn; ++i) {
    updateAt(args.at(0) + "\\s" + std::to_string(i) + ".mp3");
    // Sent only after updateAt() has returned, so each notice stands for a finished file.
    Notify(notify);
  }
}

TEST_F(Id3v2UpdateTest, KilledDuringCopiesEachFileIsTheOldOrTheNewOneAndWhole) {
  constexpr int kFiles = kFilesToKillIn;
  const std::string tag = paddedTag(0);
  // The extra 300000 bytes make each copy take longer, which gives the kill a better chance to
  // land inside one.
  const std::string audio = std::string(300000, '\x42') + kAudio;
  for (int i = 0; i < kFiles; ++i) music.write("s" + std::to_string(i) + ".mp3", tag + audio);

  KillMidway("updateEachFile", {music.path()}, kFiles / 3);

  int updated = 0;
  for (int i = 0; i < kFiles; ++i) {
    const std::string bytes = music.read("s" + std::to_string(i) + ".mp3");
    if (bytes == tag + audio) continue;
    ++updated;
    // A file without a readable tag gives 0, so all of it is compared with the audio and a torn
    // file fails the check.
    const uint64_t length = id3v2::tagLength(bytes).value_or(0);
    EXPECT_TRUE(bytes.substr(length) == audio) << i;
    EXPECT_EQ(id3v2::readValues(music.file("s" + std::to_string(i) + ".mp3"))->title, "New Title");
  }
  // The kill waits for 20 notices, each sent after a finished update, so at least 20 files are
  // new. More may be, as the child runs on until it is stopped.
  EXPECT_GE(updated, kFiles / 3);
}

}  // namespace
}  // namespace quaverly
