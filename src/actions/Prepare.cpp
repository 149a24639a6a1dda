#include "actions/Prepare.h"

#include <optional>
#include <string_view>
#include <utility>

#include "core/TextUtil.h"
#include "naming/FileNaming.h"
#include "platform/FolderNames.h"
#include "platform/FolderScan.h"
#include "project/ReleaseProject.h"

namespace quaverly {

namespace {

// Deliberately not a pad to two digits: every length other than two gets one "0" in
// front, so 100 becomes "0100".
std::string trackNumber(int number) {
  std::string text = std::to_string(number);
  if (text.size() != 2) text.insert(text.begin(), '0');
  return text;
}

// The folder's MP3 files in the platform's own order, every kind of entry (sub-folders
// too); nothing when the folder does not exist.
std::optional<std::vector<platform::FolderEntry>> listFolder(const ReleaseProject& project) {
  const std::string folder = RemoveTrailingBackslash(project.sourceFolder);
  if (!DirectoryExists(folder)) return std::nullopt;
  return platform::ListFolderEntries(AddTrailingBackslash(folder) + "*.mp3");
}

// Over a long table the window is let handle its events now and then, told that no
// file is done yet (before a run) or all of them (after it).
void keepAlive(const ReleaseProject& project, int row, bool afterRun) {
  constexpr int kRowsBetweenEvents = 4096;
  if (row % kRowsBetweenEvents != 0 || !project.onProgress) return;
  const int total = project.tracks.count();
  (void)project.onProgress(afterRun ? total : 0, total);
}

// One row per entry, numbered in folder order with the default artist and title, or
// with the cells `kept` gives for the file. Prepare leaves each row's remix as it is;
// a listing that knows the files gives a file it did not know none (`newRemix`).
template <class Kept>
void fillRows(ReleaseProject& project, const std::vector<platform::FolderEntry>& entries,
              Kept&& kept, const std::string* newRemix = nullptr) {
  TrackTable& tracks = project.tracks;
  const int found = static_cast<int>(entries.size());
  // Sized once for the whole listing: the rows shown end at count + 1 either way.
  if (found > 0) tracks.setRowCount(found + 1);
  for (int i = 1; i <= found; ++i) {
    if (newRemix) keepAlive(project, i, true);
    const platform::FolderEntry& entry = entries[static_cast<size_t>(i - 1)];
    tracks.cell(0, i) = std::string(entry.name);  // a copy of its own size, not twice that
    if (const TrackRow* row = kept(entry)) {
      tracks.cell(1, i) = row->number;
      tracks.cell(2, i) = row->artist;
      tracks.cell(3, i) = row->title;
      tracks.cell(4, i) = row->remix;
      continue;
    }
    tracks.cell(1, i) = trackNumber(i);
    tracks.cell(2, i) = project.defaultArtist;
    tracks.cell(3, i) = project.defaultTitle;
    if (newRemix) tracks.cell(4, i) = *newRemix;
  }
  tracks.setCount(found);
}

}  // namespace

void prepare(ReleaseProject& project) {
  const auto entries = listFolder(project);
  if (!entries) return;
  fillRows(project, *entries,
           [](const platform::FolderEntry&) -> const TrackRow* { return nullptr; });
  project.nfo.releaseName = project.defaultArtist + " - " + project.defaultTitle;
}

RowsByFile rowsByFile(const ReleaseProject& project) {
  RowsByFile known;
  keepAlive(project, 0, false);  // from the start, since the listing takes a while
  // Only the numbers are wanted here, in no order: a plain pass over the folder.
  const platform::FolderScan folder(AddTrailingBackslash(project.sourceFolder));
  if (!folder.exists()) return known;
  const std::vector<platform::FolderEntry> entries = folder.entries();
  std::unordered_map<std::string_view, uint64_t> numberOf;
  numberOf.reserve(entries.size());
  for (const platform::FolderEntry& entry : entries) numberOf.emplace(entry.name, entry.inode);
  const TrackTable& tracks = project.tracks;
  const int count = tracks.count();
  known.byNumber.reserve(static_cast<size_t>(count));
  known.byNewName.reserve(static_cast<size_t>(count));
  for (int r = 1; r <= count; ++r) {
    keepAlive(project, r, false);
    const auto found = numberOf.find(tracks.rowAt(r).oldName);
    if (found == numberOf.end()) continue;
    known.byNumber.emplace(found->second, r);
    known.byNewName.emplace(newName(project.naming, tracks.rowAt(r)), r);
  }
  return known;
}

namespace {

void relistRows(ReleaseProject& project, const RowsByFile& before) {
  const auto entries = listFolder(project);
  if (!entries) return;
  keepAlive(project, 0, true);
  // The rows as they were, taken out of the table that is filled anew.
  TrackTable& tracks = project.tracks;
  std::vector<TrackRow> old(static_cast<size_t>(tracks.count()) + 1);
  for (int r = 1; r <= tracks.count(); ++r)
    old[static_cast<size_t>(r)] = std::move(tracks.rowAt(r));
  const std::string noRemix;
  fillRows(
      project, *entries,
      [&before, &old](const platform::FolderEntry& entry) -> const TrackRow* {
        if (const auto found = before.byNumber.find(entry.inode); found != before.byNumber.end())
          return &old[static_cast<size_t>(found->second)];
        const auto named = before.byNewName.find(entry.name);
        return named == before.byNewName.end() ? nullptr : &old[static_cast<size_t>(named->second)];
      },
      &noRemix);
}

}  // namespace

void relist(ReleaseProject& project, const RowsByFile& before) {
  keepAlive(project, 0, true);  // the end of the run, then the listing
  relistRows(project, before);
  keepAlive(project, 0, true);  // and letting go of what it held
}

void prepareIfEmpty(ReleaseProject& project) {
  if (project.tracks.cell(0, 1).empty()) prepare(project);
}

}  // namespace quaverly
