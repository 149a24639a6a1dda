#include "release/ReleaseBuilder.h"

#include <optional>
#include <string>

#include "project/ReleaseProject.h"
#include "core/TextUtil.h"
#include "naming/FileNaming.h"
#include "platform/Platform.h"
#include "release/NfoRenderer.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

bool confirmed() {
  return platform::MessageBoxA("Are you sure you wish to continue?", "Warning",
                               platform::MB_YESNO | platform::MB_ICONINFORMATION) ==
         platform::IDYES;
}

void rewriteTag(ReleaseProject& project, const std::string& path, const TrackRow& row) {
  // Valid and Error are not looked at: a file that is missing or has no tag keeps its
  // bytes, and only a failure of the file system itself stops the run.
  TMP3Info& mp3 = project.mp3;
  mp3.setFilename(path);
  mp3.setAlbum(row.remix);
  mp3.setArtist(row.artist);
  mp3.setComment(project.id3Comment);
  mp3.setTitle(row.title);
  mp3.setYear(project.id3Year);
  mp3.Save();
}

}  // namespace

void makeRelease(ReleaseProject& project) {
  if (!confirmed()) return;

  const std::string folder = AddTrailingBackslash(project.sourceFolder);
  std::optional<TextFileWriter> playlist;
  if (project.createPlaylist) playlist.emplace(folder + project.playlistName);

  if (project.writeNfo) render(project);

  // Two path buffers that keep the folder and only change the name after it.
  std::string oldPath = folder, newPath = folder;
  const int count = project.tracks.count();
  for (int r = 1; r <= count; ++r) {
    const TrackRow& row = project.tracks.rowAt(r);
    const std::string name = newName(project.naming, row);
    project.setStatus("Creating " + name);

    oldPath.replace(folder.size(), std::string::npos, row.oldName);
    if (project.writeId3) rewriteTag(project, oldPath, row);

    // The rename never replaces a file; when it fails the file keeps its old name and
    // the run goes on, so its result is not looked at.
    newPath.replace(folder.size(), std::string::npos, name);
    platform::MoveFileA(oldPath, newPath);

    if (playlist) playlist->writeLine(name);
    if (project.onProgress && !project.onProgress(r, count)) {
      if (playlist) playlist->close();
      project.setStatus("Stopped.");
      return;
    }
  }

  if (playlist) playlist->close();
  project.setStatus("All Done.");
}

}  // namespace quaverly
