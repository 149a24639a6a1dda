#pragma once
// Where each file of a recorded run is now, and in which state: found by its identity
// (the inode the plan saw, or the one a recorded copy gave it) and known by its
// fingerprint, never by its name alone. Finish and Undo act only on a file found in a
// state the record knows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/File.h"
#include "release/RecordFormat.h"

namespace quaverly {

namespace platform {
class FolderScan;
}

struct FoundFile {
  enum class State {
    missing,  // no file of the folder is it
    unknown,  // its inode is there, but its bytes are in no state the record knows
    planned,  // as the plan saw it: the run has not changed it
    changed,  // changed in part, or a write to it was cut short: restorable
    written,  // as the run leaves it
  };
  State state = State::missing;
  std::string name;                      // where it is now (missing: empty)
  bool announced = false;                // the record holds an entry of a change to it
  const record::Entry* entry = nullptr;  // the entry of its change (changed, written)
  platform::FileIdentity identity;       // as found
  std::string headTag, tail;             // its bytes as found (the head when covered)
  // changed, written: the old ID3v2 tag, when the head holds another one by now.
  std::optional<std::string> oldHead;
  bool tailOld = true;  // its last bytes are as the plan saw them
};

// Every file of `decoded`'s head that the plan found present, in the order of the head;
// the files that were not present are `missing`.
std::vector<FoundFile> findRecordedFiles(const platform::FolderScan& folder,
                                         const record::Decoded& decoded);

// "a.mp3" or "a.mp3 (now b.mp3)": the file as a message names it.
std::string nameInMessage(const PlannedFile& file, const FoundFile& found);

// Puts the old tags of one file that the run changed back, as the plan found them, and
// its modification time; `found` says where it is now and in which state (a file
// neither written nor changed is left alone). Throws IoError.
void restoreTags(const platform::FolderScan& access, const std::string& folder,
                 const PlannedFile& file, const FoundFile& found);

}  // namespace quaverly
