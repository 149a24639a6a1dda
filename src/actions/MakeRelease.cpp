#include "actions/MakeRelease.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/PlanRelease.h"
#include "actions/RenderNfo.h"
#include "actions/RunRecorder.h"
#include "core/Latin1Text.h"
#include "id3/Id3v1Block.h"
#include "id3/Id3v2Recipe.h"
#include "id3/Id3v2Update.h"
#include "id3/MP3Info.h"
#include "platform/File.h"
#include "platform/FolderLock.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/ContentFingerprint.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseRun.h"
#include "release/SfvFile.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

// The files of one group: their record entries are synced together, and so are the
// copies among them, before any of them changes. A group holds its files open, so it
// stays well within the open files that platform::OpenFilesAvailable() holds back.
constexpr size_t kGroupFiles = 256;
constexpr size_t kGroupBytes = size_t{8} << 20;
// A new ID3v2 tag longer than this is rendered again when it is written.
constexpr size_t kHeldTag = size_t{16} << 10;

bool confirmed() {
  return platform::MessageBoxA("Are you sure you wish to continue?", "Warning",
                               platform::MB_YESNO | platform::MB_ICONINFORMATION) ==
         platform::IDYES;
}

// Runs one step; a failure leaves with the name of what was being done (`doing`, then
// `what`, when given) and to which file. The texts are put together only on a failure.
template <class Step>
void perform(const std::string& name, std::string_view doing, std::string_view what, Step&& step) {
  try {
    step();
  } catch (const IoError& error) {
    if (std::string_view(error.what()).rfind("Make Release stopped at ", 0) == 0) throw;
    std::string message = "Make Release stopped at " + name + " ";
    message.append(doing);
    if (!what.empty()) message.append(" ").append(what);
    throw IoError(error.code(), message + ": " + error.what());
  }
}

template <class Step>
void perform(const std::string& name, std::string_view doing, Step&& step) {
  perform(name, doing, {}, std::forward<Step>(step));
}

[[noreturn]] void throwReplaced(const std::string& name) {
  throw IoError(kErrorInvalidData,
                "Make Release stopped at " + name +
                    ": it was replaced since Preview; nothing of it was changed");
}

platform::FileIdentity plannedIdentity(const PlannedFile& file) {
  platform::FileIdentity identity;
  identity.device = file.device;
  identity.inode = file.inode;
  identity.size = file.size;
  identity.modified = file.modified;
  return identity;
}

// One file's step of the run, made ready before the group's sync.
struct PreparedStep {
  const RenameStep* step = nullptr;
  std::shared_ptr<platform::File> file;  // the file written through; empty for no tags
  std::string newHead;                   // in place at 0
  std::string block;                     // the ID3v1 block, in place at blockAt
  int64_t blockAt = 0;
  std::optional<platform::Replacement> copy;
  id3v2::WriteOrder order = id3v2::WriteOrder::forward;  // of newHead
  bool renderAgain = false;  // newHead is rendered again when it is written
  TagChange change;
  bool recorded = false;  // the change needs its entry
};

class Run {
public:
  Run(ReleaseProject& project, const ReleasePlan& plan, RunObserver& observer)
      : project_(project),
        plan_(plan),
        observer_(observer),
        folder_(*plan.folderAccess),
        nameNow_(plan.files.size(), Name::old) {
    inodeNow_.reserve(plan.files.size());
    for (const PlannedFile& file : plan.files) inodeNow_.push_back(file.inode);
  }

