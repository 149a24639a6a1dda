/*
 * Loads the records of earlier runs over a folder and offers what their users need: messages about
 * damaged ones, and checks and writing of text files. loadRecord reads one record and tells apart
 * a missing, an unusable and a decoded one. loadNewestRun calls it age by age until one is usable
 * and collects the damaged ones it passes, which setAsideDamaged can then rename and report.
 */
#include "release/RecordedRuns.h"

#include <algorithm>
#include <utility>

#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr size_t kLinesListed = 10;

// The room a record is read into, kept from one reading to the next: a long record
// read into new memory each time costs more in that memory than in the reading. A
// reading that begins while another is under way (a window handling its events while
// a long record is decoded) gets room of its own.
class RecordRoom {
public:
  // inUse_ is read before the body sets it, so the first room on a thread gets kept_ and one
  // nested inside it gets own_.
  RecordRoom() : bytes_(inUse_ ? &own_ : &kept_) { inUse_ = true; }
  ~RecordRoom() {
    // A nested room leaves the flag alone, because the outer one is still using kept_.
    if (bytes_ != &kept_) return;
    inUse_ = false;
    constexpr size_t kKept = size_t{8} << 20;
    // Swapping with a new string gives the memory back, where clear() would usually keep the
    // capacity. Up to 8 MiB stays for the next reading.
    if (kept_.capacity() > kKept) std::string().swap(kept_);
  }
  RecordRoom(const RecordRoom&) = delete;
  RecordRoom& operator=(const RecordRoom&) = delete;
  std::string& bytes() { return *bytes_; }

private:
  static thread_local std::string kept_;
  static thread_local bool inUse_;
  std::string own_;
  std::string* bytes_;
};

thread_local std::string RecordRoom::kept_;
thread_local bool RecordRoom::inUse_ = false;

}  // namespace

// A negative age takes the newest record that exists; otherwise only that age is tried. `exists`
// without `decoded` filled means the file was read but cannot be used, and `problem` says why.
LoadedRecord loadRecord(const std::string& sourceFolder, const std::function<void()>& keepAlive,
                        int age, record::HeadFiles files) {
  LoadedRecord loaded;
  loaded.place = recordPlaceOf(sourceFolder);
  if (loaded.place.recordPath.empty()) return loaded;
  RecordRoom room;
  std::string& bytes = room.bytes();
  const std::string newest = loaded.place.recordPath;
  // Age -1 tries 0 to 9 and stops at the first file read; age 3 tries 3 alone.
  for (int at = age < 0 ? 0 : age; at < (age < 0 ? kRunsKept : age + 1) && !loaded.exists; ++at) {
    loaded.place.recordPath = recordPathOf(loaded.place, at);
    loaded.exists = platform::ReadWholeFile(loaded.place.recordPath, bytes);
    // recordPathOf adds the age to the path it is given, so the newest path must be back before
    // the next turn, or the ages would pile up in the name.
    loaded.place.recordPath = loaded.exists ? loaded.place.recordPath : newest;
  }
  if (!loaded.exists) return loaded;
  if (keepAlive) keepAlive();  // a long record takes a while to read
  std::optional<record::Decoded> decoded = record::decode(bytes, loaded.problem, keepAlive, files);
  if (!decoded) return loaded;
  const uint64_t device = platform::FolderScan(loaded.place.folder).identity().device;
  // The file name is only a hash of the path, so the head must confirm the folder. The device
  // tells apart another disk that now appears under the same path.
  if (decoded->head.folder != loaded.place.folder || decoded->head.folderDevice != device) {
    loaded.problem = "it is the record of another folder, " + decoded->head.folder +
                     (decoded->head.folder == loaded.place.folder ? " on another disk" : "");
    return loaded;
  }
  loaded.decoded = std::move(*decoded);
  loaded.finished = std::any_of(
      loaded.decoded.entries.begin(), loaded.decoded.entries.end(),
      [](const record::Entry& entry) { return entry.kind == record::EntryKind::finished; });
  return loaded;
}

std::string damagedMessage(const LoadedRecord& loaded) {
  return "The record of the last release in this folder, " + loaded.place.recordPath +
         ", cannot be used: " + loaded.problem + ".";
}

// Gaps between ages are skipped. With age 0 damaged, age 1 missing and age 2 usable, `damaged`
// holds one record and `run` is that of age 2. When none is usable, `run` stays as
// default-constructed.
NewestRun loadNewestRun(const std::string& sourceFolder, const std::function<void()>& keepAlive,
                        record::HeadFiles files) {
  NewestRun newest;
  for (int age = 0; age < kRunsKept; ++age) {
    LoadedRecord loaded = loadRecord(sourceFolder, keepAlive, age, files);
    if (!loaded.exists) continue;
    if (loaded.usable()) {
      newest.run = std::move(loaded);
      break;
    }
    newest.damaged.push_back(std::move(loaded));
  }
  return newest;
}

void setAsideDamaged(const std::vector<LoadedRecord>& damaged, const char* command,
                     const std::string& goesOn) {
  using namespace platform;
  for (const LoadedRecord& loaded : damaged) {
    std::string aside;
    try {
      // Moved before the message, which names the new place. A failed move throws, leaving the
      // remaining records where they are.
      aside = MoveAside(loaded.place.recordPath, ".damaged");
    } catch (const IoError& error) {
      throw IoError(error.code(), "Cannot set aside the damaged release record " +
                                      loaded.place.recordPath + ": " + error.what());
    }
    MessageBoxA(damagedMessage(loaded) + " It is kept as " + aside + ", and " + goesOn, command,
                MB_OK | MB_ICONINFORMATION);
  }
}

// Each line starts with a line break, so the result can follow a heading directly. Twelve lines
// give the first ten and "and 2 more".
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kLinesListed; ++i) text += "\n" + lines[i];
  if (lines.size() > kLinesListed)
    text += "\nand " + std::to_string(lines.size() - kLinesListed) + " more";
  return text;
}

// True when the file holds a text from `written` or is as it was before the run; a missing file
// counts as such only if none existed then. `now` receives the bytes read.
bool holdsTextOf(const std::string& path, const record::ReplacedFile& file,
                 const std::vector<std::string>& written, std::string& now, bool& present) {
  present = platform::ReadWholeFile(path, now);
  if (!present) return !file.existed;
  return std::find(written.begin(), written.end(), now) != written.end() ||
         (file.existed && now == file.oldBytes);
}

std::string finishedPlaylist(const record::Head& head) {
  std::string lines;
  for (const PlannedFile& file : head.files)
    if (file.present) lines.append(file.finalName()).append(kTextLineEnd);
  return lines;
}

// The last entry of the kind wins, null if there is none. The pointer is valid only as long as the
// entries of `decoded` are.
const record::Entry* lastPlaylist(const record::Decoded& decoded, record::EntryKind kind) {
  const record::Entry* playlist = nullptr;
  for (const record::Entry& entry : decoded.entries)
    if (entry.kind == kind) playlist = &entry;
  return playlist;
}

void writeTextFile(const std::string& path, const std::string& bytes) {
  TextFileWriter writer(path);
  writer.writeText(bytes);
  writer.close();
}

}  // namespace quaverly
