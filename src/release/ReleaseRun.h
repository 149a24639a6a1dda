#pragma once
#include <cstdint>
#include <string_view>

#include "id3/Id3v1Block.h"
#include "release/ReleasePlan.h"

namespace quaverly {

struct ReleaseProject;

// The steps of a run, in the order in which it takes them.
enum class RunStep {
  nfoWritten,       // the NFO file is in place
  tagWritten,       // one file's tag is written (under its old name)
  renamed,          // one file has its new name
  playlistWritten,  // the playlist is in place
  sfvWritten,       // the SFV file is in place: the run is over
};

// A change to a file's tags that the run is about to make.
struct TagChange {
  enum class Kind {
    id3v1,  // the ID3v1 block at the end, written in place
    id3v2,  // the ID3v2 tag at the head, in place or through a copy
    added,  // a file without tags gets them
  };
  Kind kind;
  std::string_view oldBytes, newBytes;  // the block or tag before and after; empty for added
  int64_t oldSize;                      // the file's size before the change
};

// Watches a run step by step; the record of a run hooks in here.
class RunObserver {
public:
  virtual ~RunObserver() = default;
  // After the confirmation, before the run changes anything.
  virtual void beforeFirstChange(const ReleasePlan&) {}
  // Just before a change to the tags of `file`; a failure here stops the run first.
  virtual void beforeTagChange(const PlannedFile& /*file*/, const TagChange&) {}
  // After each step; `file` is the file the step was about, or nullptr.
  virtual void afterStep(RunStep, const PlannedFile*) {}
  // The run got to its end (`finished`), or was stopped after a file.
  virtual void afterRun(bool /*finished*/) {}
};

// The ID3v1 block that the run writes into `file` when its block is `old`: the planned
// values in Latin-1, cut to their fields, and the old genre, read as the tag component
// reads it. What undo looks for when the head of the record holds the old block.
id3v1::Block id3v1BlockWritten(const PlannedFile& file, const id3v1::Block& old);

// Carries out the plan: the NFO file, then for each file its tag and its new name, then
// the playlist of every file under the name it has at the end. Asks nothing. A failure
// stops the run where it happens with an IoError naming the file and the step.
void runPlan(ReleaseProject& project, const ReleasePlan& plan, RunObserver& observer);

}  // namespace quaverly
