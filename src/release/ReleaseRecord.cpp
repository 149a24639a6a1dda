#include "release/ReleaseRecord.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/TextUtil.h"
#include "id3/Id3v1Block.h"
#include "id3/Id3v2Recipe.h"
#include "platform/File.h"
#include "platform/FolderLock.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/ContentFingerprint.h"
#include "release/RecordedFiles.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseRun.h"
#include "release/RenameOrder.h"
#include "release/RunRecorder.h"
#include "release/SfvFile.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

using State = FoundFile::State;

constexpr size_t kLinesListed = 10;
constexpr const char* kCycleNamePrefix = ".quaverly-cycle-";

// The record of the folder as it is on disk: missing, unusable (problem set) or loaded.
struct LoadedRecord {
  RecordPlace place;
  bool exists = false;
  std::string problem;
  record::Decoded decoded;
  bool finished = false;

  bool usable() const { return exists && problem.empty(); }
};

// The record of the run `age` runs back, or by default the newest one on record: an
// undone run leaves the one before it the newest.
LoadedRecord loadRecord(const ReleaseProject& project, int age = -1) {
  LoadedRecord loaded;
  loaded.place = recordPlaceOf(project.sourceFolder);
  if (loaded.place.recordPath.empty()) return loaded;
  std::string bytes;
  const std::string newest = loaded.place.recordPath;
  for (int at = age < 0 ? 0 : age; at < (age < 0 ? kRunsKept : age + 1) && !loaded.exists; ++at) {
    loaded.place.recordPath = recordPathOf(loaded.place, at);
    loaded.exists = platform::ReadWholeFile(loaded.place.recordPath, bytes);
    loaded.place.recordPath = loaded.exists ? loaded.place.recordPath : newest;
  }
  if (!loaded.exists) return loaded;
  // Make Release looks at the record first: over a long table the window is let
  // handle its events meanwhile, as while it plans.
  const auto keepAlive = [&project] {
    if (project.onProgress) (void)project.onProgress(0, project.tracks.count());
  };
  std::optional<record::Decoded> decoded = record::decode(bytes, loaded.problem, keepAlive);
  if (!decoded) return loaded;
  const uint64_t device = platform::FolderScan(loaded.place.folder).identity().device;
  if (decoded->head.folder != loaded.place.folder || decoded->head.folderDevice != device) {
    loaded.problem = "it is the record of another folder, " + decoded->head.folder +
                     (decoded->head.folder == loaded.place.folder ? " on another disk" : "");
    return loaded;
  }
  loaded.decoded = std::move(*decoded);
  loaded.finished = std::any_of(
      loaded.decoded.entries.begin(), loaded.decoded.entries.end(),
      [](const record::Entry& entry) { return entry.kind == record::EntryKind::finished; });
  return loaded;
}

std::string damagedMessage(const LoadedRecord& loaded) {
  return "The record of the last release in this folder, " + loaded.place.recordPath +
         ", cannot be used: " + loaded.problem + ".";
}

// The newest run on record that can be used, and every newer record that cannot; the
// run is not usable() when no record of the folder is.
struct NewestRun {
  LoadedRecord run;
  std::vector<LoadedRecord> damaged;
};

NewestRun loadNewestRun(const ReleaseProject& project) {
  NewestRun newest;
  for (int age = 0; age < kRunsKept; ++age) {
    LoadedRecord loaded = loadRecord(project, age);
    if (!loaded.exists) continue;
    if (loaded.usable()) {
      newest.run = std::move(loaded);
      break;
    }
    newest.damaged.push_back(std::move(loaded));
  }
  return newest;
}

// Reports each record that cannot be used and keeps it aside, where no later reading
// takes it for a run; `goesOn` says what the command does next.
void setAsideDamaged(const std::vector<LoadedRecord>& damaged, const char* command,
                     const std::string& goesOn) {
  using namespace platform;
  for (const LoadedRecord& loaded : damaged) {
    std::string aside;
    try {
      aside = MoveAside(loaded.place.recordPath, ".damaged");
    } catch (const IoError& error) {
      throw IoError(error.code(), "Cannot set aside the damaged release record " +
                                      loaded.place.recordPath + ": " + error.what());
    }
    MessageBoxA(damagedMessage(loaded) + " It is kept as " + aside + ", and " + goesOn, command,
                MB_OK | MB_ICONINFORMATION);
  }
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kLinesListed; ++i) text += "\n" + lines[i];
  if (lines.size() > kLinesListed)
    text += "\nand " + std::to_string(lines.size() - kLinesListed) + " more";
  return text;
}