  // Goes through the plan's steps; false when stopped after a file.
  bool go() {
    int count = 0;
    for (const RenameStep& step : plan_.order) count += step.stage != Stage::fromTemporary;
    int done = 0;
    bool inCycle = false;
    for (size_t at = 0; at < plan_.order.size();) {
      std::vector<PreparedStep> group;
      size_t bytes = 0;
      try {
        for (; at < plan_.order.size() && group.size() < kGroupFiles && bytes < kGroupBytes; ++at) {
          group.push_back(prepare(plan_.order[at]));
          bytes += group.back().newHead.size() + 256;
        }
      } catch (const IoError&) {
        // The run stops at that file, with the files before it done.
        syncGroup(group);
        for (PreparedStep& prepared : group) carryOut(prepared);
        throw;
      }
      syncGroup(group);
      for (PreparedStep& prepared : group) {
        carryOut(prepared);
        if (prepared.step->stage == Stage::toTemporary) inCycle = true;
        if (prepared.step->stage == Stage::fromTemporary) inCycle = false;
        if (prepared.step->stage != Stage::fromTemporary) ++done;
        // A stop waits for the end of a cycle, so that no file is left under its
        // temporary name.
        if (!inCycle && project_.onProgress && !project_.onProgress(done, count)) return false;
      }
    }
    return true;
  }

  const std::string& nameNow(size_t file) const {
    const PlannedFile& planned = plan_.files[file];
    switch (nameNow_[file]) {
      case Name::old: break;
      case Name::via: return planned.viaName();
      case Name::fresh: return planned.newName;
    }
    return planned.oldName;
  }

private:
  using Stage = RenameStep::Stage;
  // Which of its names a file has as the run goes.
  enum class Name : uint8_t { old, via, fresh };

  const PlannedFile& fileOf(const RenameStep& step) const {
    return plan_.files[static_cast<size_t>(step.file)];
  }

  PreparedStep prepare(const RenameStep& step) {
    PreparedStep prepared;
    prepared.step = &step;
    const PlannedFile& file = fileOf(step);
    if (step.stage == Stage::fromTemporary || !file.writesTag) return prepared;
    const std::string& name = nameNow(static_cast<size_t>(step.file));
    perform(name, "while writing its tag", [&] { prepareTags(file, name, prepared); });
    return prepared;
  }

  // The plan's own open file when it kept one, else the file opened again; either way
  // checked to be the file the plan looked at, under the name it had.
  std::shared_ptr<platform::File> openChecked(const PlannedFile& file, const std::string& name) {
    const platform::FileIdentity planned = plannedIdentity(file);
    std::shared_ptr<platform::File> opened = file.opened;
    if (!opened) {
      std::optional<platform::File> again;
      if (const int failure = folder_.open(name, true, again)) {
        const ErrorKind kind = errorKind(failure);
        if (kind == ErrorKind::notFound || kind == ErrorKind::notAFile) throwReplaced(name);
        throw IoError::fromErrno(failure);
      }
      opened = std::make_shared<platform::File>(std::move(*again));
      if (!opened->identity().sameFile(planned)) throwReplaced(name);
    }
    // The name still leads to the file the plan opened (so the look at the name is a
    // look at the open file), untouched since by its size and time. Where its change
    // time tells and has stayed, the plan's own open file is enough: a rename, a new or
    // removed link, a write or a new mode would all have set that time.
    platform::FileIdentity now;
    bool untouched = false;
    if (file.opened && file.changed != 0) {
      now = opened->identity();
      untouched = now.changed == file.changed && now.links > 0 && now.unchangedSince(planned);
    }
    if (!untouched && (folder_.identityOf(name, now) != 0 || !now.unchangedSince(planned)))
      throwReplaced(name);
    // The read-only rule holds at the moment of the write, as for any open.
    if (!now.ownerMayWrite) throw IoError::ofKind(ErrorKind::accessDenied);
    links_ = now.links;
    return opened;
  }

