#include "actions/UndoRelease.h"

#include <algorithm>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/TextUtil.h"
#include "platform/FolderLock.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/FolderMoves.h"
#include "release/RecordPlace.h"
#include "release/RecordedFiles.h"
#include "release/RecordedRuns.h"

namespace quaverly {

namespace {

using State = FoundFile::State;

// The NFO, playlist or SFV file the run wrote: the old one back, or none when there was
// none.
void undoText(const std::string& folder, const record::ReplacedFile& file,
              const std::vector<std::string>& written, std::vector<std::string>& problems) {
  if (file.name.empty()) return;
  const std::string path = folder + file.name;
  std::string now;
  bool present = false;
  if (!holdsTextOf(path, file, written, now, present)) {
    if (present) problems.push_back(file.name + ": changed since the release; it is kept.");
    return;
  }
  if (!file.existed) return platform::RemoveFile(path);
  if (now != file.oldBytes) writeTextFile(path, file.oldBytes);
}

void undoRecordedRun(ReleaseProject& project, const LoadedRecord& loaded) {
  const record::Head& head = loaded.decoded.head;
  const std::string folder = head.folder + "/";
  const platform::FolderScan access(head.folder);
  const std::vector<FoundFile> found = findRecordedFiles(access, loaded.decoded);
  std::vector<std::string> problems;
  FolderMoves moves(access);
  const int count = static_cast<int>(head.files.size());
  for (size_t i = 0; i < head.files.size(); ++i) {
    const PlannedFile& file = head.files[i];
    const FoundFile& now = found[i];
    if (!file.present) continue;
    if (now.state == State::missing) {
      if (file.writesTag || file.renames)
        problems.push_back(file.oldName + ": not found in the folder" +
                           (file.renames ? " under " + file.newName + " or any other name" : "") +
                           " (renamed or removed since); left as it is.");
      continue;
    }
    if (now.state == State::unknown) {
      // Changed by someone else: after the run when the run provably got to the file,
      // else perhaps before it, when the change is none of the run's. A damaged record
      // proves neither, so the file is named.
      if (now.announced || loaded.finished || now.name != file.oldName ||
          !loaded.decoded.damage.empty())
        problems.push_back(nameInMessage(file, now) +
                           ": its tags were changed since the release; it is kept.");
      continue;
    }
    project.setStatus("Undoing " + file.oldName);
    restoreTags(access, folder, file, now);
    // A file the run did not rename keeps the name a later run gave it.
    if (file.renames && now.name != file.oldName)
      moves.add(static_cast<int32_t>(i), now.name, file.oldName);
    if (project.onProgress) (void)project.onProgress(static_cast<int>(i) + 1, count);
  }
  const auto nameOf = [&](int32_t i) {
    return nameInMessage(head.files[static_cast<size_t>(i)], found[static_cast<size_t>(i)]);
  };
  std::unordered_map<int32_t, std::string> temporary;
  for (const RenameStep& step : moves.order(problems, nameOf)) {
    const auto i = static_cast<size_t>(step.file);
    const PlannedFile& file = head.files[i];
    if (step.stage == RenameStep::Stage::toTemporary)
      temporary[step.file] = moves.temporaryName(file.row);
    const std::string& from =
        step.stage == RenameStep::Stage::fromTemporary ? temporary[step.file] : found[i].name;
    const std::string& to =
        step.stage == RenameStep::Stage::toTemporary ? temporary[step.file] : file.oldName;
    if (const int failure = access.rename(from, to))
      problems.push_back(from + ": cannot be renamed back to " + file.oldName + ": " +
                         IoError::fromErrno(failure).what() + ".");
  }
  const record::Entry* playlist = lastPlaylist(loaded.decoded);
  undoText(folder, head.nfo, {head.nfoText}, problems);
  std::vector<std::string> playlists = {finishedPlaylist(head)};
  if (playlist) playlists.push_back(playlist->playlist);
  undoText(folder, head.playlist, playlists, problems);
  // An SFV file is known by the bytes on record; without them it is kept.
  std::vector<std::string> sfvs;
  if (const record::Entry* sfv = lastPlaylist(loaded.decoded, record::EntryKind::sfv))
    sfvs.push_back(sfv->playlist);
  undoText(folder, head.sfv, sfvs, problems);

  if (!problems.empty()) {
    // The record stays, so that what is left can be undone once the files are back.
    project.setStatus("Undone in part: " + std::to_string(problems.size()) +
                      " could not be put back.");
    std::string text = "Undo Last Release could not put everything back:" + joinLines(problems);
    if (!loaded.decoded.damage.empty())
      text += "\nThe record of the release, " + loaded.place.recordPath + ", is damaged (" +
              loaded.decoded.damage + "): what it does not prove is left as it is.";
    platform::MessageBoxA(
        text + "\nThe record is kept: put these files back by hand and undo again.",
        "Undo Last Release", platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  platform::RemoveFileQuietly(loaded.place.recordPath);
  project.setStatus("Undone.");
}

}  // namespace

bool canUndoRelease(const ReleaseProject& project) {
  return loadNewestRun(project.sourceFolder, project.keepingAlive()).run.usable();
}

bool releaseInterrupted(const ReleaseProject& project) {
  const LoadedRecord loaded = loadNewestRun(project.sourceFolder, project.keepingAlive()).run;
  return loaded.usable() && !loaded.finished;
}

void undoRelease(ReleaseProject& project) {
  using namespace platform;
  const std::optional<FolderLock> lock = lockFolder(recordPlaceOf(project.sourceFolder));
  const NewestRun newest = loadNewestRun(project.sourceFolder, project.keepingAlive());
  const LoadedRecord& loaded = newest.run;
  // With no run on record to go on to, a damaged record stays where Make Release
  // finds it and says so.
  if (!loaded.usable() && !newest.damaged.empty())
    throw IoError(kErrorInvalidData,
                  damagedMessage(newest.damaged.front()) + " Nothing was undone");
  // A folder that is gone has no record to read: the record is kept for when it is back.
  if (!loaded.usable() && !DirectoryExists(RemoveTrailingBackslash(project.sourceFolder)))
    throw IoError(errorCode(ErrorKind::notFound),
                  "Cannot undo the release in " + project.sourceFolder +
                      ": the folder is gone. Put it back where it was, then press Undo again");
  if (!loaded.usable())
    throw IoError(errorCode(ErrorKind::notFound),
                  "There is no release to undo in " + project.sourceFolder);
  setAsideDamaged(newest.damaged, "Undo Last Release",
                  "Undo Last Release goes on to the run before it.");
  if (MessageBoxA("Undo the last release in " + project.sourceFolder + "?", "Undo Last Release",
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  undoRecordedRun(project, loaded);
}

std::vector<RecordedRun> releaseHistory(const ReleaseProject& project) {
  std::vector<RecordedRun> runs;
  for (int age = 0; age < kRunsKept; ++age) {
    const LoadedRecord loaded =
        loadRecord(project.sourceFolder, project.keepingAlive(), age, record::HeadFiles::counted);
    if (!loaded.usable()) continue;
    RecordedRun run;
    run.when = platform::LocalTimeText(loaded.decoded.head.started);
    run.files = loaded.decoded.changedFiles;
    run.interrupted = !loaded.finished;
    runs.push_back(std::move(run));
  }
  return runs;
}

std::optional<RunOnRecord> runOnRecord(const ReleaseProject& project) {
  // A finished run is told by its entries; only an interrupted one needs its files.
  LoadedRecord loaded =
      loadNewestRun(project.sourceFolder, project.keepingAlive(), record::HeadFiles::counted).run;
  if (loaded.usable() && !loaded.finished)
    loaded = loadNewestRun(project.sourceFolder, project.keepingAlive()).run;
  if (!loaded.usable()) return std::nullopt;
  RunOnRecord run;
  run.when = platform::LocalTimeText(loaded.decoded.head.started);
  run.files = loaded.decoded.changedFiles;
  if (loaded.finished) return run;
  run.interrupted = true;
  const std::vector<PlannedFile>& files = loaded.decoded.head.files;
  for (const PlannedFile& file : files)
    run.total += file.present && (file.renames || file.writesTag);
  // A file is done when its old name holds it no more, or its change of tags is on
  // record (renames are noted in memory, so a kill can leave them off the record).
  std::vector<bool> worked(files.size());
  for (const record::Entry& entry : loaded.decoded.entries)
    if (entry.kind == record::EntryKind::tagged && entry.file >= 0 &&
        static_cast<size_t>(entry.file) < files.size())
      worked[static_cast<size_t>(entry.file)] = true;
  const platform::FolderScan folder(loaded.decoded.head.folder + "/");
  for (size_t i = 0; i < files.size(); ++i) {
    platform::FileIdentity identity;
    if (files[i].present && files[i].renames &&
        (folder.identityOf(files[i].oldName, identity) != 0 || identity.inode != files[i].inode))
      worked[i] = true;
  }
  run.done = static_cast<int>(std::count(worked.begin(), worked.end(), true));
  return run;
}

}  // namespace quaverly
