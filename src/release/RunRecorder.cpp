#include "release/RunRecorder.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/AppPaths.h"
#include "core/TextUtil.h"
#include "platform/FolderNames.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "project/ReleaseProject.h"

namespace quaverly {

namespace {

constexpr size_t kFilesBetweenEvents = 4096;
// Notes of renames wait in memory up to this many bytes, or until the next sync.
constexpr size_t kPendingBytes = size_t{64} << 10;

record::ReplacedFile replacedFile(const std::string& folder, const std::string& name) {
  record::ReplacedFile file;
  file.name = name;
  if (!name.empty()) file.existed = platform::ReadWholeFile(folder + name, file.oldBytes);
  return file;
}

// The records live in the state folder, never in a source folder. Those that an
// earlier version kept beside the settings move there the first time they are asked
// for; a name that the new place has already keeps both.
std::string recordFolder() {
  const std::string folder = AddTrailingBackslash(StateDirectory() + "releases");
  const std::string old = AddTrailingBackslash(SettingsDirectory() + "releases");
  if (old != folder && DirectoryExists(RemoveTrailingBackslash(old))) {
    if (!DirectoryExists(RemoveTrailingBackslash(folder))) CreateSettingsFolder(folder);
    for (const std::string& name : platform::ListFolderNames(RemoveTrailingBackslash(old)))
      (void)platform::MoveFileA(old + name, folder + name);
  }
  return folder;
}

// All records of all folders together stay under kAllRecordsCap: the oldest go first,
// never `kept`. Gives how many went.
int keepRecordsUnderCap(const std::string& kept) {
  constexpr uint64_t kAllRecordsCap = uint64_t{2} << 30;
  const std::string folder = recordFolder();
  const platform::FolderScan scan(folder);
  struct Record {
    std::string name;
    platform::FileIdentity identity;
  };
  std::vector<Record> records;
  uint64_t total = 0;
  for (const platform::FolderEntry& entry : scan.entries()) {
    Record record{entry.name, {}};
    if (entry.name.find(".qvr") == std::string::npos || scan.identityOf(entry.name, record.identity) != 0)
      continue;
    total += record.identity.size;
    records.push_back(std::move(record));
  }
  if (total <= kAllRecordsCap) return 0;
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return a.identity.modified < b.identity.modified;
  });
  int dropped = 0;
  for (const Record& record : records) {
    if (total <= kAllRecordsCap) break;
    const std::string path = platform::NativePath(folder + record.name);
    if (path == kept) continue;
    platform::RemoveFileQuietly(path);
    total -= record.identity.size;
    ++dropped;
  }
  return dropped;
}

// The head is written under this name and renamed over the record when whole.
std::string headInProgress(const RecordPlace& place) {
  return place.recordPath + ".new";
}

// What to do when the folder of the records cannot take one, and that nothing changed.
std::string recordFolderAdvice(const std::string& folder, const char* state) {
  return ". Free some space in " + folder + " or make it a folder that can be written, and try "
         "again; " + state;
}

[[noreturn]] void throwCannotWrite(const RecordPlace& place, const IoError& error,
                                   const char* state) {
  const std::string folder = place.recordPath.substr(0, place.recordPath.find_last_of("/\\") + 1);
  throw IoError(error.code(), "Make Release cannot write the record of this run, " +
                                  place.recordPath + ": " + error.what() +
                                  recordFolderAdvice(folder, state));
}

}  // namespace

RecordPlace recordPlaceOf(const std::string& sourceFolder) {
  RecordPlace place;
  place.folder = platform::CanonicalPath(RemoveTrailingBackslash(sourceFolder));
  if (place.folder.empty() || !DirectoryExists(place.folder)) return {};
  char name[32];
  std::snprintf(name, sizeof name, "%016llx",
                static_cast<unsigned long long>(record::nameHash(place.folder)));
  // Shown in messages as the system names it, with one kind of separator.
  place.recordPath = platform::NativePath(recordFolder() + name + ".qvr");
  place.lockPath = platform::NativePath(recordFolder() + name + ".lock");
  return place;
}

