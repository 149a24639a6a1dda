// Finishing an interrupted run: what its record still owes, done with the recorded
// names and values, wherever each file is now.
#include "actions/MakeRelease.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/RunRecorder.h"
#include "platform/FolderScan.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/FolderMoves.h"
#include "release/RecordPlace.h"
#include "release/RecordedFiles.h"
#include "release/RecordedRuns.h"
#include "release/ReleasePlan.h"
#include "release/SfvFile.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

using State = FoundFile::State;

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
        problems.push_back(recorded.oldName +
                           (now.state == State::missing
                                ? ": not found in the folder; left as it is."
                                : ": " + now.name + " was changed since; left as it is."));
      continue;
    }
    PlannedFile file = recorded;
    file.oldName = now.name;
    file.newName = recorded.finalName();
    file.renames = file.oldName != file.newName;
    file.setViaName({});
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
    if (file.renames)
      moves.add(static_cast<int32_t>(i), file.oldName, file.newName);
    else
      rest.order.push_back({static_cast<int32_t>(i), RenameStep::Stage::direct});
  }
  const auto nameOf = [&rest](int32_t i) { return rest.files[static_cast<size_t>(i)].oldName; };
  const std::vector<RenameStep> renames = moves.order(problems, nameOf);
  std::vector<bool> moving(rest.files.size(), false);
  for (const RenameStep& step : renames) moving[static_cast<size_t>(step.file)] = true;
  for (size_t i = 0; i < rest.files.size(); ++i) {
    PlannedFile& file = rest.files[i];
    if (file.renames && !moving[i]) {
      file.renames = false;
      if (file.writesTag)
        rest.order.push_back({static_cast<int32_t>(i), RenameStep::Stage::direct});
    }
  }
  for (const RenameStep& step : renames) {
    rest.order.push_back(step);
    if (step.stage == RenameStep::Stage::toTemporary) {
      PlannedFile& file = rest.files[static_cast<size_t>(step.file)];
      file.setViaName(moves.temporaryName(file.row));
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
      writeTextFile(path, head.nfoText);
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
      writeTextFile(path, lines);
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
      writeSfv(folder, head.sfv.name, {names.begin(), names.end()});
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

}  // namespace

bool offerToFinishRelease(ReleaseProject& project) {
  using namespace platform;
  // A finished run (the usual case) is told by its entries; only an interrupted one is
  // read with its files, to be finished.
  NewestRun newest =
      loadNewestRun(project.sourceFolder, project.keepingAlive(), record::HeadFiles::counted);
  setAsideDamaged(newest.damaged, "Make Release", "Make Release goes on without it.");
  if (newest.run.usable() && !newest.run.finished)
    newest.run = loadNewestRun(project.sourceFolder, project.keepingAlive()).run;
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
                  MB_YESNO | MB_ICONQUESTION) == IDYES) {
    // The temporary files that the cut-short run left in the folder go first (a caller
    // whose lock did not take them away leaves that to here).
    removeLeftovers(loaded.place, leftoversIn(loaded.place));
    finishRecordedRun(project, loaded);
  }
  return true;
}

}  // namespace quaverly
