#include "actions/FolderActions.h"

#include <optional>

#include "actions/MakeRelease.h"
#include "actions/Prepare.h"
#include "actions/UndoRelease.h"
#include "core/TextUtil.h"
#include "platform/FolderLock.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"
#include "release/RecordPlace.h"

namespace quaverly {

namespace {

void finishRelease(ReleaseProject& project) {
  // As for Make Release and Undo: one window at a time on the folder, and the temporary
  // files that the cut-short run left there are taken away first.
  const std::optional<platform::FolderLock> lock = lockFolder(recordPlaceOf(project.sourceFolder));
  if (offerToFinishRelease(project)) return;
  const std::string& folder = project.sourceFolder;
  throw IoError(
      errorCode(ErrorKind::notFound),
      DirectoryExists(RemoveTrailingBackslash(folder))
          ? "There is no interrupted release to finish in " + folder
          : "Cannot finish the release in " + folder +
                ": the folder is gone. Put it back where it was, then press Finish again");
}

void run(ReleaseProject& project, FolderAction action) {
  switch (action) {
    case FolderAction::makeRelease: return makeRelease(project);
    case FolderAction::finishRelease: return finishRelease(project);
    case FolderAction::undoRelease: return undoRelease(project);
  }
}

}  // namespace

void runOverFolder(ReleaseProject& project, FolderAction action) {
  const RowsByFile before = rowsByFile(project);
  try {
    run(project, action);
  } catch (...) {
    relist(project, before);  // what was done before the error is on disk too
    throw;
  }
  relist(project, before);
}

}  // namespace quaverly
