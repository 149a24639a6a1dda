#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/File.h"
#include "release/RecordFormat.h"
#include "release/RecordPlace.h"
#include "release/ReleaseRun.h"

namespace quaverly {

struct ReleaseProject;

// Writes the record while a run goes: the head before the first change (synced once,
// replacing the folder's last record), then the entries of each group of files, synced
// with the group's copies before the group changes, and a note of each rename.
class RunRecorder : public RunObserver {
public:
  // A new run of `project` over the folder of `place`.
  RunRecorder(ReleaseProject& project, RecordPlace place);
  // A run that finishes the record at `place`, which holds whole entries up to
  // `wholeLength` bytes; its entries go on from there, over any entry cut short. The
  // files of the finishing plan are those of `head` (by row).
  RunRecorder(ReleaseProject& project, RecordPlace place, const record::Head& head,
              int64_t wholeLength);
  ~RunRecorder() override;

  void beforeFirstChange(const ReleasePlan& plan) override;
  platform::File* beforeChanges(const std::vector<TagChange>& changes) override;
  void afterStep(RunStep step, const PlannedFile* file, RenameStep::Stage stage) override;
  void afterRun(bool finished) override;

  // Whether the run got to its end, and not stopped after a file.
  bool finished() const { return finished_; }
  // How many records of older runs went to keep all records under 2 GiB.
  int droppedRuns() const { return droppedRuns_; }
  // The playlist and the SFV file that finishing a record wrote, and the end of that
  // finishing.
  void notePlaylist(std::string bytes);
  void noteSfv(std::string bytes);
  void complete();

private:
  void keepEarlierRuns() const;
  void openForAppending();
  void add(const record::Entry& entry);
  void flush();
  // The index in the record of the file `file` of the plan being run.
  int32_t indexOf(int32_t planIndex) const;

  ReleaseProject& project_;
  RecordPlace place_;
  std::string playlistPath_, sfvPath_;
  std::vector<int32_t> recordIndex_;  // finishing: plan index -> record index
  const ReleasePlan* plan_ = nullptr;
  std::optional<platform::File> file_;
  std::string pending_;  // entries not yet written
  int64_t end_ = 0;
  int64_t wholeLength_ = -1;  // finishing a record: where its last whole entry ends
  bool resuming_ = false, finished_ = false;
  int droppedRuns_ = 0;
};

}  // namespace quaverly