// Renames files of the folder from where they are to where they belong, in an order in
// which each lands on a free name; a move whose target another file keeps is given up
// and named in `problems`.
class FolderMoves {
public:
  explicit FolderMoves(const platform::FolderScan& folder) {
    for (const platform::FolderEntry& entry : folder.entries()) present_.insert(entry.name);
  }

  void add(int32_t file, const std::string& from, const std::string& to) {
    moves_.push_back({file, from, to});
  }

  // The moves that can be made, in order: every move whose target stays taken (by a
  // file that is not moved away) is dropped, and so is every move waiting for it.
  std::vector<RenameStep> order(std::vector<std::string>& problems,
                                const std::function<std::string(int32_t)>& nameOf) {
    std::unordered_map<std::string_view, size_t> movingFrom;
    for (size_t i = 0; i < moves_.size(); ++i) movingFrom.emplace(moves_[i].from, i);
    std::vector<bool> dropped(moves_.size(), false);
    bool changed = true;
    while (changed) {
      changed = false;
      for (size_t i = 0; i < moves_.size(); ++i) {
        if (dropped[i] || !present_.count(std::string(moves_[i].to))) continue;
        const auto holder = movingFrom.find(moves_[i].to);
        if (holder != movingFrom.end() && !dropped[holder->second]) continue;
        dropped[i] = true;
        changed = true;
        problems.push_back(nameOf(moves_[i].file) + ": cannot be renamed to " +
                           std::string(moves_[i].to) + ", which another file has; it is left as " +
                           std::string(moves_[i].from) + ".");
      }
    }
    std::vector<RenameMove> kept;
    for (size_t i = 0; i < moves_.size(); ++i)
      if (!dropped[i]) kept.push_back(moves_[i]);
    return orderRenames(kept);
  }

  // A name for the file that opens a cycle, free in the folder.
  std::string temporaryName(int row) const {
    std::string name = kCycleNamePrefix + std::to_string(row);
    while (present_.count(name)) name += '_';
    return name;
  }

private:
  std::unordered_set<std::string> present_;
  std::vector<RenameMove> moves_;
};

// Whether the text file at `path` is one the run wrote (any of `written`), the one that
// was there before, or none where there was none; `now` gets its bytes.
bool holdsTextOf(const std::string& path, const record::ReplacedFile& file,
                 const std::vector<std::string>& written, std::string& now, bool& present) {
  present = platform::ReadWholeFile(path, now);
  if (!present) return !file.existed;
  return std::find(written.begin(), written.end(), now) != written.end() ||
         (file.existed && now == file.oldBytes);
}

// The playlist a whole run writes: every file under its new name.
std::string finishedPlaylist(const record::Head& head) {
  std::string lines;
  for (const PlannedFile& file : head.files)
    if (file.present) lines.append(file.finalName()).append(kTextLineEnd);
  return lines;
}

// The playlist (or SFV file) as the run last wrote it.
const record::Entry* lastPlaylist(const record::Decoded& decoded,
                                  record::EntryKind kind = record::EntryKind::playlist) {
  const record::Entry* playlist = nullptr;
  for (const record::Entry& entry : decoded.entries)
    if (entry.kind == kind) playlist = &entry;
  return playlist;
}

void writeText(const std::string& path, const std::string& bytes) {
  TextFileWriter writer(path);
  writer.writeText(bytes);
  writer.close();
}

