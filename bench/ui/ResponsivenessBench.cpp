// Preview and Make Release over 100,000 rows from the wizard window, against the same
// work through the engine alone, on the offscreen platform: with the files alone, and
// with the window's defaults (the NFO written too). Each window run also gives the
// longest time the window went without handling its events (without painting or
// answering a click), which should stay under 100 ms, and the process's peak memory
// so far, which should stay at most 250 MiB. A window's Make Release includes listing
// the folder again afterwards and the fresh preview of it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../RatioReporter.h"
#include "../RenameBack.h"
#include "../SparseFiles.h"
#include "actions/MakeRelease.h"
#include "actions/PlanRelease.h"
#include "actions/Prepare.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoDetails.h"
#include "release/ReleasePlan.h"
#include "support/TempDir.h"
#include "ui/LatestOnlyWorker.h"
#include "ui/WizardWindow.h"

namespace {

using quaverly::test::TempDir;

// The size of each run: the generated files, the grid, the preview list and the engine's track
// count are all checked against or built from it.
constexpr int kRows = 100000;

// The longest stretch between two turns of the event loop while it is watched.
class PauseWatch : public QObject {
public:
  // The timer has interval 0, so it fires on each turn of the event loop that finds no other
  // events waiting. While a slot keeps the thread busy it cannot fire, and that silence is what
  // gets measured.
  PauseWatch() {
    timer_.setInterval(0);
    // restart() returns the milliseconds since the last turn and begins the next stretch in one
    // step, so gaps of 3, 40 and 7 ms leave longestMs at 40.
    connect(&timer_, &QTimer::timeout, this,
            [this] { longestMs = std::max(longestMs, sinceTurn_.restart()); });
  }
  void start() {
    // The clock starts here and not at the first timeout, so that work done before the loop first
    // turns is counted.
    sinceTurn_.start();
    timer_.start();
  }
  void stop() {
    // The last stretch has no timeout to close it. Without this line, a click that never let the
    // loop turn would show as no pause at all.
    longestMs = std::max(longestMs, sinceTurn_.elapsed());
    timer_.stop();
  }
  // Kept from one start() to the next, so it ends as the worst stretch over all iterations that
  // share this watch.
  qint64 longestMs = 0;

private:
  QTimer timer_;
  QElapsedTimer sinceTurn_;
};

double peakMib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Folder : quaverly::bench::RenameBack {
  TempDir program, music;

  Folder() {
    quaverly::platform::SetProgramPathForTesting(program.file("quaverly"));
    std::filesystem::copy_file(std::string(QUAVERLY_TEMPLATE_DIR) + "/velvet.qvt",
                               program.native("velvet.qvt"));
    char name[32];
    for (int i = 1; i <= kRows; ++i) {
      std::snprintf(name, sizeof name, "Track %06d.mp3", i);
      quaverly::bench::writeSparseMp3(music.native(name), 4096);
    }
  }
};

struct Window {
  quaverly::ReleaseProject project;
  std::unique_ptr<quaverly::WizardWindow> window;

