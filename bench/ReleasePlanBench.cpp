// Planning a release over 10,000 files of 64 KiB (a look at each file: open, stat,
// read its last 128 bytes and its first 10, its audio at both ends, close) against the
// whole make-release run over the same files, which plans first and then writes the NFO,
// the tags, the names and the playlist; the plan without the audio facts against the
// plan; and the run with the SFV file against the run without it plus the CRC-32 of
// every file. All run in one process; the summary lines give the ratios.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "SparseFiles.h"
#include "actions/MakeRelease.h"
#include "actions/PlanRelease.h"
#include "actions/Prepare.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "release/SfvFile.h"
#include "support/TempDir.h"

namespace {

using quaverly::test::TempDir;

constexpr int kFiles = 10000;
constexpr int64_t kFileSize = int64_t{64} << 10;

// The folder and project that both benchmarks work on. Index i of oldPaths and newPaths belongs to
// table row i + 1, and the reset relies on the two staying in step.
struct Release {
  TempDir program, music;
  quaverly::ReleaseProject project;
  std::vector<std::string> oldPaths, newPaths;  // native, for the reset

  Release() {
    std::filesystem::copy_file(std::string(QUAVERLY_TEMPLATE_DIR) + "/velvet.qvt",
                               program.native("velvet.qvt"));
    char name[32];
    for (int i = 1; i <= kFiles; ++i) {
      std::snprintf(name, sizeof name, "Track %05d.MP3", i);
      quaverly::bench::writeSparseMp3(music.native(name), kFileSize);
    }
    project.sourceFolder = music.path();
    project.templateName = "velvet.qvt";
    project.createPlaylist = true;
    project.naming.groupId = "kv98";
    project.id3Comment = "benchmark";
    // The files must exist by now, since this fills the track table from the folder. The count
    // check matters because the loop below reads rows 1 to kFiles.
    quaverly::prepare(project);
    if (project.tracks.count() != kFiles) throw std::runtime_error("prepare missed files");
    for (int r = 1; r <= kFiles; ++r) {
      const quaverly::TrackRow row = project.tracks.row(r);
      oldPaths.push_back(music.native(row.oldName));
      // Worked out from the same naming options that the run uses. If those changed after this
      // point, the reset would look for files under names that the run never gave them.
      newPaths.push_back(music.native(quaverly::newName(project.naming, row)));
    }
  }
};

void planRun(benchmark::State& state, Release* release) {
  quaverly::platform::SetProgramPathForTesting(release->program.file("quaverly"));
  // Kept outside the loop because each plan is destroyed at the end of its iteration, inside the
  // timed part.
  size_t tagged = 0;
  for (auto _ : state) {
    const quaverly::ReleasePlan plan = quaverly::planRelease(release->project);
    tagged = static_cast<size_t>(plan.taggedCount);
    benchmark::DoNotOptimize(plan.files.data());
  }
  // A plan that passed over some files would do less work and make the ratio look better than it
  // is.
  if (tagged != kFiles) state.SkipWithError("the plan does not tag every file");
}

void planWithoutAudioRun(benchmark::State& state, Release* release) {
  quaverly::platform::SetProgramPathForTesting(release->program.file("quaverly"));
  for (auto _ : state) {
    const quaverly::ReleasePlan plan = quaverly::planReleaseWithoutAudio(release->project);
    benchmark::DoNotOptimize(plan.files.data());
  }
}

// The CRC-32 of every track, as the SFV file of a run takes it.
void crcRun(benchmark::State& state, Release* release) {
  for (auto _ : state) benchmark::DoNotOptimize(quaverly::filesCrc32(release->oldPaths).data());
}

void makeReleaseRun(benchmark::State& state, Release* release, bool withSfv) {
  release->project.createSfv = withSfv;
  quaverly::platform::SetProgramPathForTesting(release->program.file("quaverly"));
  quaverly::platform::SetMessageBoxHandler([](auto&&...) { return quaverly::platform::IDYES; });
  for (auto _ : state) {
    quaverly::makeRelease(release->project);
    state.PauseTiming();
    for (size_t i = 0; i < release->newPaths.size(); ++i)
      quaverly::bench::renameOrThrow(release->newPaths[i], release->oldPaths[i]);
    if (withSfv != std::filesystem::remove(release->music.native("!.sfv")))
      state.SkipWithError("the SFV file is not as asked");
    state.ResumeTiming();
  }
  quaverly::platform::SetMessageBoxHandler(nullptr);
  if (release->project.statusText != "All Done.") state.SkipWithError("the run did not finish");
}

}  // namespace

int main(int argc, char** argv) {
  if (!quaverly::bench::initializeTakingTurns(argc, argv)) return 1;

  Release release;
  quaverly::bench::RatioReporter reporter;
  reporter.run(
      {benchmark::RegisterBenchmark("MakeRelease/10000x64KiB", makeReleaseRun, &release, false),
       benchmark::RegisterBenchmark("MakeReleaseWithSfv/10000x64KiB", makeReleaseRun, &release,
                                    true),
       benchmark::RegisterBenchmark("Crc32/10000x64KiB", crcRun, &release),
       benchmark::RegisterBenchmark("PlanRelease/10000x64KiB", planRun, &release),
       benchmark::RegisterBenchmark("PlanWithoutAudio/10000x64KiB", planWithoutAudioRun, &release)},
      4, 5);
  quaverly::platform::SetProgramPathForTesting("");

  reporter.printRatio("plan / make-release", "PlanRelease/10000x64KiB", "MakeRelease/10000x64KiB",
                      " (target 0.6 or less)");
  reporter.printRatio("plan with audio facts / plan without", "PlanRelease/10000x64KiB",
                      "PlanWithoutAudio/10000x64KiB", " (target 1.2 or less)");
  const auto& seconds = reporter.seconds;
  if (seconds.count("MakeReleaseWithSfv/10000x64KiB") && seconds.count("MakeRelease/10000x64KiB") &&
      seconds.count("Crc32/10000x64KiB"))
    std::printf("Ratio make-release with SFV / (without + CRC): %.3f (target 1.0 or less)\n",
                seconds.at("MakeReleaseWithSfv/10000x64KiB") /
                    (seconds.at("MakeRelease/10000x64KiB") + seconds.at("Crc32/10000x64KiB")));
  return 0;
}