// Puts the old tags of one file that the run changed back, as the plan found them, and
// its modification time. Throws IoError.
void restoreTags(const platform::FolderScan& access, const std::string& folder,
                 const PlannedFile& file, const FoundFile& found) {
  // An undo killed between putting the bytes back and the time leaves a file as
  // planned but for its time: only the time is put back then.
  const bool onlyTime = found.state == State::planned && file.writesTag &&
                        found.identity.modified != file.modified;
  if (found.state != State::written && found.state != State::changed && !onlyTime) return;
  std::optional<platform::File> opened;
  if (const int failure = access.open(found.name, true, opened))
    throw IoError(failure, found.name + ": " + IoError::fromErrno(failure).what());
  if (!opened->identity().unchangedSince(found.identity))
    throw IoError(kErrorInvalidData, found.name + " changed while it was being put back");
  if (onlyTime) return opened->setModified(file.modified);
  const std::string path = folder + found.name;
  const auto size = static_cast<int64_t>(found.identity.size);
  if (file.addsTags) {
    if (file.coversHead()) {
      const int64_t keepTo = size - static_cast<int64_t>(id3v1::kBlockSize);
      platform::Replacement copy = opened->prepareReplacement(
          path, static_cast<int64_t>(found.headTag.size()), keepTo, {}, {});
      copy.file().setModified(file.modified);
      return copy.putInPlace(false);
    }
    opened->truncate(file.size);
    return opened->setModified(file.modified);
  }
  const bool tailBack = file.hasId3v1 && !found.tailOld;
  const std::string_view oldTail = tailBack ? std::string_view(file.id3v1Block) : std::string_view();
  const int64_t tailAt = size - static_cast<int64_t>(id3v1::kBlockSize);
  // In place against the order the run wrote in, so that a kill here too leaves a head
  // that the recipe still rebuilds; where no order does, through a copy.
  const auto runOrder = found.entry ? static_cast<id3v2::WriteOrder>(found.entry->stage)
                                    : id3v2::WriteOrder::neither;
  if (!found.oldHead ||
      (found.oldHead->size() == found.headTag.size() && runOrder != id3v2::WriteOrder::neither)) {
    if (found.oldHead) id3v2::writeInPlace(*opened, *found.oldHead, id3v2::reversed(runOrder));
    if (tailBack) opened->writeAllAt(tailAt, oldTail.data(), oldTail.size());
    return opened->setModified(file.modified);
  }
  platform::Replacement copy = opened->prepareReplacement(
      path, static_cast<int64_t>(found.headTag.size()), tailBack ? tailAt : size, *found.oldHead,
      oldTail);
  copy.file().setModified(file.modified);
  copy.putInPlace(false);
}

