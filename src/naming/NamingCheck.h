#pragma once
#include <string>

namespace quaverly {

// One thing that Make Release would do differently from what the table asks, or would
// refuse to do at all. The release plan (release/ReleasePlan.h) makes them.
struct NamingFinding {
  // clang-format off
  enum class Kind {
    nameTaken, oldNameMissing, nameInvalid, tagValueCut,
    notAFile,        // the old name is a folder, a FIFO, a device or a link
    notWritable,     // the file is read-only or may not be opened for writing
    tooShortForTag,  // shorter than 128 bytes: the run cannot look for a tag
    noTag,           // no ID3 tag, and tagging untagged files is off: nothing is written
    tagTextChanged,  // a character that ID3v1 cannot hold is written as another
    outputTaken,     // the NFO or playlist would write over a track, each other, a link or a non-file
    sfvTaken,        // the SFV file would write over a track, the NFO, the playlist, a link or a non-file
    id3v2Kept,       // its ID3v2 tag keeps its old values (v2 updates off, or a tag that cannot be written)
    audioUnknown,    // no MPEG audio could be read: its play time and bitrate are unknown
    hardLinked,      // the file has other names; it gets its new tag through a copy, they keep theirs
    folderMissing, folderEmpty, templateInvalid  // the release as a whole
  };
  // clang-format on
  int row;  // 1 to count; 0 for the release as a whole
  Kind kind;
  bool blocks;          // true: Make Release refuses to start, and says why
  std::string message;  // one short sentence for the user
};

}  // namespace quaverly
