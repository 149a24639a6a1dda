// The NFO preview's refresh (renderWithCuts: the text and every value cut) over a release of 100
// tracks, for each shipped template, against one render() of the same release into its file: the
// preview must not cost more than writing the file, and each refresh must stay within 5 ms. Two
// oversized inputs (a template of 100,000 lines, notes of 10,000 lines) show what a
// refresh costs at the far end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "actions/RenderNfo.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoRenderer.h"
#include "support/TempDir.h"

namespace {

using quaverly::test::TempDir;

// Builds one release in memory, registers a timed refresh and a timed file render for each name in
// kShipped plus two oversized refreshes, then prints each template's pair of medians. The
// benchmarks share one project through a global pointer and pick their template by writing
// templateName before their loop, so they can run in any order. The reporter collects the medians
// while they run, and main looks them up by registered name. The oversized inputs show only in the
// table, without a summary line.
constexpr int kTracks = 100;
const char* const kShipped[] = {"ember.qvt", "frost.qvt", "velvet.qvt"};

struct PreviewSetup {
  TempDir program, music;
  quaverly::ReleaseProject project;

  PreviewSetup() {
    // This overload of copy_file throws on failure, so a missing template ends the program before
    // anything is measured.
    for (const char* name : kShipped)
      std::filesystem::copy_file(std::string(QUAVERLY_TEMPLATE_DIR) + "/" + name,
                                 program.native(name));
    std::string big = "[config]\r\nrelname=60\r\nrelnotes=60\r\n%NFOSTART%\r\n";
    for (int line = 0; line < 100000; ++line)
      big +=
          line % 1000 == 0 ? "| %RELNAME% |\r\n" : "|  some fixed text of a long template  |\r\n";
    program.write("big.qvt", big);

    quaverly::platform::SetProgramPathForTesting(program.file("quaverly"));
    project.sourceFolder = music.path();
    // The rows go straight into the table without prepare(), and no such audio files are created
    // in the music folder. Every third row has a mix name, 33 of the 100.
    for (int r = 1; r <= kTracks; ++r) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d", r);
      project.tracks.append({"Track " + std::string(number) + ".mp3", number, "Some Artist",
                             "A Title Of Track " + std::string(number),
                             r % 3 == 0 ? "Club Mix" : ""});
    }
    project.nfo.releaseName = "Some Artist - A Release Of One Hundred Tracks";
    project.nfo.supplier = "A Friend";
    project.nfo.genre = "Dance";
    project.nfo.releaseNotes = {"Enjoy this release!", "", "Thanks to all."};
  }
};

// Not owned: it points at main's local, which must be set before the benchmarks run and outlive
// them.
PreviewSetup* setup = nullptr;

void refresh(benchmark::State& state, const char* templateName) {
  setup->project.templateName = templateName;
  for (auto _ : state)
    benchmark::DoNotOptimize(quaverly::renderWithCuts(setup->project).text.data());
}

void renderFile(benchmark::State& state, const char* templateName) {
  setup->project.templateName = templateName;
  for (auto _ : state) quaverly::render(setup->project);
}

// The library calls this function several times, for calibration and for each repetition, and the
// project is shared. The short notes are therefore put back after the loop, or later benchmarks
// would render 10,000 lines too. Both assignments lie outside the timed loop.
void refreshLongNotes(benchmark::State& state) {
  quaverly::ReleaseProject& project = setup->project;
  const std::vector<std::string> notes = project.nfo.releaseNotes;
  project.templateName = "velvet.qvt";
  project.nfo.releaseNotes.assign(10000, "a line of release notes, as long as many are");
  for (auto _ : state) benchmark::DoNotOptimize(quaverly::renderWithCuts(project).text.data());
  project.nfo.releaseNotes = notes;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  PreviewSetup preview;
  setup = &preview;
  std::vector<benchmark::internal::Benchmark*> registered;
  for (const char* name : kShipped) {
    // The benchmark keeps the bare pointer `name`, which stays valid because it points to a string
    // literal.
    registered.push_back(
        benchmark::RegisterBenchmark(("Refresh/" + std::string(name)).c_str(), refresh, name));
    registered.push_back(benchmark::RegisterBenchmark(("RenderFile/" + std::string(name)).c_str(),
                                                      renderFile, name));
  }
  registered.push_back(
      benchmark::RegisterBenchmark("Refresh/100000-line template", refresh, "big.qvt"));
  registered.push_back(
      benchmark::RegisterBenchmark("Refresh/10000 lines of notes", refreshLongNotes));
  // Repetitions are what make the library compute a median, the one aggregate the reporter stores.
  // The loop variable may share the namespace's name, since lookup before `::` ignores variables.
  for (auto* benchmark : registered)
    benchmark->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

  quaverly::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quaverly::platform::SetProgramPathForTesting("");

  // Medians of 1200 and 1500 would print as 1.200 ms and a ratio of 0.800. A template is skipped
  // when either median is absent, as after a command-line filter.
  for (const char* name : kShipped) {
    const auto text = reporter.seconds.find(std::string("Refresh/") + name);
    const auto file = reporter.seconds.find(std::string("RenderFile/") + name);
    if (text == reporter.seconds.end() || file == reporter.seconds.end()) continue;
    // The reporter keeps each median in the benchmark's unit, microseconds here.
    std::printf(
        "%s: refresh %.3f ms (at most 5), ratio refresh / render into a file: %.3f "
        "(at most 1)\n",
        name, text->second / 1e3, text->second / file->second);
  }
  return 0;
}
