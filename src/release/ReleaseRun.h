#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "id3/Id3v1Block.h"
#include "release/ReleasePlan.h"

namespace quaverly {

namespace platform {
class File;
}

// The steps of a run, in the order in which it takes them.
enum class RunStep {
  nfoWritten,       // the NFO file is in place
  tagWritten,       // one file's tags are written (under its old name)
  renamed,          // one file has its new name, or in a cycle its temporary one
  playlistWritten,  // the playlist is in place
  sfvWritten,       // the SFV file is in place: the run is over
};

// A change to a file's tags that the plan alone does not tell in full: the record
// keeps it before the change begins. (A file whose only change is its ID3v1 block,
// written in place over the block the plan read, needs none.)
struct TagChange {
  int32_t file = -1;  // index into the plan's files
  // How to rebuild the old ID3v2 tag from the new one, and the fingerprints of both;
  // empty and 0 when the run leaves the head of the file alone.
  std::string recipe;
  uint64_t oldHeadFingerprint = 0, newHeadFingerprint = 0;
  uint8_t writeOrder = 0;  // id3v2::WriteOrder of a tag written in place
  // The file as the change leaves it (see PlannedFile::fingerprint).
  uint64_t newFingerprint = 0, newInode = 0;
  int64_t newSize = 0;
};

// Watches a run step by step; the record of a run hooks in here.
class RunObserver {
public:
  virtual ~RunObserver() = default;
  // After the confirmation, before the run changes anything.
  virtual void beforeFirstChange(const ReleasePlan&) {}
  // Before the changes of one group of files: the observer writes what it keeps of them
  // and gives the file to sync with the group's copies (or nullptr); nothing of the
  // group changes before that sync.
  virtual platform::File* beforeChanges(const std::vector<TagChange>&) { return nullptr; }
  // After each step; `file` is the file the step was about, or nullptr.
  virtual void afterStep(RunStep, const PlannedFile*,
                         RenameStep::Stage = RenameStep::Stage::direct) {}
  // The run got to its end (`finished`), or was stopped after a file.
  virtual void afterRun(bool /*finished*/) {}
};

// The ID3v1 block that the run writes into `file` when its block is `old`: the planned
// values in Latin-1, cut to their fields, and the old genre, read as the tag component
// reads it.
id3v1::Block id3v1BlockWritten(const PlannedFile& file, const id3v1::Block& old);
// The ID3v1 block the run writes into `file`, from the block the plan read or, for a
// file without tags, a new one; empty when the run writes none.
std::string id3v1BlockOf(const PlannedFile& file);

}  // namespace quaverly
