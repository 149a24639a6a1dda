// Prepare, Preview and the checks before a run over a folder of 10,000 files, each
// against a baseline measured in the same run:
//   Prepare     against a bare listing (readdir and fstatat on every entry);
//   checkNames  against the preview: both plan the release, which looks at every file
//               once, so the two cost about the same;
//   newName     with accented capitals against the same rows in ASCII.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>

#include "actions/PlanRelease.h"
#include "actions/Prepare.h"
#include "naming/FileNaming.h"
#include "naming/NamingCheck.h"
#include "platform/FolderNames.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

constexpr int rows = 10000;

// Seconds per iteration of each benchmark, for the ratios.
double listingSeconds = 0, prepareSeconds = 0, previewSeconds = 0, checkSeconds = 0,
       findSeconds = 0, newNameSeconds = 0, accentedSeconds = 0;

const test::TempDir& folder() {
  static const auto dir = [] {
    auto made = std::make_unique<test::TempDir>();
    for (int i = 0; i < rows; ++i)
      made->write("Some Artist - Track " + std::to_string(100000 + i) + " (Original Mix).mp3", "");
    return made;
  }();
  return *dir;
}

ReleaseProject& preparedProject() {
  static ReleaseProject project = [] {
    ReleaseProject made;
    made.sourceFolder = folder().path();
    made.defaultArtist = "Some Artist";
    made.defaultTitle = "Some Song Title";
    made.naming.groupId = "kv98";
    prepare(made);
    for (int i = 1; i <= made.tracks.count(); i += 2) made.tracks.cell(4, i) = "Club Mix";
    return made;
  }();
  return project;
}

// Times the loop as a whole, so that the ratios use the same clock for every benchmark.
template <typename Body>
double timedLoop(benchmark::State& state, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) body();
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / static_cast<double>(state.iterations());
}

void BM_ListingBaseline(benchmark::State& state) {
  const std::string path = folder().path();
  listingSeconds = timedLoop(state, [&] {
    DIR* dir = ::opendir(path.c_str());
    const int fd = ::dirfd(dir);
    size_t seen = 0;
    while (const dirent* entry = ::readdir(dir)) {
      struct stat info {};
      seen += ::fstatat(fd, entry->d_name, &info, 0) == 0;
    }
    ::closedir(dir);
    benchmark::DoNotOptimize(seen);
  });
}

void BM_Prepare(benchmark::State& state) {
  ReleaseProject project;
  project.sourceFolder = folder().path();
  prepareSeconds = timedLoop(state, [&] {
    prepare(project);
    benchmark::DoNotOptimize(project.tracks.count());
  });
  if (project.tracks.count() != rows) state.SkipWithError("Prepare listed the wrong number");
  if (listingSeconds > 0) state.counters["x_listing"] = prepareSeconds / listingSeconds;
}

void BM_Preview(benchmark::State& state) {
  ReleaseProject& project = preparedProject();
  previewSeconds = timedLoop(state, [&] {
    preview(project);
    benchmark::DoNotOptimize(project.previewLines.data());
  });
  state.counters["ns_per_row"] = previewSeconds * 1e9 / rows;
}

void BM_CheckNames(benchmark::State& state) {
  ReleaseProject& project = preparedProject();
  size_t found = 0;
  checkSeconds = timedLoop(state, [&] {
    const std::vector<NamingFinding> findings = checkNames(project);
    found = findings.size();
    benchmark::DoNotOptimize(findings.data());
  });
  if (found != 0) state.SkipWithError("the prepared folder should have no findings");
  state.counters["ns_per_row"] = checkSeconds * 1e9 / rows;
  if (previewSeconds > 0) state.counters["x_preview"] = checkSeconds / previewSeconds;
}

// The one listing that checkNames makes, alone: the part of its cost that lies in the
// platform layer.
void BM_ListFolderNames(benchmark::State& state) {
  const std::string path = folder().path();
  findSeconds = timedLoop(state, [&] {
    const auto entries = platform::ListFolderNames(path);
    benchmark::DoNotOptimize(entries.data());
  });
  if (previewSeconds > 0) state.counters["x_preview"] = findSeconds / previewSeconds;
}

// newName alone over every row: as prepared (ASCII), and with capitals beyond ASCII,
// which "uppercase to lowercase" lowers through the Unicode case table.
double newNameLoop(benchmark::State& state, const TrackTable& tracks, const NamingOptions& naming) {
  return timedLoop(state, [&] {
    size_t bytes = 0;
    for (int r = 1; r <= tracks.count(); ++r) bytes += newName(naming, tracks.rowAt(r)).size();
    benchmark::DoNotOptimize(bytes);
  });
}

void BM_NewName(benchmark::State& state) {
  const ReleaseProject& project = preparedProject();
  newNameSeconds = newNameLoop(state, project.tracks, project.naming);
  state.counters["ns_per_row"] = newNameSeconds * 1e9 / rows;
}

void BM_NewNameAccented(benchmark::State& state) {
  static const TrackTable accented = [] {
    TrackTable tracks = preparedProject().tracks;
    for (int r = 1; r <= tracks.count(); ++r) {
      tracks.cell(2, r) =
          "\xC3\x89"
          "DITH & C\xC3\x89LINE";  // ÉDITH & CÉLINE
      tracks.cell(3, r) =
          "\xC3\x87"
          "a Ira, \xC5\x81\xC3\x93"
          "D\xC5\xB9";  // Ça Ira, ŁÓDŹ
    }
    return tracks;
  }();
  accentedSeconds = newNameLoop(state, accented, preparedProject().naming);
  state.counters["ns_per_row"] = accentedSeconds * 1e9 / rows;
  if (newNameSeconds > 0) state.counters["x_ascii"] = accentedSeconds / newNameSeconds;
}

BENCHMARK(BM_ListingBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Preview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFolderNames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewNameAccented)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quaverly

int main(int argc, char** argv) {
  using namespace quaverly;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (listingSeconds > 0 && prepareSeconds > 0)
    std::printf("Prepare of %d files: %.2f x the bare listing\n", rows,
                prepareSeconds / listingSeconds);
  if (previewSeconds > 0)
    std::printf("Preview (the plan, one look at each file): %.0f ns per row\n",
                previewSeconds * 1e9 / rows);
  if (previewSeconds > 0 && checkSeconds > 0)
    std::printf("checkNames: %.2f x the preview (the same plan)\n", checkSeconds / previewSeconds);
  if (previewSeconds > 0 && checkSeconds > 0 && findSeconds > 0)
    std::printf("  of which the listing ListFolderNames: %.2f x, the rest: %.2f x\n",
                findSeconds / previewSeconds, (checkSeconds - findSeconds) / previewSeconds);
  if (newNameSeconds > 0 && accentedSeconds > 0)
    std::printf("newName: %.0f ns per row; with accented capitals %.2f x that\n",
                newNameSeconds * 1e9 / rows, accentedSeconds / newNameSeconds);
  return 0;
}