  void prepareTags(const PlannedFile& file, const std::string& name, PreparedStep& prepared) {
    std::shared_ptr<platform::File> opened = openChecked(file, name);
    // The tags are read and rendered into the run's own room, kept from file to file.
    std::string& oldHead = scratch_.oldTag;
    std::string& newHead = scratch_.newTag;
    oldHead.clear();
    newHead.clear();
    if (file.coversHead()) {
      id3v2::planUpdate(*opened, file.id3v2Values(), file.addsTags, scratch_);
      if (scratch_.route != id3v2::Route::inPlace && scratch_.route != id3v2::Route::copy)
        throwReplaced(name);
    }
    // The same file, untouched by its size and time; one whose tag is rewritten is
    // known by its bytes as well, which are read anyway. (An ID3v1 block alone is
    // written from the block the plan read.)
    const std::string tail = file.coversHead() || !file.hasId3v1 ? fingerprintedTail(*opened)
                                                                 : std::string(file.oldId3v1());
    const Fingerprints before = contentFingerprints(oldHead, tail);
    if (before.whole != file.fingerprint) throwReplaced(name);

    prepared.block = id3v1BlockOf(file);
    const auto size = static_cast<int64_t>(file.size);
    const int64_t keepTo = file.hasId3v1 ? size - static_cast<int64_t>(id3v1::kBlockSize) : size;
    prepared.blockAt = keepTo;
    TagChange& change = prepared.change;
    change.file = prepared.step->file;
    change.newSize = size - static_cast<int64_t>(oldHead.size()) +
                     static_cast<int64_t>(newHead.size()) +
                     (file.addsTags ? static_cast<int64_t>(id3v1::kBlockSize) : 0);
    const Fingerprints after =
        contentFingerprints(newHead, prepared.block.empty() ? tail : prepared.block);
    change.newFingerprint = after.whole;
    change.newInode = file.inode;
    if (file.coversHead()) {
      change.recipe = id3v2::recipeFor(oldHead, newHead);
      change.oldHeadFingerprint = before.head;
      change.newHeadFingerprint = after.head;
    }
    // A file with other names gets a copy, so that they keep their bytes; so does a tag
    // that cannot be written in place in an order that a kill leaves undoable.
    if (file.coversHead() && newHead.size() == oldHead.size())
      prepared.order = id3v2::inPlaceWriteOrder(change.recipe, oldHead.size());
    change.writeOrder = static_cast<uint8_t>(prepared.order);
    const bool throughCopy = file.hardLinked || links_ > 1 || newHead.size() != oldHead.size() ||
                             prepared.order == id3v2::WriteOrder::neither;
    if (throughCopy) {
      prepared.copy.emplace(opened->prepareReplacement(plan_.folder + name,
                                                       static_cast<int64_t>(oldHead.size()), keepTo,
                                                       newHead, prepared.block));
      change.newInode = prepared.copy->file().identity().inode;
      prepared.block.clear();
    } else if (newHead.size() > kHeldTag) {
      // A large tag is not held through the group's sync: it is rendered again when it
      // is written, and known by its fingerprint.
      prepared.renderAgain = true;
    } else {
      prepared.newHead = newHead;
    }
    prepared.recorded = file.coversHead() || throughCopy || file.addsTags;
    prepared.file = std::move(opened);
  }

  // Every entry of the group, then every copy of the group, is on the disk before any
  // file of the group changes.
  void syncGroup(std::vector<PreparedStep>& group) {
    std::vector<TagChange> changes;
    std::vector<platform::File*> toSync;
    for (PreparedStep& prepared : group) {
      if (prepared.recorded) changes.push_back(prepared.change);
      if (prepared.copy) toSync.push_back(&prepared.copy->file());
    }
    if (!changes.empty()) {
      if (platform::File* journal = observer_.beforeChanges(changes)) toSync.push_back(journal);
    }
    if (!toSync.empty()) platform::SyncTogether(toSync);
  }

