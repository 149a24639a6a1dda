#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>

#include "naming/TrackTable.h"

namespace quaverly {

struct ReleaseProject;

// Lists the folder's MP3 files into the table, numbered in folder order with the
// default artist and title; each row keeps its remix. Sets the release name. A folder
// that does not exist leaves the table as it is.
void prepare(ReleaseProject& project);
// Prepares when the table's first row names no file.
void prepareIfEmpty(ReleaseProject& project);

// The rows of the table by the file each one names (its number in the file system),
// read before an operation that may rename the files; a file that the listing after it
// finds under no number of these (a tag grown through a copy makes a new file) is known
// by the new name its row gives it.
struct RowsByFile {
  std::unordered_map<uint64_t, int> byNumber;      // the table's row
  std::unordered_map<std::string, int> byNewName;  // the table's row
};
RowsByFile rowsByFile(const ReleaseProject& project);
// Lists the folder again as Prepare does, over the table as rowsByFile read it (Make
// Release, Finish and Undo leave it as it is), but a file that a row of `before` named keeps
// that row's number, artist, title and remix under whatever name it has now, so that
// the table tells what is on disk after a run; the release name stays as it is.
void relist(ReleaseProject& project, const RowsByFile& before);

}  // namespace quaverly
