#pragma once
// The records of the runs over a folder as they are on disk: read, checked against the
// folder, and set aside when they cannot be used; and the text files a run wrote, as
// its record knows them.
#include <functional>
#include <string>
#include <vector>

#include "release/RecordFormat.h"
#include "release/RecordPlace.h"

namespace quaverly {

// The record of the folder as it is on disk: missing, unusable (problem set) or loaded.
struct LoadedRecord {
  RecordPlace place;
  bool exists = false;
  std::string problem;
  record::Decoded decoded;
  bool finished = false;

  bool usable() const { return exists && problem.empty(); }
};

// The record of the run `age` runs back over `sourceFolder`, or by default the newest
// one on record: an undone run leaves the one before it the newest. With
// HeadFiles::counted its files are counted but not kept. `keepAlive` is called now and
// then while a long record is read, so that a window can handle its events.
LoadedRecord loadRecord(const std::string& sourceFolder, const std::function<void()>& keepAlive,
                        int age = -1, record::HeadFiles files = record::HeadFiles::read);

// "The record of the last release in this folder, <path>, cannot be used: <problem>."
std::string damagedMessage(const LoadedRecord& loaded);

// The newest run on record that can be used, and every newer record that cannot; the
// run is not usable() when no record of the folder is.
struct NewestRun {
  LoadedRecord run;
  std::vector<LoadedRecord> damaged;
};
NewestRun loadNewestRun(const std::string& sourceFolder, const std::function<void()>& keepAlive,
                        record::HeadFiles files = record::HeadFiles::read);

// Reports each record that cannot be used and keeps it aside, where no later reading
// takes it for a run; `goesOn` says what the command (`command`, the box's caption)
// does next. Throws IoError naming the record when it cannot be set aside.
void setAsideDamaged(const std::vector<LoadedRecord>& damaged, const char* command,
                     const std::string& goesOn);

// The first 10 of `lines`, each on a line of its own after a line break, then
// "and N more".
std::string joinLines(const std::vector<std::string>& lines);

// Whether the text file at `path` is one the run wrote (any of `written`), the one that
// was there before, or none where there was none; `now` gets its bytes.
bool holdsTextOf(const std::string& path, const record::ReplacedFile& file,
                 const std::vector<std::string>& written, std::string& now, bool& present);
// The playlist a whole run writes: every file under its new name.
std::string finishedPlaylist(const record::Head& head);
// The playlist (or SFV file) as the run last wrote it.
const record::Entry* lastPlaylist(const record::Decoded& decoded,
                                  record::EntryKind kind = record::EntryKind::playlist);
// Writes `bytes` into the text file at `path`, replacing it whole. Throws IoError.
void writeTextFile(const std::string& path, const std::string& bytes);

}  // namespace quaverly
