/*
 * Sums up a planned release and words the result for display. summarize makes one pass over the
 * plan's files, collecting the distinct bitrate and encoder texts in sets, which sharedText then
 * reduces to one value. summaryLine joins the finished fields, while trackAudioText words a single
 * file without needing a summary.
 */
#include "release/ReleaseSummary.h"

#include <cstdio>
#include <set>

#include "id3/AudioFacts.h"
#include "id3/Id3v1Block.h"
#include "release/ReleasePlan.h"

namespace quaverly {

namespace {

// The one text all the known values share, "mixed" when they differ, empty for none.
std::string sharedText(const std::set<std::string>& values) {
  if (values.empty()) return {};
  return values.size() == 1 ? *values.begin() : "mixed";
}

}  // namespace

ReleaseSummary summarize(const ReleasePlan& plan) {
  ReleaseSummary summary;
  summary.tracks = static_cast<int>(plan.files.size());
  std::set<std::string> bitrates, encoders;
  int64_t variableMs = 0, variableKilobits = 0;
  for (const PlannedFile& file : plan.files) {
    // An absent file still counts in tracks, but adds nothing to the other fields.
    if (!file.present) continue;
    summary.bytes += static_cast<int64_t>(file.size) +
                     (file.addsTags ? static_cast<int64_t>(id3v1::kBlockSize) : 0);
    if (!file.encoder.empty()) encoders.insert(file.encoder.str());
    // Size and encoder are already taken by here, so a file of unknown play time lacks only its
    // duration and bitrate.
    if (file.durationMs <= 0) {
      ++summary.unknownDurations;
      continue;
    }
    summary.durationMs += file.durationMs;
    if (file.variableBitrate) {
      // One shared entry for all variable files, so differing averages do not make the release
      // "mixed"; differing constant rates do.
      bitrates.insert("VBR");
      variableMs += file.durationMs;
      variableKilobits += file.durationMs * file.bitrateKbps;
    } else {
      bitrates.insert(std::to_string(file.bitrateKbps) + " kbps CBR");
    }
  }
  summary.bitrate = sharedText(bitrates);
  // Only "VBR" in the set means variableMs is above 0, so the division is defined. The average is
  // weighted by play time and rounded to nearest: 60000 ms at 200 kbps and 180000 ms at 260 give
  // 58800000 / 240000 = 245.
  if (summary.bitrate == "VBR")
    summary.bitrate =
        "VBR ~" + std::to_string((variableKilobits + variableMs / 2) / variableMs) + " kbps";
  summary.encoder = sharedText(encoders);
  return summary;
}

std::string trackAudioText(const PlannedFile& file) {
  if (file.durationMs <= 0) return "Play time unknown";
  std::string text = playTimeText(file.durationMs) + ", ";
  text += file.variableBitrate ? "VBR ~" + std::to_string(file.bitrateKbps) + " kbps"
                               : std::to_string(file.bitrateKbps) + " kbps CBR";
  char rate[32];
  // %g drops trailing zeros: 44100 gives "44.1", 48000 gives "48".
  std::snprintf(rate, sizeof rate, ", %g kHz", file.sampleRate / 1000.0);
  text += rate;
  text += file.channels == 1 ? " mono" : " stereo";
  if (!file.encoder.empty()) text.append(", ").append(file.encoder.view());
  return text;
}

std::string sizeText(int64_t bytes) {
  constexpr double kKilobyte = 1024.0, kMegabyte = kKilobyte * 1024.0;
  char text[32];
  if (bytes < static_cast<int64_t>(kMegabyte)) {
    std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / kKilobyte);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMegabyte);
  }
  return text;
}

std::string summaryLine(const ReleaseSummary& summary) {
  std::string line = std::to_string(summary.tracks) + (summary.tracks == 1 ? " track" : " tracks");
  if (summary.durationMs > 0) line += ", " + playTimeText(summary.durationMs);
  if (summary.bytes > 0) line += ", " + sizeText(summary.bytes);
  if (!summary.bitrate.empty()) line += ", " + summary.bitrate;
  if (!summary.encoder.empty()) line += ", " + summary.encoder;
  return line;
}

}  // namespace quaverly