void finishRecordedRun(ReleaseProject& project, const LoadedRecord& loaded) {
  const record::Head& head = loaded.decoded.head;
  const std::string folder = head.folder + "/";
  auto access = std::make_shared<platform::FolderScan>(head.folder);
  const std::vector<FoundFile> found = findRecordedFiles(*access, loaded.decoded);
  std::vector<std::string> problems;

  // What is left, with the recorded names and values, for each file where it is now and
  // as it is now: a tag written already is not written again.
  ReleasePlan rest;
  rest.folder = folder;
  rest.folderAccess = access;
  std::vector<int32_t> restIndex(head.files.size(), -1);
  for (size_t i = 0; i < head.files.size(); ++i) {
    const PlannedFile& recorded = head.files[i];
    const FoundFile& now = found[i];
    if (!recorded.present) continue;
    if (now.state == State::missing || now.state == State::unknown) {
      if (recorded.writesTag || recorded.renames)
        problems.push_back(recorded.oldName + (now.state == State::missing
                                                   ? ": not found in the folder; left as it is."
                                                   : ": " + now.name + " was changed since; left as it is."));
      continue;
    }
    PlannedFile file = recorded;
    file.oldName = now.name;
    file.newName = recorded.finalName();
    file.renames = file.oldName != file.newName;
    file.viaName.clear();
    file.writesTag = recorded.writesTag && now.state != State::written;
    // A file written in part, or cut short in a write, is put back as the plan found
    // it, and then written again whole.
    if (now.state == State::changed) restoreTags(*access, folder, recorded, now);
    platform::FileIdentity identity = now.identity;
    if (now.state == State::changed && access->identityOf(now.name, identity) != 0)
      throw IoError(kErrorInvalidData, now.name + " is gone");
    file.inode = identity.inode;
    file.modified = identity.modified;
    if (!file.writesTag && !file.renames) continue;
    restIndex[i] = static_cast<int32_t>(rest.files.size());
    rest.files.push_back(std::move(file));
  }
  FolderMoves moves(*access);
  for (size_t i = 0; i < rest.files.size(); ++i) {
    PlannedFile& file = rest.files[i];
    if (file.renames) moves.add(static_cast<int32_t>(i), file.oldName, file.newName);
    else rest.order.push_back({static_cast<int32_t>(i), RenameStep::Stage::direct});
  }
  const auto nameOf = [&rest](int32_t i) { return rest.files[static_cast<size_t>(i)].oldName; };
  const std::vector<RenameStep> renames = moves.order(problems, nameOf);
  std::vector<bool> moving(rest.files.size(), false);
  for (const RenameStep& step : renames) moving[static_cast<size_t>(step.file)] = true;
  for (size_t i = 0; i < rest.files.size(); ++i) {
    PlannedFile& file = rest.files[i];
    if (file.renames && !moving[i]) {
      file.renames = false;
      if (file.writesTag) rest.order.push_back({static_cast<int32_t>(i), RenameStep::Stage::direct});
    }
  }
  for (const RenameStep& step : renames) {
    rest.order.push_back(step);
    if (step.stage == RenameStep::Stage::toTemporary) {
      PlannedFile& file = rest.files[static_cast<size_t>(step.file)];
      file.viaName = moves.temporaryName(file.row);
    }
  }

  RunRecorder recorder(project, loaded.place, head, static_cast<int64_t>(loaded.decoded.length));
  runPlan(project, rest, recorder);
  if (!recorder.finished()) return;

  if (!head.nfo.name.empty()) {
    std::string now;
    bool present = false;
    const std::string path = folder + head.nfo.name;
    if (!holdsTextOf(path, head.nfo, {head.nfoText}, now, present))
      problems.push_back(head.nfo.name + ": changed since the release; it is kept.");
    else if (!present || now != head.nfoText)
      writeText(path, head.nfoText);
    project.lastRun.nfoWritten = problems.empty();
  }
  // Every file under the name it has now that the run is over.
  std::vector<std::string> names;
  for (size_t i = 0; i < head.files.size(); ++i) {
    if (!head.files[i].present || found[i].name.empty()) continue;
    const bool renamed = restIndex[i] >= 0 && moving[static_cast<size_t>(restIndex[i])];
    names.push_back(renamed ? head.files[i].finalName() : found[i].name);
  }
  if (!head.playlist.name.empty()) {
    std::string lines;
    for (const std::string& name : names) lines.append(name).append(kTextLineEnd);
    const record::Entry* written = lastPlaylist(loaded.decoded);
    std::string now;
    bool present = false;
    const std::string path = folder + head.playlist.name;
    std::vector<std::string> ours = {lines};
    if (written) ours.push_back(written->playlist);
    if (!holdsTextOf(path, head.playlist, ours, now, present)) {
      problems.push_back(head.playlist.name + ": changed since the release; it is kept.");
    } else {
      writeText(path, lines);
      recorder.notePlaylist(lines);
      project.lastRun.playlistWritten = true;
    }
  }
  if (!head.sfv.name.empty()) {
    // Last, as the run writes it, over the files as they are now.
    const record::Entry* written = lastPlaylist(loaded.decoded, record::EntryKind::sfv);
    std::string now;
    bool present = false;
    const std::string path = folder + head.sfv.name;
    std::vector<std::string> ours;
    if (written) ours.push_back(written->playlist);
    if (!holdsTextOf(path, head.sfv, ours, now, present)) {
      problems.push_back(head.sfv.name + ": changed since the release; it is kept.");
    } else {
      writeSfv(folder, head.sfv.name, names);
      if (platform::ReadWholeFile(path, now)) recorder.noteSfv(now);
    }
  }
  if (!problems.empty()) {
    project.setStatus("Finished in part: " + std::to_string(problems.size()) +
                      " could not be finished.");
    platform::MessageBoxA("Make Release could not finish everything:" + joinLines(problems) +
                              "\nThe record is kept: put these files back and finish again, or "
                              "undo the release.",
                          "Make Release", platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  recorder.complete();
  project.setStatus("All Done.");
}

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
  if (now != file.oldBytes) writeText(path, file.oldBytes);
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
    if (file.renames && now.name != file.oldName) moves.add(static_cast<int32_t>(i), now.name, file.oldName);
    if (project.onProgress) (void)project.onProgress(static_cast<int>(i) + 1, count);
  }
  const auto nameOf = [&](int32_t i) {
    return nameInMessage(head.files[static_cast<size_t>(i)], found[static_cast<size_t>(i)]);
  };
  std::unordered_map<int32_t, std::string> temporary;
  for (const RenameStep& step : moves.order(problems, nameOf)) {
    const auto i = static_cast<size_t>(step.file);
    const PlannedFile& file = head.files[i];
    if (step.stage == RenameStep::Stage::toTemporary) temporary[step.file] = moves.temporaryName(file.row);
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
    platform::MessageBoxA(text + "\nThe record is kept: put these files back by hand and undo again.",
                          "Undo Last Release", platform::MB_OK | platform::MB_ICONINFORMATION);
    return;
  }
  platform::RemoveFileQuietly(loaded.place.recordPath);
  project.setStatus("Undone.");
}

}  // namespace