  void carryOut(PreparedStep& prepared) {
    const RenameStep& step = *prepared.step;
    const PlannedFile& file = fileOf(step);
    const auto index = static_cast<size_t>(step.file);
    const std::string& name = nameNow(index);
    if (step.stage != Stage::fromTemporary) project_.setStatus("Creating ", file.newName);
    if (prepared.file) {
      perform(name, "while writing its tag", [&] { writeTags(file, prepared); });
      inodeNow_[index] = prepared.change.newInode;
      ++project_.lastRun.tagsWritten;
      observer_.afterStep(RunStep::tagWritten, &file);
    }
    if (!file.renames) return;
    const std::string& from = step.stage == Stage::fromTemporary ? file.viaName() : name;
    const std::string& to = step.stage == Stage::toTemporary ? file.viaName() : file.newName;
    perform(name, "while renaming it to", file.newName, [&] {
      // A name looked at for the tag just now (or that its copy took) needs no second look.
      platform::FileIdentity named;
      if (!(prepared.file && step.stage != Stage::fromTemporary) &&
          (folder_.identityOf(from, named) != 0 || named.inode != inodeNow_[index] ||
           named.device != file.device))
        throwReplaced(from);
      if (const int failure = folder_.rename(from, to)) throw IoError::fromErrno(failure);
    });
    nameNow_[index] = step.stage == Stage::toTemporary ? Name::via : Name::fresh;
    if (step.stage != Stage::toTemporary) ++project_.lastRun.renamed;  // a cycle counts once
    observer_.afterStep(RunStep::renamed, &file, step.stage);
  }

  void writeTags(const PlannedFile& file, PreparedStep& prepared) {
    if (prepared.copy) {
      prepared.copy->putInPlace(true);
      prepared.copy.reset();
      // The replaced bytes are let go now, not with the plan at the end of the run, so
      // that the copies still to come can reuse their memory. They are no file's bytes
      // any more, so nothing that closing them reports is of the run's concern.
      try {
        prepared.file->close();
      } catch (const IoError&) {
      }
      return;
    }
    platform::File& opened = *prepared.file;
    std::string_view newHead = prepared.newHead;
    if (prepared.renderAgain) {
      id3v2::planUpdate(opened, file.id3v2Values(), false, scratch_);
      if (contentFingerprint(scratch_.newTag, {}) != prepared.change.newHeadFingerprint)
        throwReplaced(file.oldName);
      newHead = scratch_.newTag;
    }
    if (!newHead.empty()) id3v2::writeInPlace(opened, newHead, prepared.order);
    if (prepared.block.empty()) return;
    try {
      opened.writeAllAt(prepared.blockAt, prepared.block.data(), prepared.block.size());
    } catch (...) {
      // A block cut short by a full disk at the end of a file would read as no tag.
      if (file.addsTags) opened.truncate(static_cast<int64_t>(file.size));
      throw;
    }
  }

  ReleaseProject& project_;
  const ReleasePlan& plan_;
  RunObserver& observer_;
  const platform::FolderScan& folder_;
  std::vector<Name> nameNow_;       // each file's name as the run goes
  std::vector<uint64_t> inodeNow_;  // and its inode, which a copy changes
  uint64_t links_ = 1;              // of the file last opened for its tags
  id3v2::Update scratch_;           // room for one file's old and new tag
};

// Between the steps over the whole release of a long table (the record's head, the
// NFO file), the window is let handle its events, with no file done yet.
void between(const ReleaseProject& project, size_t files) {
  constexpr size_t kFilesBetweenEvents = 4096;
  if (project.onProgress && files >= kFilesBetweenEvents)
    (void)project.onProgress(0, static_cast<int>(files));
}

// Every file the run may touch, under the name it has now.
void writePlaylist(TextFileWriter& playlist, const ReleasePlan& plan, const Run& run) {
  for (size_t i = 0; i < plan.files.size(); ++i)
    if (plan.files[i].present) playlist.writeLine(run.nameNow(i));
  playlist.close();
}

// The names of the files the run touched once it is over, in table order.
std::vector<std::string_view> finalNames(const ReleasePlan& plan) {
  std::vector<std::string_view> names;
  names.reserve(plan.files.size());
  for (const PlannedFile& file : plan.files)
    if (file.present) names.push_back(file.finalName());
  return names;
}

}  // namespace