std::string recordPathOf(const RecordPlace& place, int age) {
  if (age == 0) return place.recordPath;
  constexpr size_t kExtension = 4;  // ".qvr"
  return place.recordPath.substr(0, place.recordPath.size() - kExtension) + "-" +
         std::to_string(age) + ".qvr";
}

std::optional<platform::FolderLock> lockFolder(const RecordPlace& place) {
  if (place.lockPath.empty()) return std::nullopt;
  const std::string folder = recordFolder();
  std::optional<platform::FolderLock> lock = [&] {
    try {
      if (!DirectoryExists(folder)) platform::CreateFolders(folder);
      return platform::FolderLock::take(place.lockPath);
    } catch (const IoError& error) {
      const std::string shown = platform::NativePath(folder);
      throw IoError(error.code(), "The records of releases cannot be kept in " + shown + ": " +
                                      error.what() +
                                      recordFolderAdvice(shown, "nothing was changed"));
    }
  }();
  if (!lock)
    throw IoError(kErrorSharingViolation,
                  "Another Quaverly window is working on this folder. Try again when it has "
                  "finished.");
  // Nothing else works on the folder now: a temporary file there, or a head beside
  // the record, is what a run or an undo that was cut short left.
  platform::RemoveFileQuietly(headInProgress(place));
  const std::string prefix = platform::kTemporaryPrefix;
  for (const std::string& name : platform::ListFolderNames(place.folder))
    if (name.compare(0, prefix.size(), prefix) == 0)
      platform::RemoveFileQuietly(place.folder + "/" + name);
  return lock;
}

RunRecorder::RunRecorder(ReleaseProject& project, RecordPlace place)
    : project_(project), place_(std::move(place)) {}

RunRecorder::RunRecorder(ReleaseProject& project, RecordPlace place, const record::Head& head,
                         int64_t wholeLength)
    : project_(project), place_(std::move(place)), wholeLength_(wholeLength), resuming_(true) {
  playlistPath_ = head.playlist.name.empty() ? "" : place_.folder + "/" + head.playlist.name;
  sfvPath_ = head.sfv.name.empty() ? "" : place_.folder + "/" + head.sfv.name;
  for (size_t i = 0; i < head.files.size(); ++i) {
    const auto row = static_cast<size_t>(head.files[i].row);
    if (recordIndex_.size() <= row) recordIndex_.resize(row + 1, -1);
    recordIndex_[row] = static_cast<int32_t>(i);
  }
}

RunRecorder::~RunRecorder() {
  // What a stop or a failure leaves unwritten is only notes of renames, which Finish
  // and Undo do not need; they are kept when they can be.
  try {
    if (file_) flush();
  } catch (const IoError&) {
  }
}

int32_t RunRecorder::indexOf(int32_t planIndex) const {
  if (!resuming_) return planIndex;
  return recordIndex_.at(static_cast<size_t>(plan_->files[static_cast<size_t>(planIndex)].row));
}

void RunRecorder::beforeFirstChange(const ReleasePlan& plan) {
  plan_ = &plan;
  if (!resuming_) {
    record::Head head;
    head.folder = place_.folder;
    head.started = platform::SecondsNow();
    if (plan.folderAccess) head.folderDevice = plan.folderAccess->identity().device;
    head.nfo = replacedFile(plan.folder, plan.nfoName);
    head.playlist = replacedFile(plan.folder, plan.playlistName);
    head.nfoText = plan.nfoText;
    head.sfv = replacedFile(plan.folder, plan.sfvName);
    playlistPath_ = plan.playlistName.empty() ? "" : plan.folder + plan.playlistName;
    sfvPath_ = plan.sfvName.empty() ? "" : plan.folder + plan.sfvName;
    // Synced and put in place whole: the folder's last record is replaced only by a
    // complete new one.
    const std::string partial = headInProgress(place_);
    try {
      platform::File written(partial, platform::OpenMode::create);
      const int count = static_cast<int>(plan.files.size());
      record::writeHead(head, plan.files, [&](std::string_view part) {
        written.writeAll(part);
        if (project_.onProgress && count >= static_cast<int>(kFilesBetweenEvents))
          (void)project_.onProgress(0, count);
      });
      written.sync();
      written.close();
      keepEarlierRuns();
      platform::PutInPlace(partial, place_.recordPath);
      droppedRuns_ = keepRecordsUnderCap(place_.recordPath);
    } catch (const IoError& error) {
      platform::RemoveFileQuietly(partial);
      throwCannotWrite(place_, error, "nothing was changed");
    }
  }
  try {
    openForAppending();
  } catch (const IoError& error) {
    throwCannotWrite(place_, error, "nothing was changed");
  }
}

