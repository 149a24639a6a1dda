#include "release/ReleaseBuilder.h"

#include <cerrno>
#include <optional>
#include <string>

#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoRenderer.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseRun.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr int kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER

bool confirmed() {
  return platform::MessageBoxA("Are you sure you wish to continue?", "Warning",
                               platform::MB_YESNO | platform::MB_ICONINFORMATION) ==
         platform::IDYES;
}

// Runs one step; a failure leaves with the name of what was being done and to which file.
template <class Step>
void perform(const std::string& name, const std::string& doing, Step&& step) {
  try {
    step();
  } catch (const IoError& error) {
    throw IoError(error.code(),
                  "Make Release stopped at " + name + " " + doing + ": " + error.what());
  }
}

void writeTag(ReleaseProject& project, const std::string& path, const PlannedFile& file) {
  TMP3Info& mp3 = project.mp3;
  mp3.setFilename(path);
  // The plan saw a tag in this file; one that is gone now was changed behind the run.
  if (!mp3.Valid()) throw IoError(ENOENT, "the file is gone or no longer holds an ID3 tag");
  mp3.setAlbum(file.album);
  mp3.setArtist(file.artist);
  mp3.setComment(file.comment);
  mp3.setTitle(file.title);
  mp3.setYear(file.year);
  mp3.Save();
}

void rename(const std::string& from, const std::string& to) {
  if (!platform::MoveFileA(from, to)) throw IoError::fromErrno(errno);
}

// Every file the run may touch, under the name it has now: the new name up to `done`
// files that were renamed, the old name after them.
void writePlaylist(TextFileWriter& playlist, const ReleasePlan& plan, size_t done) {
  for (size_t i = 0; i < plan.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    if (file.present) playlist.writeLine(i < done ? file.finalName() : file.oldName);
  }
  playlist.close();
}

}  // namespace

void runPlan(ReleaseProject& project, const ReleasePlan& plan, RunObserver& observer) {
  const std::string& folder = plan.folder;
  // The playlist's temporary file is made first, so that a folder that cannot be
  // written stops the run before it has changed anything.
  std::optional<TextFileWriter> playlist;
  if (!plan.playlistName.empty()) {
    perform(plan.playlistName, "while creating the playlist",
            [&] { playlist.emplace(folder + plan.playlistName); });
  }
  observer.beforeFirstChange(plan);

  if (!plan.nfoName.empty()) {
    perform(plan.nfoName, "while writing the NFO file", [&] { render(project); });
    observer.afterStep(RunStep::nfoWritten, nullptr);
  }

  // Two path buffers that keep the folder and only change the name after it.
  std::string oldPath = folder, newPath = folder;
  const int count = static_cast<int>(plan.files.size());
  size_t done = 0;
  bool stopped = false;
  for (const PlannedFile& file : plan.files) {
    project.setStatus("Creating " + file.newName);
    oldPath.replace(folder.size(), std::string::npos, file.oldName);
    if (file.writesTag) {
      perform(file.oldName, "while writing its tag", [&] { writeTag(project, oldPath, file); });
      observer.afterStep(RunStep::tagWritten, &file);
    }
    if (file.renames) {
      newPath.replace(folder.size(), std::string::npos, file.newName);
      perform(file.oldName, "while renaming it to " + file.newName,
              [&] { rename(oldPath, newPath); });
      observer.afterStep(RunStep::renamed, &file);
    }
    ++done;
    if (project.onProgress && !project.onProgress(file.row, count)) {
      stopped = true;
      break;
    }
  }

  if (playlist) {
    perform(plan.playlistName, "while writing the playlist",
            [&] { writePlaylist(*playlist, plan, done); });
    observer.afterStep(RunStep::playlistWritten, nullptr);
  }
  observer.afterRun(!stopped);
  project.setStatus(stopped ? "Stopped." : "All Done.");
}

void makeRelease(ReleaseProject& project) {
  const ReleasePlan plan = planRelease(project);
  if (plan.blocked()) throw IoError(kInvalidParameter, cannotStartMessage(plan));
  if (!confirmed()) return;
  RunObserver nobody;
  runPlan(project, plan, nobody);
}

}  // namespace quaverly
