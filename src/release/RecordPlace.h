#pragma once
// Where the records of the runs over a source folder live: in releases/ in the state
// folder (StateDirectory), never in the source folder; and the lock that keeps one run
// at a time on a folder.
#include <optional>
#include <string>
#include <vector>

#include "platform/FolderLock.h"

namespace quaverly {

// Where the record of the runs over `sourceFolder` lives, its lock file, and the folder
// as the record names it (every link resolved); all empty when the folder does not exist.
struct RecordPlace {
  std::string folder, recordPath, lockPath;
};
RecordPlace recordPlaceOf(const std::string& sourceFolder);

// Each folder keeps the records of its last runs: the newest at recordPath, the one
// `age` runs before it beside it ("<name>-<age>.qvr").
constexpr int kRunsKept = 10;
std::string recordPathOf(const RecordPlace& place, int age);

// The lock of the folder of `place`, held by Make Release, Finish and Undo from the plan
// to their end; nothing for a folder that does not exist. Another holder: IoError 32,
// "Another Quaverly window is working on this folder. Try again when it has finished."
// Taking it also removes the temporary files that a run or an undo cut short left beside
// the record and, with `inFolderToo`, in the folder (a caller that lists the folder
// anyway removes those itself, with removeLeftovers).
std::optional<platform::FolderLock> lockFolder(const RecordPlace& place, bool inFolderToo = true);
// Removes the temporary files `names` from the folder of `place`; under its lock only.
void removeLeftovers(const RecordPlace& place, const std::vector<std::string>& names);
// The temporary files that a run or an undo cut short left in the folder of `place`.
std::vector<std::string> leftoversIn(const RecordPlace& place);

// The folder of the records of all source folders. Those that an earlier version kept
// beside the settings move there the first time it is asked for; a name that the new
// place has already keeps both.
std::string recordFolder();
// All records of all folders together stay under 2 GiB: the oldest go first, never
// `kept`. Gives how many went.
int keepRecordsUnderCap(const std::string& kept);
// The head of a record is written under this name and renamed over the record when whole.
std::string headInProgress(const RecordPlace& place);
// What to do when the folder of the records cannot take one, and `state`, what was
// changed ("nothing was changed").
std::string recordFolderAdvice(const std::string& folder, const char* state);

}  // namespace quaverly
