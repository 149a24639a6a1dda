/*
 * Holds a planned file's rarer values compactly and words the refusal of a blocked plan. The ID3v2
 * values are compared with the tag text when set and put together again when read, so the tag text
 * must be in place first. The refusal goes by the same flag as blocked().
 */
#include "release/ReleasePlan.h"

#include <algorithm>

namespace quaverly {

namespace {

constexpr size_t blockingLinesShown = 10;

// Static, so that viaName() can return a reference when no name is held.
const std::string noText;

}  // namespace

id3v2::Values PlannedFile::id3v2Values() const {
  if (!valued_) return {};
  if (uncut_)
    return {uncut_->title, uncut_->artist, uncut_->album,
            track_.str(),  uncut_->year,   uncut_->comment};
  return {title, artist, album, track_.str(), year, comment};
}

void PlannedFile::setId3v2Values(id3v2::Values values) {
  valued_ = !values.title.empty() || !values.artist.empty() || !values.album.empty() ||
            !values.track.empty() || !values.year.empty() || !values.comment.empty();
  track_ = values.track;
  // One differing value, say a title the tag text cuts, keeps all five apart; the track number
  // never counts here.
  if (!valued_ || (values.title == title && values.artist == artist && values.album == album &&
                   values.year == year && values.comment == comment)) {
    uncut_ = nullptr;
    return;
  }
  uncut_ = std::make_unique<Uncut>(Uncut{std::move(values.title), std::move(values.artist),
                                         std::move(values.album), std::move(values.year),
                                         std::move(values.comment)});
}

const std::string& PlannedFile::viaName() const {
  return viaName_ ? *viaName_ : noText;
}

void PlannedFile::setViaName(std::string name) {
  if (name.empty()) {
    viaName_ = nullptr;
  } else {
    viaName_.open() = std::move(name);
  }
}

bool ReleasePlan::blocked() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const NamingFinding& finding) { return finding.blocks; });
}

std::string cannotStartMessage(const ReleasePlan& plan) {
  std::string message = "Make Release cannot start:";
  size_t blocking = 0;
  for (const NamingFinding& finding : plan.findings) {
    if (!finding.blocks) continue;
    // Counting goes on past the limit: 13 blocking findings give ten lines and "and 3 more".
    if (++blocking <= blockingLinesShown) message += "\n" + finding.message;
  }
  if (blocking > blockingLinesShown)
    message += "\nand " + std::to_string(blocking - blockingLinesShown) + " more";
  // The error box ends the text with a full stop of its own.
  if (!message.empty() && message.back() == '.') message.pop_back();
  return message;
}

}  // namespace quaverly
