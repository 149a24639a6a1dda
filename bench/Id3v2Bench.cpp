// Make Release over 2,000 files that carry padded ID3v2.3 tags (a picture, the usual
// text frames): files of 8 MiB against files of 64 KiB, where a run that writes the
// new tags in place costs the same whatever the size of the audio behind them, and
// the run with ID3v2 updates against the same run with them off. The runs take turns
// in one process; the summary lines give the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "SparseFiles.h"
#include "actions/MakeRelease.h"
#include "actions/Prepare.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "project/ReleaseProject.h"
#include "support/FakeDesktop.h"
#include "support/Id3v2Bytes.h"
#include "support/TempDir.h"

namespace {

using namespace quaverly;
using test::TempDir;

constexpr int kFiles = 2000;
constexpr int64_t kSmall = int64_t{64} << 10, kLarge = int64_t{8} << 20;

std::string paddedTag() {
  std::string picture("\0image/jpeg\0\x03\0", 14);
  picture.append(2048, '\x5A');
  return test::id3v2Tag(3,
                        test::id3v2Frame(3, "TIT2", test::textBody(0, "Old Title")) +
                            test::id3v2Frame(3, "TPE1", test::textBody(0, "Old Artist")) +
                            test::id3v2Frame(3, "TALB", test::textBody(0, "Old Album")) +
                            test::id3v2Frame(3, "APIC", picture),
                        1024);
}

struct Folder {
  TempDir music;
  ReleaseProject project;
  std::vector<std::string> oldPaths, newPaths;  // native, for the reset

  explicit Folder(int64_t fileSize) {
    const std::string tag = paddedTag();
    char name[32];
    for (int i = 1; i <= kFiles; ++i) {
      std::snprintf(name, sizeof name, "Track %04d.mp3", i);
      bench::writeSparseMp3(music.native(name), fileSize, tag);
    }
    project.sourceFolder = music.path();
    project.writeNfo = false;
    project.createPlaylist = true;
    project.naming.groupId = "kv98";
    project.id3Comment = "benchmark";
    prepare(project);
    if (project.tracks.count() != kFiles) throw std::runtime_error("prepare missed files");
    for (int r = 1; r <= kFiles; ++r) {
      const TrackRow row = project.tracks.row(r);
      oldPaths.push_back(music.native(row.oldName));
      newPaths.push_back(music.native(newName(project.naming, row)));
    }
  }
};

void makeReleaseRun(benchmark::State& state, Folder* folder, bool id3v2) {
  folder->project.writeId3v2 = id3v2;
  for (auto _ : state) {
    makeRelease(folder->project);
    state.PauseTiming();
    for (size_t i = 0; i < folder->newPaths.size(); ++i)
      bench::renameOrThrow(folder->newPaths[i], folder->oldPaths[i]);
    state.ResumeTiming();
  }
  if (folder->project.statusText != "All Done.") state.SkipWithError("the run did not finish");
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initializeTakingTurns(argc, argv)) return 1;

  test::FakeDesktop desktop;  // the program in a folder of its own, every question answered Yes
  Folder small(kSmall), large(kLarge);
  bench::RatioReporter reporter;
  reporter.run({benchmark::RegisterBenchmark("Id3v2/2000x8MiB", makeReleaseRun, &large, true),
                benchmark::RegisterBenchmark("Id3v2/2000x64KiB", makeReleaseRun, &small, true),
                benchmark::RegisterBenchmark("Id3v1Only/2000x64KiB", makeReleaseRun, &small, false),
                benchmark::RegisterBenchmark("Id3v1Only/2000x8MiB", makeReleaseRun, &large, false)},
               3, 7);

  reporter.printRatio("ID3v2 8 MiB / 64 KiB", "Id3v2/2000x8MiB", "Id3v2/2000x64KiB",
                      " (target 1.3 or less)");
  reporter.printRatio("ID3v2 on / off, 64 KiB", "Id3v2/2000x64KiB", "Id3v1Only/2000x64KiB",
                      " (target 1.6 or less)");
  reporter.printRatio("ID3v2 on / off, 8 MiB", "Id3v2/2000x8MiB", "Id3v1Only/2000x8MiB",
                      " (target 1.6 or less)");
  return 0;
}
