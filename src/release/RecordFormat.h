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

namespace quaverly::record {

// The start of every record file, then the version of the layout.
constexpr std::string_view kMagic{"QVRECORD", 8};
constexpr uint32_t kVersion = 3;

// One planned file as the run carries it out (see PlannedFile).
struct RecordedFile {
  int32_t row = 0;
  std::string oldName, newName;
  bool renames = false, writesTag = false, present = false, hasId3v1 = false, addsTags = false;
  int64_t size = 0;
  std::string id3v1Block;  // the file's ID3v1 block as the plan read it, when it has one
  uint8_t id3v2Path = 0;   // id3v2::Path
  std::string title, artist, album, year, comment;
  std::string v2Title, v2Artist, v2Album, v2Track, v2Year, v2Comment;
};

// A text file of the folder that the run writes: its bytes before the run, when it
// existed.
struct ReplacedFile {
  std::string name;  // empty: the run does not write it
  bool existed = false;
  std::string oldBytes;
};

struct Head {
  std::string folder;  // the source folder, every link in its path resolved
  ReplacedFile nfo, playlist;
  std::string nfoText;  // what the run writes into the NFO file
  std::vector<RecordedFile> files;
};

// What each entry tells: the change it announces was about to begin when it was written.
enum class EntryKind : uint8_t {
  id3v1 = 1,     // a file's ID3v1 block, when not as planned: old and new bytes
  id3v2 = 2,     // a file's ID3v2 tag at its head: old and new bytes
  added = 3,     // a file without tags gets them; old size
  playlist = 4,  // the playlist is in place: its bytes (for undo to know it again)
  finished = 5,  // the run got to its end
};

struct Entry {
  EntryKind kind = EntryKind::finished;
  int32_t file = -1;  // index into Head::files, for the file entries
  std::string oldBytes, newBytes;
  int64_t oldSize = 0;
};

std::string encodeHead(const Head& head);
std::string encodeEntry(const Entry& entry);

struct Decoded {
  Head head;
  std::vector<Entry> entries;
  size_t length = 0;  // the bytes up to the end of the last whole entry
};

// The record in `bytes`, or nothing with `problem` set to what is wrong with it. A last
// entry that is cut short is left out and the rest is used: it is what a kill in the
// middle of an append leaves, and the change it announced never began.
// A long record calls `nowAndThen` every few thousand files, so that a window can
// handle its events meanwhile.
std::optional<Decoded> decode(std::string_view bytes, std::string& problem,
                              const std::function<void()>& nowAndThen = {});

// The checksum of the head and of each entry: XXH3, 64 bits.
uint64_t checksum(std::string_view bytes);
// The checksum of `bytes` as 8 bytes: what an ID3v2 entry keeps of the tag the run
// wrote, enough for undo to know that the file still holds it.
std::string fingerprint(std::string_view bytes);

// FNV-1a, 64 bits, of a folder's path: the name of its record file, the same for every
// version of the layout, so that a record of another version is found and reported.
uint64_t nameHash(std::string_view path);

}  // namespace quaverly::record
