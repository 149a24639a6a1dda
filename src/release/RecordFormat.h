#pragma once
// The bytes of the record of a run. The file starts with a head, written and synced
// before the run changes anything: the plan with the ID3v1 blocks it read, the NFO
// text the run writes and the NFO and playlist it replaces. Entries follow, one
// appended just before each change that the head does not already tell of. The head
// and each entry carry their own checksum, so a cut or a scribble is found and nothing
// of it is believed.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "release/ReleasePlan.h"

namespace quaverly::record {

// The start of every record file, then the version of the layout.
constexpr std::string_view kMagic{"QVRECORD", 8};
constexpr uint32_t kVersion = 5;
// The layout before the SFV file was recorded; read as one whose run writes none.
constexpr uint32_t kVersionWithoutSfv = 4;

// A text file of the folder that the run writes: its bytes before the run, when it
// existed.
struct ReplacedFile {
  std::string name;  // empty: the run does not write it
  bool existed = false;
  std::string oldBytes;
};

struct Head {
  std::string folder;         // the source folder, every link in its path resolved
  uint64_t folderDevice = 0;  // the device it is on: a record of another machine is foreign
  int64_t started = 0;        // when the run started, in seconds since 1970
  ReplacedFile nfo, playlist;
  std::string nfoText;             // what the run writes into the NFO file
  std::vector<PlannedFile> files;  // as the plan made them (without their open files)
  ReplacedFile sfv;                // written last, after the playlist
};

// What each entry tells. A change that the head does not already tell of in full is
// announced by an entry that is on the disk before the change begins.
enum class EntryKind : uint8_t {
  tagged = 1,    // a file's tags are about to change in a way the plan alone cannot tell
  renamed = 2,   // a file has its new name (or, in a cycle, its temporary name)
  playlist = 4,  // the playlist is in place: its bytes (for undo to know it again)
  finished = 5,  // the run got to its end
  sfv = 6,       // the SFV file is in place: its bytes, in `playlist`
};

struct Entry {
  EntryKind kind = EntryKind::finished;
  int32_t file = -1;  // index into Head::files, for the file entries
  // tagged: how to rebuild the old ID3v2 tag from the new one (id3v2::recipeFor), and
  // the fingerprints of both tags (XXH3), when the run writes the ID3v2 tag.
  std::string recipe;
  uint64_t oldHeadFingerprint = 0, newHeadFingerprint = 0;
  // tagged: the file as the change leaves it: its fingerprint (see PlannedFile), size,
  // and inode (another one when a copy takes the file's place).
  uint64_t newFingerprint = 0, newInode = 0;
  int64_t newSize = 0;
  // renamed: RenameStep::Stage; tagged: the id3v2::WriteOrder of a tag written in place
  uint8_t stage = 0;
  std::string playlist;  // playlist, sfv: the file's bytes
};

// The head of `head` with `files` as its files (those of the plan, which the head
// encodes itself; head.files is not read).
std::string encodeHead(const Head& head, const std::vector<PlannedFile>& files);
// The same bytes handed to `put` a part at a time, with `nfoText` as the NFO text
// (head.nfoText is not read), so that the run's text is not copied into the head.
void writeHead(const Head& head, const std::vector<PlannedFile>& files, std::string_view nfoText,
               const std::function<void(std::string_view)>& put);
std::string encodeEntry(const Entry& entry);
// The same bytes appended to `out`.
void appendEntry(std::string& out, const Entry& entry);
// The same bytes handed to `put` a part at a time, the playlist's bytes as they stand.
void writeEntry(const Entry& entry, const std::function<void(std::string_view)>& put);

struct Decoded {
  Head head;
  size_t fileCount = 0;  // the files of the head, also when they were only counted
  int changedFiles = 0;  // of those, the present ones that the run renames or tags
  std::vector<Entry> entries;
  size_t length = 0;  // the bytes up to the end of the last whole entry
  // An entry before the last is cut or fails its checksum: the entries before it are
  // given, and what they do not prove cannot be known.
  std::string damage;
};

// The record in `bytes`, or nothing with `problem` set to what is wrong with its head.
// Only the very last entry may be cut short: it is what a kill in the middle of an
// append leaves, and the change it announced never began. Any other entry that is cut
// or fails its checksum sets `damage`.
// A long record calls `nowAndThen` every few thousand files, so that a window can
// handle its events meanwhile.
// With HeadFiles::counted the files of the head are checked and counted but not kept
// (head.files stays empty), nor are its text files, and of the entries, all checked,
// only one that tells of the end is kept: enough to tell of a finished run, at a
// fraction of the memory and time.
enum class HeadFiles { read, counted };
std::optional<Decoded> decode(std::string_view bytes, std::string& problem,
                              const std::function<void()>& nowAndThen = {},
                              HeadFiles files = HeadFiles::read);

// The checksum of the head and of each entry: XXH3, 64 bits.
uint64_t checksum(std::string_view bytes);

// FNV-1a, 64 bits, of a folder's path: the name of its record file, the same for every
// version of the layout, so that a record of another version is found and reported.
uint64_t nameHash(std::string_view path);

}  // namespace quaverly::record