  Window(const Folder& folder, bool writeNfo) {
    window = std::make_unique<quaverly::WizardWindow>(project);
    project.nfo = quaverly::createNfoDetails();
    window->show();
    QCoreApplication::processEvents();
    window->findChild<QLineEdit*>("Edit1")->setText(QString::fromStdString(folder.music.path()));
    window->findChild<QComboBox*>("Edit4")->setEditText("kv98");
    auto* nfo = window->findChild<QCheckBox*>("cNFO");
    if (nfo->isChecked() != writeNfo) nfo->click();
    window->findChild<QPushButton*>("btnNext")->click();
    window->findChild<QPushButton*>("btnNext")->click();
    QCoreApplication::processEvents();
    if (window->findChild<QTableWidget*>("sg")->rowCount() != kRows)
      throw std::runtime_error("the grid does not show every file");
  }
  QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
  // The preview is planned off the window's thread and shown when it is done.
  void waitForPreview() const {
    const auto* planning = window->findChild<quaverly::LatestOnlyWorker*>("previewPlanning");
    while (planning->busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
};

void enginePreview(benchmark::State& state, quaverly::ReleaseProject* project) {
  // Handing the size to DoNotOptimize keeps the compiler from dropping a result nobody reads.
  for (auto _ : state) benchmark::DoNotOptimize(quaverly::previewRelease(*project).files.size());
}

void windowPreview(benchmark::State& state, Window* window) {
  PauseWatch watch;
  for (auto _ : state) {
    watch.start();
    window->button("btnPreview")->click();
    window->waitForPreview();
    watch.stop();
  }
  if (window->window->findChild<QListWidget*>("lf")->count() < kRows)
    state.SkipWithError("the preview is not whole");
  state.counters["longest_pause_ms"] = static_cast<double>(watch.longestMs);
  state.counters["peak_mib"] = peakMib();
}

void windowRun(benchmark::State& state, Window* window, const Folder* folder) {
  PauseWatch watch;
  for (auto _ : state) {
    watch.start();
    window->button("btnMakeRelease")->click();
    QCoreApplication::processEvents();
    watch.stop();
    state.PauseTiming();
    const bool done = window->window->findChild<QLabel*>("ls")->text() == "All Done.";
    folder->reset();
    window->button("btnPrepare")->click();  // the table listed the new names after the run
    state.ResumeTiming();
    if (!done) state.SkipWithError("the run did not finish");
  }
  state.counters["longest_pause_ms"] = static_cast<double>(watch.longestMs);
  state.counters["peak_mib"] = peakMib();
}

}  // namespace

// One window alone, in a process of its own: its peak memory once it has listed the
// folder, and through one Make Release with the NFO on.
void measureWindowPeak(int argc, char** argv) {
  QApplication app(argc, argv);
  quaverly::platform::SetMessageBoxHandler([](auto&&...) { return quaverly::platform::IDYES; });
  Folder folder;
  Window window(folder, true);
  const double listed = peakMib();
  window.button("btnMakeRelease")->click();
  QCoreApplication::processEvents();
  const bool done = window.window->findChild<QLabel*>("ls")->text() == "All Done.";
  std::printf(
      "Peak memory of one window over %d rows (NFO on): %.0f MiB listed, %.0f MiB "
      "through Make Release%s (at most 250 MiB)\n",
      kRows, listed, peakMib(), done ? "" : ", which did not finish");
  window.window.reset();
  folder.reset();
  quaverly::platform::SetMessageBoxHandler(nullptr);
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Forked before any thread exists, so that the child starts as a fresh program would.
  if (const pid_t child = ::fork(); child == 0) {
    measureWindowPeak(argc, argv);
    std::fflush(stdout);
    ::_exit(0);
  } else if (child > 0) {
    ::waitpid(child, nullptr, 0);
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quaverly::platform::SetMessageBoxHandler([](auto&&...) { return quaverly::platform::IDYES; });

  Folder folder;
  Window window(folder, false), withNfo(folder, true);
  quaverly::ReleaseProject engine;
  engine.sourceFolder = folder.music.path();
  engine.naming.groupId = "kv98";
  engine.writeNfo = false;
  quaverly::prepare(engine);
  if (engine.tracks.count() != kRows) throw std::runtime_error("prepare missed files");
  folder.note(folder.music, engine);
  quaverly::ReleaseProject engineNfo = engine;
  engineNfo.writeNfo = true;
  engineNfo.nfo = quaverly::createNfoDetails();

  quaverly::bench::RatioReporter reporter;
  reporter.run(
      {benchmark::RegisterBenchmark("Engine/Preview100k", enginePreview, &engine),
       benchmark::RegisterBenchmark("Window/Preview100k", windowPreview, &window),
       benchmark::RegisterBenchmark("Engine/MakeRelease100k", quaverly::bench::engineReleases,
                                    &engine,
                                    static_cast<const quaverly::bench::RenameBack*>(&folder)),
       benchmark::RegisterBenchmark("Window/MakeRelease100k", windowRun, &window, &folder),
       benchmark::RegisterBenchmark("Engine/MakeRelease100kNfo", quaverly::bench::engineReleases,
                                    &engineNfo,
                                    static_cast<const quaverly::bench::RenameBack*>(&folder)),
       benchmark::RegisterBenchmark("Window/MakeRelease100kNfo", windowRun, &withNfo, &folder)},
      1, 3);
  reporter.printRatio("windowed / engine-only preview", "Window/Preview100k", "Engine/Preview100k");
  reporter.printRatio("windowed / engine-only make-release", "Window/MakeRelease100k",
                      "Engine/MakeRelease100k");
  reporter.printRatio("windowed / engine-only make-release, NFO on", "Window/MakeRelease100kNfo",
                      "Engine/MakeRelease100kNfo");
  window.window.reset();
  withNfo.window.reset();
  quaverly::platform::SetMessageBoxHandler(nullptr);
  quaverly::platform::SetProgramPathForTesting("");
  return 0;
}
