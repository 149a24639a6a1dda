#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "id3/Id3v2Update.h"
#include "naming/NamingCheck.h"

namespace quaverly {

struct ReleaseProject;

// The tag values that the run cuts to fit their fields.
struct TagCuts {
  bool artist = false, title = false, album = false, comment = false, year = false;
  bool any() const { return artist || title || album || comment || year; }
};

// What the run does with the file of one row.
struct PlannedFile {
  int row = 0;                   // 1 to count, in table order
  std::string oldName, newName;  // plain names inside sourceFolder
  bool renames = false;          // the run will give the file newName
  bool writesTag = false;        // the run will rewrite its tag(s)
  // The tag text the run writes, as UTF-8: cut to the fields' widths in Latin-1
  // characters; the run turns it into Latin-1 as it writes it.
  std::string title, artist, album, year, comment;

  // What planning found on disk under oldName.
  bool present = false;    // a regular file that the run may tag and rename
  int64_t size = 0;        // its size in bytes, when present
  bool hasId3v1 = false;   // it ends with an ID3v1 block
  std::string id3v1Block;  // those 128 bytes as planning read them
  // The values cut to fit the ID3v1 tag, and those with a character that it writes as
  // another; both only when the run writes an ID3v1 tag (the file has one or gets one).
  TagCuts cuts;
  TagCuts textChanged;

  // The ID3v2 tag at the head of the file: what the run does with it, and the values it
  // writes there (uncut, UTF-8).
  id3v2::Path id3v2 = id3v2::Path::none;
  id3v2::Values id3v2Values;
  std::string id3v2Frames;  // the frames the run sets there, "TIT2, TPE1, TRCK"
  bool addsTags = false;    // a file without any tag that gets an ID3v1 tag (and an ID3v2 tag)

  // What the plan read of the audio (0 / empty when unknown).
  int64_t durationMs = 0;
  int bitrateKbps = 0;
  bool variableBitrate = false;
  int sampleRate = 0;
  int channels = 0;
  std::string encoder;  // "LAME 3.100", or empty

  // The name the file has when the run is over.
  const std::string& finalName() const { return renames ? newName : oldName; }
};

struct ReleasePlan {
  std::vector<PlannedFile> files;       // one per row 1 to count
  std::vector<NamingFinding> findings;  // by row (0 first), then by kind
  bool blocked() const;                 // some finding blocks

  std::string folder;        // sourceFolder with its trailing separator
  std::string nfoName;       // the NFO file the run writes; empty when it writes none
  std::string playlistName;  // the playlist the run writes; empty when it writes none
  std::string sfvName;       // the SFV file the run writes last; empty when it writes none
  int renamedCount = 0, taggedCount = 0;
  bool stopped = false;  // onProgress asked to stop while planning: the plan is partial
};

// What Make Release would do now, computed from the project and the disk alone;
// preview(), checkNames() and makeRelease() all read it, so they cannot disagree.
// Reads the folder once and each file at most once; writes nothing. Over a long table
// it calls project.onProgress(0, count) now and then, so that a window can handle its
// events; false ends the planning with `stopped` set.
ReleasePlan planRelease(const ReleaseProject& project);
// The same plan without the audio facts, which only the NFO and the summaries show:
// what the audio costs the plan is measured against it.
ReleasePlan planReleaseWithoutAudio(const ReleaseProject& project);

// Plans, and fills previewLines from the plan (old name, " -> ", new name); the window
// paints the findings of the plan it returns, so one press plans once.
ReleasePlan previewRelease(ReleaseProject& project);

// The text of the error that a blocked plan gives: "Make Release cannot start:" and
// the blocking findings' messages, one a line, at most 10 and then "and N more".
std::string cannotStartMessage(const ReleasePlan& plan);

}  // namespace quaverly
