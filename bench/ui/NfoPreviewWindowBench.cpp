// One refresh of the NFO preview window (render and measure on its renderer thread, then
// lay out and mark the lines past the frame) against renderText alone, over 100 tracks and the
// shipped velvet.qvt, and over a template of 100,000 lines; on the offscreen platform. Each refresh
// shows a changed supplier, so that the window lays out a new text every time. The CPU column of a
// window refresh is the time of the window's own thread, the part that typing waits for.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../RatioReporter.h"
#include "actions/RenderNfo.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoRenderer.h"
#include "support/TempDir.h"
#include "ui/NfoPreviewWindow.h"

namespace {

using quaverly::test::TempDir;

constexpr int kTracks = 100;

struct PreviewSetup {
  TempDir program, music;
  quaverly::ReleaseProject project;
  int change = 0;

  PreviewSetup() {
    std::filesystem::copy_file(std::string(QUAVERLY_TEMPLATE_DIR) + "/velvet.qvt",
                               program.native("velvet.qvt"));
    std::string big = "[config]\r\nSUPPLIER=20\r\n%NFOSTART%\r\n";
    for (int line = 0; line < 100000; ++line)
      big += line % 1000 == 0 ? "| from %SUPPLIER% and some more text past the frame |\r\n"
                              : "| some fixed text |\r\n";
    program.write("big.qvt", big);
    quaverly::platform::SetProgramPathForTesting(program.file("quaverly"));
    project.sourceFolder = music.path();
    for (int r = 1; r <= kTracks; ++r) {
      char number[8];
      std::snprintf(number, sizeof number, "%02d", r);
      project.tracks.append(
          {"", number, "Some Artist", "A Title Of Track " + std::string(number), ""});
    }
  }

  void nextSupplier() { project.nfo.supplier = "Friend " + std::to_string(++change); }
};

PreviewSetup* setup = nullptr;
quaverly::NfoPreviewWindow* window = nullptr;

void renderOnly(benchmark::State& state, const char* templateName) {
  setup->project.templateName = templateName;
  for (auto _ : state) {
    setup->nextSupplier();
    benchmark::DoNotOptimize(quaverly::renderText(setup->project).data());
  }
}

void windowRefresh(benchmark::State& state, const char* templateName) {
  setup->project.templateName = templateName;
  for (auto _ : state) {
    setup->nextSupplier();
    window->refresh();
    while (window->isRefreshing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  PreviewSetup preview;
  setup = &preview;
  quaverly::NfoPreviewWindow shown(preview.project, nullptr);
  shown.show();
  window = &shown;
  for (auto* registered :
       {benchmark::RegisterBenchmark("RenderText/velvet", renderOnly, "velvet.qvt"),
        benchmark::RegisterBenchmark("WindowRefresh/velvet", windowRefresh, "velvet.qvt"),
        benchmark::RegisterBenchmark("RenderText/100000 lines", renderOnly, "big.qvt"),
        benchmark::RegisterBenchmark("WindowRefresh/100000 lines", windowRefresh, "big.qvt")})
    registered->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

  quaverly::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quaverly::platform::SetProgramPathForTesting("");

  for (const char* name : {"velvet", "100000 lines"}) {
    const auto text = reporter.seconds.find(std::string("RenderText/") + name);
    const auto refresh = reporter.seconds.find(std::string("WindowRefresh/") + name);
    if (text == reporter.seconds.end() || refresh == reporter.seconds.end()) continue;
    // The reporter keeps each median in the benchmark's unit, milliseconds here.
    std::printf("%s: window refresh %.2f ms, %.1f x renderText alone\n", name, refresh->second,
                refresh->second / text->second);
  }
  return 0;
}
