#pragma once
// The runs on record for a folder, and undoing the newest. Every Make Release writes a
// record before its first change, so that a run cut short can be finished and any run
// can be undone; each source folder keeps the records of its last 10 runs.

#include <optional>
#include <string>
#include <vector>

namespace quaverly {

struct ReleaseProject;

// True when a run over project.sourceFolder is on record (finished or interrupted);
// records that cannot be used do not count, and Undo goes on past them.
bool canUndoRelease(const ReleaseProject& project);
// True when the newest run on record did not reach its end.
bool releaseInterrupted(const ReleaseProject& project);
// Asks "Undo the last release in <folder>?" (MB_YESNO | MB_ICONQUESTION); on Yes puts
// every file back to its old name and old tag bytes, removes or restores the NFO and
// playlist that the run wrote, drops the record, and sets the status to "Undone.".
// What cannot be put back (a file renamed or removed since) is listed and keeps the
// record, so that nothing of it is lost. Throws IoError.
void undoRelease(ReleaseProject& project);

// The newest run over project.sourceFolder as its record tells at one reading, or
// nothing when no usable record is there (canUndoRelease false). For a run that did not
// reach its end, how far it got: `done` of the `total` files it was to change (those
// no longer under their old names, or whose change of tags is on record).
struct RunOnRecord {
  bool interrupted = false;
  int done = 0, total = 0;
  std::string when;  // local time of its start, "2026-12-31 18:05"
  int files = 0;     // files it changed or would change
};
std::optional<RunOnRecord> runOnRecord(const ReleaseProject& project);

// A run on record for a folder.
struct RecordedRun {
  std::string when;  // local time of the run's start, "2026-12-31 18:05"
  int files;         // files the run changed or would change
  bool interrupted;  // it did not reach its end
};
// The runs on record for project.sourceFolder, newest first (at most 10); Undo Last
// Release undoes the first.
std::vector<RecordedRun> releaseHistory(const ReleaseProject& project);

}  // namespace quaverly
