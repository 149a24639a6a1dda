/*
 * Checks the layer that gives Windows-style file calls one behaviour on POSIX and Windows. Tests
 * that need files build them in their own TempDir, then pass paths from dir.file to the code under
 * test and paths from dir.native to raw system calls. Many read the bytes back, so that a refused
 * operation is also shown to have left its files whole. Refusals come in two forms: File,
 * NativePath and ReplaceFileAtomically throw IoError, while the move, the copies and the
 * FolderScan calls answer with a return value. Blocks for one system are cut by the preprocessor
 * or skipped at run time.
 */
#include "platform/Platform.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TextUtil.h"
#include "platform/File.h"
#include "platform/FileNames.h"
#include "platform/FolderNames.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/UserFolders.h"
#include "support/Portable.h"
#include "support/SmallVolume.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using platform::File;
using platform::OpenMode;
using test::TempDir;

// Keeps the order of the entries, so comparing its result also checks how the listing was sorted.
std::vector<std::string> namesOf(const std::vector<platform::FoundEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

TEST(Platform, MoveNeverReplacesAnExistingFile) {
  TempDir dir;
  dir.write("a.mp3", "first");
  dir.write("b.mp3", "second");
  // Plain POSIX rename would replace b.mp3 without a word, so both files are read back after the
  // refusal.
  EXPECT_FALSE(platform::MoveFileA(dir.file("a.mp3"), dir.file("b.mp3")));
  EXPECT_EQ(dir.read("a.mp3"), "first");
  EXPECT_EQ(dir.read("b.mp3"), "second");

  EXPECT_TRUE(platform::MoveFileA(dir.file("a.mp3"), dir.file("c.mp3")));
  EXPECT_FALSE(dir.exists("a.mp3"));
  EXPECT_EQ(dir.read("c.mp3"), "first");
  // A source that does not exist gives false, not an exception.
  EXPECT_FALSE(platform::MoveFileA(dir.file("missing.mp3"), dir.file("d.mp3")));
}

TEST(Platform, FindEntriesListsInNtfsOrderWithoutRegardToCase) {
  QUAVERLY_POSIX_ONLY("two names that differ only in case, which one Windows folder cannot hold");
  TempDir dir;
  // Written out of order, so the sorted result cannot come from creation order. "c.txt" and
  // "x.mp3.bak" must drop out: the pattern has to match to the end of the name, and "B2.MP3" shows
  // that it matches without regard to case.
  for (const char* name :
       {"b.mp3", "_b.mp3", "a.mp3", "B2.MP3", "c.txt", ".hidden.mp3", "x.mp3.bak", "A.mp3"})
    dir.write(name, "x");
  // A folder whose name fits the pattern is listed among the files and told apart only by its
  // attribute.
  dir.makeFolder("folder.mp3");

  const auto entries = platform::FindEntries(dir.file("*.mp3"));
  // Letters compare as capitals, so "_" (0x5F) sorts after every letter; names equal
  // as capitals keep the order of their bytes.
  EXPECT_EQ(namesOf(entries), (std::vector<std::string>{".hidden.mp3", "A.mp3", "a.mp3", "b.mp3",
                                                        "B2.MP3", "folder.mp3", "_b.mp3"}));
  // The indexes follow the order checked above: 0 is ".hidden.mp3", 5 is "folder.mp3" and 1 is
  // "A.mp3", an ordinary file.
  EXPECT_TRUE(entries[0].attributes & platform::FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(entries[5].attributes & platform::FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(entries[1].attributes & platform::FILE_ATTRIBUTE_ARCHIVE);
  // A folder that is missing yields an empty list and no error.
  EXPECT_TRUE(platform::FindEntries(dir.file("nothing\\*.mp3")).empty());
  // "?" stands for exactly one character, so "_b.mp3" and "B2.MP3" stay out.
  EXPECT_EQ(namesOf(platform::FindEntries(dir.file("?.mp3"))),
            (std::vector<std::string>{"A.mp3", "a.mp3", "b.mp3"}));
}

TEST(Platform, FolderEntriesKeepTheListingOrderAndTellTheirType) {
  QUAVERLY_POSIX_ONLY("symbolic links and FIFOs");
  TempDir dir;
  dir.write("b.mp3", "x");
  dir.write("A.mp3", "x");
  dir.makeFolder("folder.mp3");
  // The link's target does not exist, so a listing that followed links to learn their type would
  // fail on this entry or lose it.
  ASSERT_EQ(::symlink("missing", dir.native("dangling.mp3").c_str()), 0);
  ASSERT_EQ(::symlink(dir.native("b.mp3").c_str(), dir.native("link.mp3").c_str()), 0);
  // Opening a FIFO for reading waits for a writer, so a listing that opened its entries to learn
  // their type could hang here.
  ASSERT_EQ(::mkfifo(dir.native("pipe.mp3").c_str(), 0644), 0);
  dir.write("notes.txt", "x");

  using platform::EntryKind;
  // "link.mp3" leads to a regular file and is still a link: the kind describes the entry itself,
  // not what it points to.
  const std::vector<std::pair<std::string, EntryKind>> expected = {
      {"A.mp3", EntryKind::file},        {"b.mp3", EntryKind::file},
      {"dangling.mp3", EntryKind::link}, {"folder.mp3", EntryKind::folder},
      {"link.mp3", EntryKind::link},     {"pipe.mp3", EntryKind::other}};
  std::vector<std::pair<std::string, EntryKind>> listed;
  for (const auto& entry : platform::ListFolderEntries(dir.file("*.mp3")))
    listed.emplace_back(entry.name, entry.kind);
  EXPECT_EQ(listed, expected);
  // Both listings must agree on names and order, the dangling link and the FIFO included.
  EXPECT_EQ(namesOf(platform::FindEntries(dir.file("*.mp3"))),
            (std::vector<std::string>{"A.mp3", "b.mp3", "dangling.mp3", "folder.mp3", "link.mp3",
                                      "pipe.mp3"}));
  EXPECT_TRUE(platform::ListFolderEntries(dir.file("nothing\\*.mp3")).empty());
}

TEST(Platform, BackslashesResolveAsSeparators) {
  TempDir dir;
  dir.makeFolder("sub");
  // Made with "/" and looked up below with "\\", so both spellings have to reach the same file.
  dir.write("sub/song.mp3", "bytes");
  EXPECT_TRUE(DirectoryExists(dir.file("sub")));
  EXPECT_TRUE(DirectoryExists(dir.file("sub\\")));
  // Existing is not enough: a path to a regular file is no directory.
  EXPECT_FALSE(DirectoryExists(dir.file("sub\\song.mp3")));
  EXPECT_FALSE(DirectoryExists(""));
  EXPECT_EQ(platform::FindEntries(dir.file("sub\\*.mp3")).size(), 1u);
  EXPECT_NE(platform::GetFileAttributesA(dir.file("sub\\song.mp3")),
            platform::INVALID_FILE_ATTRIBUTES);
}

// The system reads a path up to its first NUL: "a.mp3\0.nfo" would name a.mp3.
TEST(Platform, APathWithANulNeverReachesTheSystem) {
  TempDir dir;
  dir.write("a.mp3", "music");
  // The length is given because a string built from the bare literal would stop at the first NUL
  // and hold just "a.mp3".
  const std::string nul = dir.file(std::string("a.mp3\0.nfo", 11));
  EXPECT_THROW(File(nul, OpenMode::create), IoError);
  EXPECT_THROW(platform::MoveFileA(dir.file("a.mp3"), nul), IoError);
  EXPECT_THROW(platform::NativePath(nul), IoError);

  // Within a folder, by name alone.
  const platform::FolderScan scan(dir.path());
  const std::string name("a.mp3\0.nfo", 11);
  std::optional<File> opened;
  // FolderScan reports failure as a nonzero code instead of throwing, and leaves the optional
  // empty.
  EXPECT_NE(scan.open(name, true, opened), 0);
  EXPECT_FALSE(opened);
  // Cut at its NUL, the new name would equal the old one and the rename would succeed without
  // doing anything, so only the returned code can show the refusal.
  EXPECT_NE(scan.rename("a.mp3", name), 0);
  EXPECT_NE(scan.rename(name, "b.mp3"), 0);
  // Had the NUL cut the source name in the last rename, a.mp3 would now be called b.mp3.
  EXPECT_EQ(dir.read("a.mp3"), "music");
  EXPECT_FALSE(dir.exists("b.mp3"));
}

// Looking at a folder (every Preview does) writes nothing to the disk, not even the
// access times of its files, which a read would otherwise move on (an access time
// older than the file's last change is moved on even where times are kept lazily).
TEST(Platform, ALookAtAFileLeavesItsAccessTimeAsItWas) {
  QUAVERLY_POSIX_ONLY("access times that reading a file moves on");
#ifndef _WIN32
  TempDir dir;
  dir.write("song.mp3", std::string(4096, 'x'));
  const std::string path = dir.native("song.mp3");
  // The first entry sets the access time to a fixed past second; UTIME_OMIT leaves the
  // modification time at the recent write. The access time is thus the older of the two, the case
  // in which even lazily kept times move on.
  const struct timespec times[2] = {{1000000000, 0}, {0, UTIME_OMIT}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const platform::FolderScan scan(dir.path());
  const platform::FileFacts facts = scan.inspect("song.mp3", 128, 10);
  // Proves that the file's content was really read; otherwise an unchanged access time would mean
  // nothing.
  EXPECT_EQ(facts.tail, std::string(128, 'x'));
  std::optional<File> opened;
  // The second way of reading, through an opened File, must leave the time alone as well.
  ASSERT_EQ(scan.open("song.mp3", true, opened), 0);
  char byte = 0;
  opened->readExactAt(100, &byte, 1);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_atim.tv_sec, 1000000000);
#endif
}

// Root passes the system's own permission checks, so when the tests run as root these refusals
// have to come from looking at the mode bits.
TEST(Platform, ReadOnlyFilesAndFoldersRefuseWritingEvenForRoot) {
  TempDir dir;
  dir.write("locked.mp3", "keep");
  ASSERT_EQ(::chmod(dir.native("locked.mp3").c_str(), 0444), 0);
  EXPECT_TRUE(platform::GetFileAttributesA(dir.file("locked.mp3")) &
              platform::FILE_ATTRIBUTE_READONLY);
  // The create mode matters most: opening that way could empty the file before anything is
  // written, which is why the content is read back after the loop.
  for (OpenMode mode : {OpenMode::readWrite, OpenMode::create}) {
    try {
      File file(dir.file("locked.mp3"), mode);
      FAIL() << "opened a read-only file for writing";
    } catch (const IoError& error) {
      EXPECT_EQ(error.kind(), ErrorKind::accessDenied);
    }
  }
  EXPECT_NO_THROW(File(dir.file("locked.mp3"), OpenMode::read));
  EXPECT_EQ(dir.read("locked.mp3"), "keep");
  // A folder's read-only attribute means nothing on Windows, as in Windows itself.
  if (QUAVERLY_ON_WINDOWS) return;

  dir.makeFolder("closed");
  dir.write("closed/old.ini", "whole");
  // old.ini keeps a writable mode of its own; only the folder is closed. Replacing the file must
  // still fail, as must creating a new one there.
  ASSERT_EQ(::chmod(dir.native("closed").c_str(), 0555), 0);
  EXPECT_THROW(platform::ReplaceFileAtomically(dir.file("closed\\old.ini"), "x"), IoError);
  EXPECT_EQ(dir.read("closed/old.ini"), "whole");
  EXPECT_THROW(File(dir.file("closed\\new.nfo"), OpenMode::create), IoError);
  EXPECT_THROW(platform::ReplaceFileAtomically(dir.file("closed\\quaverly.ini"), "x"), IoError);
  EXPECT_FALSE(dir.exists("closed/new.nfo"));
}

// The link is POSIX's alone; the rest holds on Windows too.
TEST(Platform, CopyKeepsBytesAndNeverEmptiesItsSource) {
  TempDir dir;
  // Holds a NUL, a CR LF and a Ctrl-Z, bytes that a copy in text mode or through C strings could
  // cut short or change. The length 11 counts all of them.
  const std::string bytes("a\0b\r\n\x1a tail", 11);
  dir.write("velvet.qvt", bytes);
  ASSERT_TRUE(CopyFileOver(dir.file("velvet.qvt"), dir.file("tmp"), false));
  EXPECT_EQ(dir.read("tmp"), bytes);
  // With true as the last argument an existing target makes the copy fail; with false, as above,
  // it may be overwritten.
  EXPECT_FALSE(CopyFileOver(dir.file("velvet.qvt"), dir.file("tmp"), true));
  // Opening the target for writing would empty the source before it was read, so a copy of a file
  // onto itself must be refused first.
  EXPECT_FALSE(CopyFileOver(dir.file("tmp"), dir.file("tmp"), false));
  EXPECT_EQ(dir.read("tmp"), bytes);
  if (!QUAVERLY_ON_WINDOWS) {
    ASSERT_EQ(::symlink(dir.native("tmp").c_str(), dir.native("alias").c_str()), 0);
    // The two paths differ as text but lead to one file, so comparing names alone would not catch
    // this.
    EXPECT_FALSE(CopyFileOver(dir.file("alias"), dir.file("tmp"), false));
    EXPECT_EQ(dir.read("tmp"), bytes);
  }
  EXPECT_FALSE(CopyFileOver(dir.file("missing.qvt"), dir.file("tmp"), false));
}

// A full disk: /dev/full on POSIX, a small volume filled to the last byte on Windows.
TEST(Platform, ShortReadsWritesAndSeeksAreErrors) {
#ifdef _WIN32
  QUAVERLY_NEEDS_SMALL_VOLUME();
  test::SmallVolume volume;
  volume.fill();
  const std::string fullDisk = volume.folder().file("full.bin");
  const int diskFull = ERROR_DISK_FULL;
#else
  const std::string fullDisk = "/dev/full";
  // The code in an IoError is the system's own and differs by platform, while its kind is the same
  // on both; the test checks each.
  const int diskFull = ENOSPC;
#endif
  TempDir dir;
  dir.write("short.mp3", std::string(100, 'x'));
  File file(dir.file("short.mp3"), OpenMode::readWrite);
  EXPECT_EQ(file.size(), 100);
  // 100 - 128 is -28, a position before the start of the file.
  EXPECT_THROW(file.seek(file.size() - 128), IoError);
  file.seek(90);
  char block[128];
  // From position 90 only 10 of the 128 bytes are left, and a partial read counts as a failure.
  EXPECT_THROW(file.readExact(block, sizeof block), IoError);

  // Opening succeeds even here; the lack of space shows only when bytes are written.
  File full(fullDisk, OpenMode::create);
  try {
    full.writeAll(std::string(128, 'x'));
    FAIL() << "a write to a full disk succeeded";
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), diskFull);
    EXPECT_EQ(error.kind(), ErrorKind::diskFull);
  }
  EXPECT_THROW(File(dir.file("missing.mp3"), OpenMode::read), IoError);
  // A folder cannot be opened as a file for writing.
  EXPECT_THROW(File(dir.path(), OpenMode::readWrite), IoError);
}

// The mode is POSIX's alone; the rest holds on Windows too.
TEST(Platform, AtomicReplaceKeepsModeAndLeavesNoTemporaryFile) {
  TempDir dir;
  dir.write("quaverly.ini", "old");
#ifndef _WIN32
  // A mode that a newly made file would not normally get, so finding it afterwards shows that it
  // was carried over to the replacement.
  ASSERT_EQ(::chmod(dir.native("quaverly.ini").c_str(), 0640), 0);
#endif
  platform::ReplaceFileAtomically(dir.file("quaverly.ini"), "new");
  EXPECT_EQ(dir.read("quaverly.ini"), "new");
#ifndef _WIN32
  struct stat info {};
  ASSERT_EQ(::stat(dir.native("quaverly.ini").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
#endif
  // The pattern matches every name, hidden ones too, so a leftover temporary file would make the
  // count 2.
  EXPECT_EQ(platform::FindEntries(dir.file("*")).size(), 1u);

  // A long text goes in parts, with the caller's turn between them, and arrives whole;
  // the old file stays until then.
  std::string text(2 * (size_t{1} << 20) + 5, 'x');
  // Marks every 4096th byte with a changing letter, so that parts written twice, left out or in
  // the wrong order would not compare equal. The letters at 0, 1 MiB and 2 MiB are "a", "w" and
  // "s".
  for (size_t i = 0; i < text.size(); i += 4096) text[i] = static_cast<char>('a' + i % 26);
  std::vector<std::string> seen;
  platform::ReplaceFileAtomically(dir.file("quaverly.ini"), text,
                                  [&] { seen.push_back(dir.read("quaverly.ini")); });
  // The callback ran twice for this text, and both times the file still held the earlier content.
  EXPECT_EQ(seen, (std::vector<std::string>{"new", "new"}));
  // Compared inside EXPECT_TRUE, so that a failure does not print two texts of 2 MiB each.
  EXPECT_TRUE(dir.read("quaverly.ini") == text);
}

TEST(Platform, ProgramDirectoryFollowsTheProgramPath) {
  platform::SetProgramPathForTesting("/opt/quaverly/bin/quaverly");
  // The closing separator stays, so a file name can be appended directly. Both "/" and "\\" are
  // recognised, whichever system the test runs on.
  EXPECT_EQ(ProgramDirectory(), "/opt/quaverly/bin/");
  platform::SetProgramPathForTesting("C:\\Tools\\quaverly.exe");
  EXPECT_EQ(ProgramDirectory(), "C:\\Tools\\");
  platform::SetProgramPathForTesting("");
  EXPECT_EQ(ProgramDirectory().back(), QUAVERLY_ON_WINDOWS ? '\\' : '/');
}

TEST(Platform, MessageBoxWithoutHandlerAnswersNoToQuestions) {
  // With no handler there is nobody to ask, so a question must get the answer that agrees to
  // nothing, while a plain notice is simply acknowledged.
  platform::SetMessageBoxHandler(nullptr);
  EXPECT_EQ(platform::MessageBoxA("Sure?", "Warning", platform::MB_YESNO), platform::IDNO);
  EXPECT_EQ(platform::MessageBoxA("Done", "Quaverly", platform::MB_OK), platform::IDOK);
}

TEST(Platform, ErrorModeReturnsThePreviousMode) {
  const unsigned before = platform::SetErrorMode(platform::SEM_FAILCRITICALERRORS);
  // One call does two jobs: it restores the mode found at the start and returns the one set just
  // before.
  EXPECT_EQ(platform::SetErrorMode(before), platform::SEM_FAILCRITICALERRORS);
}

#ifdef _WIN32
// Turns each byte into one wide character without decoding, so it is right for ASCII paths only.
std::wstring wide(const std::string& path) {
  return std::wstring(path.begin(), path.end());  // the temporary folders' paths are ASCII
}

// What the Windows side owes to NTFS: names without regard to case, paths past the old
// limit of 260 characters, a file that another program holds, and read-only attributes.
TEST(PlatformOnWindows, NamesCompareWithoutCaseAndACaseOnlyRenameKeepsTheFile) {
  EXPECT_TRUE(platform::SameFileName("b.mp3", "B.MP3"));
  // The bytes are UTF-8 for a small and a capital e with an acute accent; folding only A to Z
  // would tell the two names apart.
  EXPECT_TRUE(platform::SameFileName("caf\xC3\xA9.mp3", "CAF\xC3\x89.MP3"));
  EXPECT_FALSE(platform::SameFileName("a.mp3", "b.mp3"));
  // Names that compare equal must hash alike, or a hash table would miss them.
  EXPECT_EQ(platform::FileNameHashValue("caf\xC3\xA9.mp3"),
            platform::FileNameHashValue("CAF\xC3\x89.MP3"));

  TempDir dir;
  dir.write("a.mp3", "keep");
  const platform::FolderScan folder(dir.path());
  // Without regard to case the new name already exists, as the very file being renamed, and that
  // must not count as a collision.
  EXPECT_EQ(folder.rename("a.mp3", "A.MP3"), 0);
  // NTFS then spells the name anew; wine over a Linux file system may keep the old
  // spelling. Either way it is one file, whole.
  const std::vector<platform::FoundEntry> found = platform::FindEntries(dir.file("*.mp3"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(platform::SameFileName(found[0].name, "A.MP3"));
  EXPECT_EQ(dir.read("A.MP3"), "keep");
  dir.write("b.mp3", "other");
  // Here "a.mp3" reaches the file renamed to "A.MP3", a different one from b.mp3, so the rename is
  // refused.
  EXPECT_EQ(errorKind(folder.rename("b.mp3", "a.mp3")), ErrorKind::exists);
  EXPECT_EQ(dir.read("b.mp3"), "other");
}

TEST(PlatformOnWindows, PathsLongerThan260CharactersWork) {
  TempDir dir;
  // Each round adds 26 characters, so the path ends up between 300 and 325 long while each added
  // folder name stays short: only the whole path passes the limit.
  std::string folder = dir.path();
  while (folder.size() < 300) folder += "\\a-folder-with-a-long-name";
  platform::CreateFolders(folder);
  const std::string path = folder + "\\01 track.mp3";
  // The File is a temporary, destroyed at the end of this statement, before the path is read,
  // moved and removed below.
  File(path, OpenMode::create).writeAll("long");
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile(path, bytes));
  EXPECT_EQ(bytes, "long");
  ASSERT_EQ(platform::FindEntries(folder + "\\*.mp3").size(), 1u);
  EXPECT_TRUE(platform::MoveFileA(path, folder + "\\02 track.mp3"));
  platform::RemoveFile(folder + "\\02 track.mp3");
  EXPECT_TRUE(platform::FindEntries(folder + "\\*.mp3").empty());
}

TEST(PlatformOnWindows, AFileHeldByAnotherProgramIsNeitherRenamedNorLost) {
  TempDir dir;
  dir.write("held.mp3", "keep");
  const std::wstring held = wide(dir.file("held.mp3"));
  // A share mode of 0 keeps others from opening the file for reading, writing or deletion while
  // this handle is open; a rename needs the last of these.
  HANDLE other = CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(platform::MoveFileA(dir.file("held.mp3"), dir.file("new.mp3")));
  // Read straight after the failed move, since a later system call could overwrite the last error.
  EXPECT_EQ(IoError::lastError().kind(), ErrorKind::sharing);
  // Must come before the read below, which the exclusive handle would otherwise block.
  CloseHandle(other);
  EXPECT_EQ(dir.read("held.mp3"), "keep");
  EXPECT_FALSE(dir.exists("new.mp3"));
}

TEST(PlatformOnWindows, AFolderReadOnlyAttributeMeansNothingAFilesRefusesTheWrite) {
  TempDir dir;
  dir.makeFolder("marked");
  const std::wstring marked = wide(dir.file("marked"));
  ASSERT_TRUE(SetFileAttributesW(marked.c_str(), 0x01));  // FILE_ATTRIBUTE_READONLY
  EXPECT_NO_THROW(platform::ReplaceFileAtomically(dir.file("marked\\quaverly.ini"), "x"));
  EXPECT_EQ(dir.read("marked/quaverly.ini"), "x");
  SetFileAttributesW(marked.c_str(), 0x10);  // a plain folder again, for the clean-up

  dir.write("locked.mp3", "keep");
  const std::wstring locked = wide(dir.file("locked.mp3"));
  ASSERT_TRUE(SetFileAttributesW(locked.c_str(), 0x01));
  EXPECT_THROW(platform::ReplaceFileAtomically(dir.file("locked.mp3"), "x"), IoError);
  // Overwriting is allowed by the last argument, so the refusal comes from the target's read-only
  // attribute.
  EXPECT_FALSE(
      platform::CopyFileA(dir.file("marked\\quaverly.ini"), dir.file("locked.mp3"), false));
  EXPECT_EQ(dir.read("locked.mp3"), "keep");
}
#endif

}  // namespace
}  // namespace quaverly