void runPlan(ReleaseProject& project, const ReleasePlan& plan, RunObserver& observer) {
  const std::string& folder = plan.folder;
  RunCounts& counts = project.lastRun;
  counts = {};
  // The text files' temporary files are made first, so that a folder that cannot be
  // written stops the run before it has changed anything.
  std::optional<TextFileWriter> playlist, nfo;
  if (!plan.playlistName.empty()) {
    perform(plan.playlistName, "while creating the playlist",
            [&] { playlist.emplace(folder + plan.playlistName); });
  }
  if (!plan.nfoName.empty()) {
    perform(plan.nfoName, "while writing the NFO file",
            [&] { nfo.emplace(folder + plan.nfoName); });
  }
  observer.beforeFirstChange(plan);
  between(project, plan.files.size());

  if (nfo) {
    perform(plan.nfoName, "while writing the NFO file", [&] {
      keepScratchCopy(project);
      for (int line = 1; line <= plan.nfoLines; ++line)
        project.setStatus("Writing NFO. Line " + std::to_string(line));
      nfo->writeText(plan.nfoText);
      nfo->close();
    });
    counts.nfoWritten = true;
    observer.afterStep(RunStep::nfoWritten, nullptr);
    between(project, plan.files.size());
  }

  bool finished = true;
  std::optional<Run> run;
  if (plan.folderAccess) {
    run.emplace(project, plan, observer);
    finished = run->go();
  }
  if (playlist && run) {
    perform(plan.playlistName, "while writing the playlist",
            [&] { writePlaylist(*playlist, plan, *run); });
    counts.playlistWritten = true;
    observer.afterStep(RunStep::playlistWritten, nullptr);
  }
  // Last, over the bytes and names that the tracks have now; a run stopped half way
  // leaves it to Finish.
  if (!plan.sfvName.empty() && finished) {
    project.setStatus("Writing SFV file " + plan.sfvName);
    perform(plan.sfvName, "while writing the SFV file",
            [&] { writeSfv(folder, plan.sfvName, finalNames(plan)); });
    observer.afterStep(RunStep::sfvWritten, nullptr);
  }
  observer.afterRun(finished);
  project.setStatus(finished ? "All Done." : "Stopped.");
}

void makeRelease(ReleaseProject& project) {
  RecordPlace place = recordPlaceOf(project.sourceFolder);
  // What a run or an undo cut short left in the folder goes once the plan has listed
  // it, so that the folder is listed only once.
  const std::optional<platform::FolderLock> lock = lockFolder(place, false);
  if (offerToFinishRelease(project)) {
    if (lock) removeLeftovers(place, leftoversIn(place));
    return;
  }
  const ReleasePlan plan = planRelease(project, true);
  if (lock) removeLeftovers(place, plan.leftovers);
  if (plan.stopped) return project.setStatus("Stopped.");
  if (plan.blocked()) throw IoError(kErrorInvalidParameter, cannotStartMessage(plan));
  if (!confirmed()) return;
  // A run that changes nothing (every file named and tagged as it is to be, no text
  // file to write) leaves the records of the folder's earlier runs as they are.
  const bool changesNothing = plan.order.empty() && plan.nfoName.empty() &&
                              plan.playlistName.empty() && plan.sfvName.empty();
  if (place.recordPath.empty() || changesNothing) {  // nothing to change or record
    RunObserver nobody;
    return runPlan(project, plan, nobody);
  }
  RunRecorder recorder(project, std::move(place));
  runPlan(project, plan, recorder);
  const int dropped = recorder.droppedRuns();
  if (dropped > 0)
    platform::MessageBoxA(
        "To keep all release records under 2 GiB, " +
            (dropped == 1 ? std::string("the record of 1 older run was removed; that run")
                          : "the records of " + std::to_string(dropped) +
                                " older runs were removed; those runs") +
            " can no longer be undone.",
        "Make Release", platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace quaverly
