#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/File.h"
#include "release/RecordFormat.h"
#include "release/ReleaseRun.h"

namespace quaverly {

struct ReleaseProject;

// Where the record of the runs over `sourceFolder` lives, and the folder as the record
// names it (every link resolved); both empty when the folder does not exist.
struct RecordPlace {
  std::string folder, recordPath;
};
RecordPlace recordPlaceOf(const std::string& sourceFolder);

// Writes the record while a run goes: the head before the first change (synced once,
// replacing the folder's last record), then one entry before each change, no sync.
class RunRecorder : public RunObserver {
public:
  // A new run of `project` over the folder of `place`.
  RunRecorder(ReleaseProject& project, RecordPlace place);
  // A run that finishes the record at `place`, which holds `head` and whole entries up
  // to `wholeLength` bytes; its entries go on from there, over any entry cut short.
  RunRecorder(ReleaseProject& project, RecordPlace place, const record::Head& head,
              int64_t wholeLength);

  void beforeFirstChange(const ReleasePlan& plan) override;
  void beforeTagChange(const PlannedFile& file, const TagChange& change) override;
  void afterStep(RunStep step, const PlannedFile* file) override;
  void afterRun(bool finished) override;

  // Whether the run got to its end, and not stopped after a file.
  bool finished() const { return finished_; }
  // The playlist that finishing a record wrote, and the end of that finishing.
  void notePlaylist(const std::string& bytes);
  void complete();

private:
  void openForAppending();
  void append(const record::Entry& entry);

  ReleaseProject& project_;
  RecordPlace place_;
  std::string playlistPath_;
  std::unordered_map<int, int32_t> indexOfRow_;
  std::optional<platform::File> file_;
  int64_t end_ = 0;
  int64_t wholeLength_ = -1;  // finishing a record: where its last whole entry ends
  bool resuming_ = false, finished_ = false;
};

}  // namespace quaverly
