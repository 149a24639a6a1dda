#pragma once
// The release as the release rules state it: tracks, play time, size, bitrate and
// encoder, summed from what the plan read of each file.

#include <cstdint>
#include <string>

namespace quaverly {

struct PlannedFile;
struct ReleasePlan;

struct ReleaseSummary {
  int tracks = 0;            // the rows of the table
  int64_t durationMs = 0;    // the play time of the tracks whose play time is known
  int unknownDurations = 0;  // files present whose play time is unknown
  int64_t bytes = 0;         // the tracks' bytes once the run has written their tags
  std::string bitrate;       // "320 kbps CBR", "VBR ~245 kbps", "mixed"; empty when unknown
  std::string encoder;       // "LAME 3.100", "mixed"; empty when no file names one
};

ReleaseSummary summarize(const ReleasePlan& plan);

// What the plan read of one file's audio: "4:17, 320 kbps CBR, 48 kHz stereo,
// LAME 3.100"; "Play time unknown" when its audio could not be read.
std::string trackAudioText(const PlannedFile& file);

// "118.4 MB" (of 1024 × 1024 bytes), "512 KB" below a megabyte.
std::string sizeText(int64_t bytes);
// "12 tracks, 52:07, 118.4 MB, 320 kbps CBR, LAME 3.100"; the parts that are unknown
// are left out.
std::string summaryLine(const ReleaseSummary& summary);

}  // namespace quaverly