bool canUndoRelease(const ReleaseProject& project) {
  return loadNewestRun(project).run.usable();
}

bool releaseInterrupted(const ReleaseProject& project) {
  const LoadedRecord loaded = loadNewestRun(project).run;
  return loaded.usable() && !loaded.finished;
}

bool offerToFinishRelease(ReleaseProject& project) {
  using namespace platform;
  const NewestRun newest = loadNewestRun(project);
  setAsideDamaged(newest.damaged, "Make Release", "Make Release goes on without it.");
  const LoadedRecord& loaded = newest.run;
  if (!loaded.usable() || loaded.finished) return false;
  if (!loaded.decoded.damage.empty()) {
    MessageBoxA("The last release in this folder was interrupted, and its record, " +
                    loaded.place.recordPath + ", is damaged (" + loaded.decoded.damage +
                    "), so it cannot be finished. Undo Last Release puts back what the record "
                    "proves.",
                "Make Release", MB_OK | MB_ICONINFORMATION);
    return true;
  }
  if (MessageBoxA("The last release in this folder was interrupted. Finish it now?", "Make Release",
                  MB_YESNO | MB_ICONQUESTION) == IDYES)
    finishRecordedRun(project, loaded);
  return true;
}

void undoRelease(ReleaseProject& project) {
  using namespace platform;
  const std::optional<FolderLock> lock = lockFolder(recordPlaceOf(project.sourceFolder));
  const NewestRun newest = loadNewestRun(project);
  const LoadedRecord& loaded = newest.run;
  // With no run on record to go on to, a damaged record stays where Make Release
  // finds it and says so.
  if (!loaded.usable() && !newest.damaged.empty())
    throw IoError(kErrorInvalidData, damagedMessage(newest.damaged.front()) + " Nothing was undone");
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

namespace {

int filesOfRun(const record::Head& head) {
  int files = 0;
  for (const PlannedFile& file : head.files) files += file.present && (file.renames || file.writesTag);
  return files;
}

}  // namespace

std::vector<RecordedRun> releaseHistory(const ReleaseProject& project) {
  std::vector<RecordedRun> runs;
  for (int age = 0; age < kRunsKept; ++age) {
    const LoadedRecord loaded = loadRecord(project, age);
    if (!loaded.usable()) continue;
    RecordedRun run;
    run.when = platform::LocalTimeText(loaded.decoded.head.started);
    run.files = filesOfRun(loaded.decoded.head);
    run.interrupted = !loaded.finished;
    runs.push_back(std::move(run));
  }
  return runs;
}

std::optional<RunOnRecord> runOnRecord(const ReleaseProject& project) {
  const LoadedRecord loaded = loadNewestRun(project).run;
  if (!loaded.usable()) return std::nullopt;
  RunOnRecord run;
  run.when = platform::LocalTimeText(loaded.decoded.head.started);
  run.files = filesOfRun(loaded.decoded.head);
  if (loaded.finished) return run;
  run.interrupted = true;
  const std::vector<PlannedFile>& files = loaded.decoded.head.files;
  for (const PlannedFile& file : files) run.total += file.present && (file.renames || file.writesTag);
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
