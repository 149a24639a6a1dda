#include "release/ReleaseBuilder.h"

#include <array>
#include <cerrno>
#include <optional>
#include <string>

#include "core/Latin1Text.h"
#include "id3/Id3v1Block.h"
#include "id3/Id3v2Update.h"
#include "id3/MP3Info.h"
#include "platform/File.h"
#include "platform/IoError.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoRenderer.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseRecord.h"
#include "release/ReleaseRun.h"
#include "release/RunRecorder.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr int kInvalidParameter = 87;  // ERROR_INVALID_PARAMETER
constexpr uint8_t kOtherGenre = 12;    // what a new tag component starts with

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

void writeId3v1(ReleaseProject& project, const std::string& path, const PlannedFile& file,
                RunObserver& observer) {
  TMP3Info& mp3 = project.mp3;
  mp3.setFilename(path);
  // The plan saw a tag in this file; one that is gone now was changed behind the run.
  if (!mp3.Valid()) throw IoError(ENOENT, "the file is gone or no longer holds an ID3 tag");
  // The tag component takes bytes; ID3v1 holds Latin-1, as every player reads it.
  mp3.setAlbum(toLatin1(file.album).bytes);
  mp3.setArtist(toLatin1(file.artist).bytes);
  mp3.setComment(toLatin1(file.comment).bytes);
  mp3.setTitle(toLatin1(file.title).bytes);
  mp3.setYear(toLatin1(file.year).bytes);
  const id3v1::Block block = mp3.BlockToSave();
  const std::array<char, 128>& old = mp3.ReadBlock();
  observer.beforeTagChange(file, {TagChange::Kind::id3v1, std::string_view(old.data(), old.size()),
                                  std::string_view(block.data(), block.size()), file.size});
  mp3.Save();
}

void writeId3v2(const std::string& path, const PlannedFile& file, RunObserver& observer) {
  platform::File opened(path, platform::OpenMode::readWrite);
  // A fresh look, since the file may have changed since the plan; what it finds now is
  // written, as long as it is still a tag that can be.
  const id3v2::Update update = id3v2::planUpdate(opened, file.id3v2Values, false);
  if (update.path == id3v2::Path::none || update.path == id3v2::Path::kept)
    throw IoError(ENOENT, "its ID3v2 tag is gone or has changed since Make Release looked at it");
  observer.beforeTagChange(file,
                           {TagChange::Kind::id3v2, update.oldTag, update.newTag, opened.size()});
  id3v2::applyUpdate(opened, path, update);
}

// A file without any tag: an ID3v1 block of the run's values with the genre a new tag
// component starts with, and an ID3v2 tag when the plan says so.
void addTags(const std::string& path, const PlannedFile& file, RunObserver& observer) {
  const auto latin1 = [](const std::string& text) { return toLatin1(text).bytes; };
  const id3v1::Block block =
      id3v1::build({id3v1::kMarkerText, latin1(file.title), latin1(file.artist), latin1(file.album),
                    latin1(file.year), latin1(file.comment), kOtherGenre});
  observer.beforeTagChange(file, {TagChange::Kind::added, {}, {}, file.size});
  id3v2::addTags(path, block, file.id3v2Values, file.id3v2 == id3v2::Path::copy);
}

// The ID3v2 tag first: a copy replaces the whole file, and the ID3v1 block at its end is
// then written in place like any other.
void writeTag(ReleaseProject& project, const std::string& path, const PlannedFile& file,
              RunObserver& observer) {
  if (file.addsTags) return addTags(path, file, observer);
  if (file.id3v2 == id3v2::Path::inPlace || file.id3v2 == id3v2::Path::copy)
    writeId3v2(path, file, observer);
  if (file.hasId3v1) writeId3v1(project, path, file, observer);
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

id3v1::Block id3v1BlockWritten(const PlannedFile& file, const id3v1::Block& old) {
  const auto latin1 = [](const std::string& text) { return toLatin1(text).bytes; };
  const auto genre = static_cast<uint8_t>(old[id3v1::kGenreOffset]);
  return id3v1::build({id3v1::kMarkerText, latin1(file.title), latin1(file.artist),
                       latin1(file.album), latin1(file.year), latin1(file.comment),
                       genre < GenreNames.size() ? genre : kOtherGenre});
}

void runPlan(ReleaseProject& project, const ReleasePlan& plan, RunObserver& observer) {
  const std::string& folder = plan.folder;
  RunCounts& counts = project.lastRun;
  counts = {};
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
    counts.nfoWritten = true;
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
      perform(file.oldName, "while writing its tag",
              [&] { writeTag(project, oldPath, file, observer); });
      ++counts.tagsWritten;
      observer.afterStep(RunStep::tagWritten, &file);
    }
    if (file.renames) {
      newPath.replace(folder.size(), std::string::npos, file.newName);
      perform(file.oldName, "while renaming it to " + file.newName,
              [&] { rename(oldPath, newPath); });
      ++counts.renamed;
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
    counts.playlistWritten = true;
    observer.afterStep(RunStep::playlistWritten, nullptr);
  }
  observer.afterRun(!stopped);
  project.setStatus(stopped ? "Stopped." : "All Done.");
}

void makeRelease(ReleaseProject& project) {
  if (offerToFinishRelease(project)) return;
  const ReleasePlan plan = planRelease(project);
  if (plan.stopped) return project.setStatus("Stopped.");
  if (plan.blocked()) throw IoError(kInvalidParameter, cannotStartMessage(plan));
  if (!confirmed()) return;
  RecordPlace place = recordPlaceOf(project.sourceFolder);
  if (place.recordPath.empty()) {  // no folder, so nothing to change or record
    RunObserver nobody;
    return runPlan(project, plan, nobody);
  }
  RunRecorder recorder(project, std::move(place));
  runPlan(project, plan, recorder);
}

}  // namespace quaverly
