// The engine's peak memory over a release of 100,000 rows (tags, renames, playlist and
// the record), in a process of its own: its peak once the folder is made and prepared,
// and its peak once Make Release is done. The difference is what the release costs.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "SparseFiles.h"
#include "actions/MakeRelease.h"
#include "actions/Prepare.h"
#include "naming/TrackTable.h"
#include "project/ReleaseProject.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"

namespace {

using namespace quaverly;

constexpr int kRows = 100000;

double peakMib() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int measure() {
  test::FakeDesktop desktop;  // the program in a folder of its own, every question answered Yes
  test::TempDir music;
  char name[32];
  for (int i = 1; i <= kRows; ++i) {
    std::snprintf(name, sizeof name, "Track %06d.mp3", i);
    bench::writeSparseMp3(music.native(name), 4096);
  }
  ReleaseProject project;
  project.sourceFolder = music.path();
  project.writeNfo = false;
  project.createPlaylist = true;
  project.naming.groupId = "kv98";
  prepare(project);
  const double prepared = peakMib();
  makeRelease(project);
  const double released = peakMib();
  std::printf(
      "Peak memory over %d rows: %.1f MiB prepared, %.1f MiB after Make Release (%s); "
      "the release added %.1f MiB (target: the engine at most 64 MiB)\n",
      kRows, prepared, released, project.statusText.c_str(), released - prepared);
  return project.statusText == "All Done." ? 0 : 1;
}

}  // namespace

int main() {
  std::fflush(stdout);
  const pid_t child = ::fork();
  if (child == 0) {
    const int result = measure();
    std::fflush(stdout);
    ::_exit(result);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
