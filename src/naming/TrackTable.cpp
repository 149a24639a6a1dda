#include "naming/TrackTable.h"

#include "core/TextUtil.h"
#include "platform/FolderNames.h"
#include "project/ReleaseProject.h"

namespace quaverly {

namespace {

constexpr int emptyDataRows = 13;

// The columns left to right, as fields of a row.
constexpr std::string TrackRow::*columnField[TrackTable::columns] = {
    &TrackRow::oldName, &TrackRow::number, &TrackRow::artist, &TrackRow::title, &TrackRow::remix};

// Deliberately not a pad to two digits: every length other than two gets one "0" in
// front, so 100 becomes "0100".
std::string trackNumber(int number) {
  std::string text = std::to_string(number);
  if (text.size() != 2) text.insert(text.begin(), '0');
  return text;
}

}  // namespace

TrackTable::TrackTable() : rows_(1 + emptyDataRows) {
  rows_[0] = {"Old File", "#", "Artist", "Title", "Remix"};
  rowCount_ = 1 + emptyDataRows;
}

int TrackTable::count() const {
  return count_;
}

int TrackTable::rowCount() const {
  return rowCount_;
}

std::string& TrackTable::cell(int column, int row) {
  return rows_[static_cast<size_t>(row)].*columnField[column];
}

const std::string& TrackTable::cell(int column, int row) const {
  return rows_[static_cast<size_t>(row)].*columnField[column];
}

TrackRow TrackTable::row(int i) const {
  return rows_[static_cast<size_t>(i)];
}

void TrackTable::setCount(int count) {
  count_ = count;
}

void TrackTable::setRowCount(int rowCount) {
  if (static_cast<size_t>(rowCount) > rows_.size()) rows_.resize(static_cast<size_t>(rowCount));
  rowCount_ = rowCount;
}

void prepare(ReleaseProject& project) {
  const std::string folder = RemoveTrailingBackslash(project.sourceFolder);
  if (!DirectoryExists(folder)) return;

  // Every kind of entry is listed, sub-folders too, in the platform's own order.
  const std::vector<platform::FolderEntry> entries =
      platform::ListFolderEntries(AddTrailingBackslash(folder) + "*.mp3");

  TrackTable& tracks = project.tracks;
  const int found = static_cast<int>(entries.size());
  // Sized once for the whole listing: the rows shown end at count + 1 either way.
  if (found > 0) tracks.setRowCount(found + 1);
  for (int i = 1; i <= found; ++i) {
    tracks.cell(0, i) = entries[static_cast<size_t>(i - 1)].name;
    tracks.cell(1, i) = trackNumber(i);
    tracks.cell(2, i) = project.defaultArtist;
    tracks.cell(3, i) = project.defaultTitle;
  }
  tracks.setCount(found);

  project.nfo.releaseName = project.defaultArtist + " - " + project.defaultTitle;
}

void prepareIfEmpty(ReleaseProject& project) {
  if (project.tracks.cell(0, 1).empty()) prepare(project);
}

}  // namespace quaverly
