#pragma once

namespace quaverly {

struct ReleaseProject;

// The window's actions that change the files of the folder.
enum class FolderAction {
  makeRelease,    // makeRelease, with its offer to finish an interrupted run
  finishRelease,  // finish the interrupted run on record, after asking
  undoRelease,    // undoRelease
};

// Runs `action` and then lists the folder again into the table (relist), each file
// keeping the cells of its row whatever its name became, so that the preview and its
// findings are about what is on disk; also when the action stops half way on an error,
// which then passes on. Finishing throws IoError naming the folder when no interrupted
// run is on record for it (the folder is gone, or the run was finished or undone).
void runOverFolder(ReleaseProject& project, FolderAction action);

}  // namespace quaverly
