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
#include "platform/FolderNames.h"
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

LoadedRecord loadRecord(const ReleaseProject& project) {
  LoadedRecord loaded;
  loaded.place = recordPlaceOf(project.sourceFolder);
  if (loaded.place.recordPath.empty()) return loaded;
  std::string bytes;
  if (!platform::ReadWholeFile(loaded.place.recordPath, bytes)) return loaded;
  loaded.exists = true;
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

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size() && i < kLinesListed; ++i) text += "\n" + lines[i];
  if (lines.size() > kLinesListed)
    text += "\nand " + std::to_string(lines.size() - kLinesListed) + " more";
  return text;
}

// Temporary files that a run cut short left in the folder.
void removeTemporaryFiles(const std::string& folder) {
  const std::string prefix = platform::kTemporaryPrefix;
  for (const std::string& name : platform::ListFolderNames(folder))
    if (name.compare(0, prefix.size(), prefix) == 0)
      platform::RemoveFileQuietly(folder + "/" + name);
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

// The text file the run wrote: still as the run wrote it (`written`), or what was
// there before.
bool holdsTextOf(const std::string& path, const record::ReplacedFile& file,
                 const std::string* written, std::string& now, bool& present) {
  present = platform::ReadWholeFile(path, now);
  if (!present) return !file.existed;
  return (written && now == *written) || (file.existed && now == file.oldBytes);
}

// The playlist as the run last wrote it.
const record::Entry* lastPlaylist(const record::Decoded& decoded) {
  const record::Entry* playlist = nullptr;
  for (const record::Entry& entry : decoded.entries)
    if (entry.kind == record::EntryKind::playlist) playlist = &entry;
  return playlist;
}

void writeText(const std::string& path, const std::string& bytes) {
  TextFileWriter writer(path);
  writer.writeText(bytes);
  writer.close();
}

void finishRecordedRun(ReleaseProject& project, const LoadedRecord& loaded) {
  const record::Head& head = loaded.decoded.head;
  const std::string folder = head.folder + "/";
  removeTemporaryFiles(head.folder);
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
    if (now.state == State::headWritten) file.id3v2 = id3v2::Path::none;
    file.inode = now.identity.inode;
    file.size = static_cast<int64_t>(now.identity.size);
    file.modified = now.identity.modified;
    file.fingerprint = contentFingerprint(file.coversHead() ? now.headTag : std::string(), now.tail);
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
    if (!holdsTextOf(path, head.nfo, &head.nfoText, now, present))
      problems.push_back(head.nfo.name + ": changed since the release; it is kept.");
    else if (!present || now != head.nfoText)
      writeText(path, head.nfoText);
  }
  if (!head.playlist.name.empty()) {
    // Every file under the name it has now that the run is over.
    std::string lines;
    for (size_t i = 0; i < head.files.size(); ++i) {
      if (!head.files[i].present || found[i].name.empty()) continue;
      const bool renamed = restIndex[i] >= 0 && moving[static_cast<size_t>(restIndex[i])];
      lines.append(renamed ? head.files[i].finalName() : found[i].name).append(kTextLineEnd);
    }
    const record::Entry* written = lastPlaylist(loaded.decoded);
    std::string now;
    bool present = false;
    const std::string path = folder + head.playlist.name;
    if (!holdsTextOf(path, head.playlist, written ? &written->playlist : nullptr, now, present)) {
      problems.push_back(head.playlist.name + ": changed since the release; it is kept.");
    } else {
      writeText(path, lines);
      recorder.notePlaylist(lines);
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

// Puts the old tags of one file back; what cannot be done is added to `problems`.
void restoreTags(const platform::FolderScan& access, const std::string& folder,
                 const PlannedFile& file, const FoundFile& found,
                 std::vector<std::string>& problems) {
  if (found.state != State::written && found.state != State::headWritten) return;
  const std::string label = nameInMessage(file, found);
  std::string oldHead;
  const bool headIsNew = file.coversHead();
  if (headIsNew) {
    const std::optional<std::string> rebuilt =
        found.entry ? id3v2::rebuildFromRecipe(found.entry->recipe, found.headTag) : std::nullopt;
    if (!rebuilt || contentFingerprint(*rebuilt, {}) != found.entry->oldHeadFingerprint) {
      problems.push_back(label + ": its old ID3v2 tag cannot be rebuilt from the record; it keeps "
                                 "the tag of the release.");
      return;
    }
    oldHead = *rebuilt;
  }
  const bool tailIsNew = found.state == State::written && (file.hasId3v1 || file.addsTags);
  const std::string oldTail = tailIsNew && file.hasId3v1 ? file.id3v1Block : std::string();
  const auto size = static_cast<int64_t>(found.identity.size);
  const int64_t keepFrom = headIsNew ? static_cast<int64_t>(found.headTag.size()) : 0;
  const int64_t keepTo = tailIsNew ? size - static_cast<int64_t>(id3v1::kBlockSize) : size;

  std::optional<platform::File> opened;
  if (const int failure = access.open(found.name, true, opened))
    throw IoError(failure, found.name + ": " + IoError::fromErrno(failure).what());
  if (!opened->identity().unchangedSince(found.identity)) {
    problems.push_back(label + ": changed while Undo looked at it; left as it is.");
    return;
  }
  const std::string path = folder + found.name;
  if (!file.addsTags && oldHead.size() == found.headTag.size()) {
    if (headIsNew) opened->writeAllAt(0, oldHead.data(), oldHead.size());
    if (!oldTail.empty()) opened->writeAllAt(keepTo, oldTail.data(), oldTail.size());
    opened->setModified(file.modified);
    return;
  }
  platform::Replacement copy = opened->prepareReplacement(path, keepFrom, keepTo, oldHead, oldTail);
  copy.file().setModified(file.modified);
  copy.putInPlace(false);
}

// The NFO or playlist the run wrote: the old one back, or none when there was none.
void undoText(const std::string& folder, const record::ReplacedFile& file,
              const std::string* written, std::vector<std::string>& problems) {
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
  removeTemporaryFiles(head.folder);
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
      // else perhaps before it, when the change is none of the run's.
      if (now.announced || loaded.finished || now.name != file.oldName)
        problems.push_back(nameInMessage(file, now) +
                           ": its tags were changed since the release; it is kept.");
      continue;
    }
    project.setStatus("Undoing " + file.oldName);
    restoreTags(access, folder, file, now, problems);
    if (now.name != file.oldName) moves.add(static_cast<int32_t>(i), now.name, file.oldName);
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
  undoText(folder, head.nfo, &head.nfoText, problems);
  undoText(folder, head.playlist, playlist ? &playlist->playlist : nullptr, problems);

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
  return loadRecord(project).usable();
}

bool releaseInterrupted(const ReleaseProject& project) {
  const LoadedRecord loaded = loadRecord(project);
  return loaded.usable() && !loaded.finished;
}

bool offerToFinishRelease(ReleaseProject& project) {
  using namespace platform;
  const LoadedRecord loaded = loadRecord(project);
  if (loaded.exists && !loaded.problem.empty()) {
    std::string aside;
    try {
      aside = MoveAside(loaded.place.recordPath, ".damaged");
    } catch (const IoError& error) {
      throw IoError(error.code(), "Cannot set aside the damaged release record " +
                                      loaded.place.recordPath + ": " + error.what());
    }
    MessageBoxA(damagedMessage(loaded) + " It is kept as " + aside +
                    ", and Make Release goes on without it.",
                "Make Release", MB_OK | MB_ICONINFORMATION);
    return false;
  }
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
  const LoadedRecord loaded = loadRecord(project);
  if (!loaded.exists)
    throw IoError(errorCode(ErrorKind::notFound), "There is no release to undo in " + project.sourceFolder);
  if (!loaded.problem.empty())
    throw IoError(kErrorInvalidData, damagedMessage(loaded) + " Nothing was undone");
  if (MessageBoxA("Undo the last release in " + project.sourceFolder + "?", "Undo Last Release",
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  undoRecordedRun(project, loaded);
}

}  // namespace quaverly