// The folder's earlier records each move one run back; the oldest of kRunsKept goes.
void RunRecorder::keepEarlierRuns() const {
  platform::RemoveFileQuietly(recordPathOf(place_, kRunsKept - 1));
  for (int age = kRunsKept - 2; age >= 0; --age) {
    const std::string from = recordPathOf(place_, age);
    if (platform::GetFileAttributesA(from) != platform::INVALID_FILE_ATTRIBUTES)
      platform::PutInPlace(from, recordPathOf(place_, age + 1));
  }
}

void RunRecorder::openForAppending() {
  if (file_) return;
  file_.emplace(place_.recordPath, platform::OpenMode::readWrite);
  end_ = file_->size();
  // An entry cut short by a kill goes, so that the entries after it read as whole.
  if (wholeLength_ >= 0 && wholeLength_ < end_) {
    file_->truncate(wholeLength_);
    end_ = wholeLength_;
  }
}

platform::File* RunRecorder::beforeChanges(const std::vector<TagChange>& changes) {
  for (const TagChange& change : changes) {
    record::Entry entry;
    entry.kind = record::EntryKind::tagged;
    entry.file = indexOf(change.file);
    entry.recipe = change.recipe;
    entry.oldHeadFingerprint = change.oldHeadFingerprint;
    entry.newHeadFingerprint = change.newHeadFingerprint;
    entry.newFingerprint = change.newFingerprint;
    entry.newInode = change.newInode;
    entry.newSize = change.newSize;
    entry.stage = change.writeOrder;
    pending_ += record::encodeEntry(entry);
  }
  try {
    flush();
  } catch (const IoError& error) {
    throwCannotWrite(place_, error, "the run stopped before the files it was about to change");
  }
  return &*file_;
}

void RunRecorder::afterStep(RunStep step, const PlannedFile* file, RenameStep::Stage stage) {
  if (step == RunStep::renamed && file) {
    record::Entry entry;
    entry.kind = record::EntryKind::renamed;
    // The plan's files are in one vector: the index is the file's place in it.
    entry.file = indexOf(static_cast<int32_t>(file - plan_->files.data()));
    entry.stage = static_cast<uint8_t>(stage);
    add(entry);
    return;
  }
  std::string bytes;
  if (step == RunStep::playlistWritten && !playlistPath_.empty() &&
      platform::ReadWholeFile(playlistPath_, bytes))
    notePlaylist(bytes);
  if (step == RunStep::sfvWritten && !sfvPath_.empty() && platform::ReadWholeFile(sfvPath_, bytes))
    noteSfv(bytes);
}

void RunRecorder::notePlaylist(const std::string& bytes) {
  record::Entry entry;
  entry.kind = record::EntryKind::playlist;
  entry.playlist = bytes;
  add(entry);
}

void RunRecorder::noteSfv(const std::string& bytes) {
  record::Entry entry;
  entry.kind = record::EntryKind::sfv;
  entry.playlist = bytes;
  add(entry);
}

void RunRecorder::afterRun(bool finished) {
  finished_ = finished;
  // Finishing a record goes on after the files, with the NFO, the playlist and the SFV
  // file.
  if (finished && !resuming_) complete();
}

void RunRecorder::complete() {
  add({});
  flush();
  file_->close();
  file_.reset();
}

void RunRecorder::add(const record::Entry& entry) {
  pending_ += record::encodeEntry(entry);
  if (pending_.size() >= kPendingBytes) flush();
}

// Not synced here: entries that announce a change are synced with their group before
// it (see beforeChanges); the others are notes that a kill of the program cannot undo.
void RunRecorder::flush() {
  if (pending_.empty()) return;
  openForAppending();
  file_->writeAllAt(end_, pending_.data(), pending_.size());
  end_ += static_cast<int64_t>(pending_.size());
  pending_.clear();
}

}  // namespace quaverly
