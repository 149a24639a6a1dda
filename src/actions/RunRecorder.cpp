#include "actions/RunRecorder.h"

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

[[noreturn]] void throwCannotWrite(const RecordPlace& place, const IoError& error,
                                   const char* state) {
  const std::string folder = place.recordPath.substr(0, place.recordPath.find_last_of("/\\") + 1);
  throw IoError(error.code(), "Make Release cannot write the record of this run, " +
                                  place.recordPath + ": " + error.what() +
                                  recordFolderAdvice(folder, state));
}

}  // namespace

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
    head.sfv = replacedFile(plan.folder, plan.sfvName);
    playlistPath_ = plan.playlistName.empty() ? "" : plan.folder + plan.playlistName;
    sfvPath_ = plan.sfvName.empty() ? "" : plan.folder + plan.sfvName;
    // Synced and put in place whole: the folder's last record is replaced only by a
    // complete new one.
    const std::string partial = headInProgress(place_);
    try {
      platform::File written(partial, platform::OpenMode::create);
      const int count = static_cast<int>(plan.files.size());
      // Reading the files it replaces took a while already.
      if (project_.onProgress && count >= static_cast<int>(kFilesBetweenEvents))
        (void)project_.onProgress(0, count);
      record::writeHead(head, plan.files, plan.nfoText, [&](std::string_view part) {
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
    record::appendEntry(pending_, entry);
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
    notePlaylist(std::move(bytes));
  if (step == RunStep::sfvWritten && !sfvPath_.empty() && platform::ReadWholeFile(sfvPath_, bytes))
    noteSfv(std::move(bytes));
}

void RunRecorder::notePlaylist(std::string bytes) {
  record::Entry entry;
  entry.kind = record::EntryKind::playlist;
  entry.playlist = std::move(bytes);
  add(entry);
}

void RunRecorder::noteSfv(std::string bytes) {
  record::Entry entry;
  entry.kind = record::EntryKind::sfv;
  entry.playlist = std::move(bytes);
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
  // The bytes of a long playlist go to the file as they stand, not copied into an entry.
  if (entry.playlist.size() >= kPendingBytes) {
    flush();
    openForAppending();
    record::writeEntry(entry, [this](std::string_view part) {
      file_->writeAllAt(end_, part.data(), part.size());
      end_ += static_cast<int64_t>(part.size());
    });
    return;
  }
  record::appendEntry(pending_, entry);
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
