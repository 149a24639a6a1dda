#pragma once
// The renames of a release, noted before it runs, so that a benchmark can put every
// file back under its old name between iterations, outside the timed part.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "SparseFiles.h"
#include "actions/MakeRelease.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "project/ReleaseProject.h"
#include "support/TempDir.h"

namespace quaverly::bench {

struct RenameBack {
  std::vector<std::string> oldPaths, newPaths;  // native

  // Every row of the prepared `project`, whose files are in `music`.
  void note(const test::TempDir& music, const ReleaseProject& project) {
    for (int r = 1; r <= project.tracks.count(); ++r) {
      const TrackRow row = project.tracks.row(r);
      oldPaths.push_back(music.native(row.oldName));
      newPaths.push_back(music.native(newName(project.naming, row)));
    }
  }

  void reset() const {
    for (size_t i = 0; i < newPaths.size(); ++i) renameOrThrow(newPaths[i], oldPaths[i]);
  }
};

// Make Release through the engine alone in every iteration, the files put back between.
inline void engineReleases(benchmark::State& state, ReleaseProject* project,
                           const RenameBack* files) {
  for (auto _ : state) {
    makeRelease(*project);
    state.PauseTiming();
    files->reset();
    state.ResumeTiming();
  }
  if (project->statusText != "All Done.") state.SkipWithError("the run did not finish");
}

}  // namespace quaverly::bench
