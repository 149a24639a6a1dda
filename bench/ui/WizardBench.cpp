// Make Release over 10,000 files of 64 KiB, once through the engine alone and once
// from the wizard window with the 10,000 rows in its grid, on the offscreen platform.
// Both run over the same folder in one process; the summary line gives the ratio and
// the memory that the window holds with every row shown.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../RatioReporter.h"
#include "../RenameBack.h"
#include "../SparseFiles.h"
#include "actions/MakeRelease.h"
#include "actions/Prepare.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "release/NfoDetails.h"
#include "support/TempDir.h"
#include "ui/WizardWindow.h"

namespace {

using quaverly::test::TempDir;

constexpr int kFiles = 10000;
constexpr int64_t kFileSize = int64_t{64} << 10;
constexpr size_t kTag = 128;

// Resident memory of this process in KiB, as the kernel counts it.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// One folder and one program directory for both runs, which leave the files renamed;
// the reset puts every file back under its old name, outside the timed part.
struct Folder : quaverly::bench::RenameBack {
  TempDir program, music;

  Folder() {
    std::filesystem::copy_file(std::string(QUAVERLY_TEMPLATE_DIR) + "/velvet.qvt",
                               program.native("velvet.qvt"));
    quaverly::platform::SetProgramPathForTesting(program.file("quaverly"));
    char name[32];
    for (int i = 1; i <= kFiles; ++i) {
      std::snprintf(name, sizeof name, "Track %05d.MP3", i);
      quaverly::bench::writeSparseMp3(music.native(name), kFileSize);
    }
  }
};

// The window as the program starts it, with the folder prepared into the grid and page
// 3 shown, so that the status line is on screen during the run.
struct Window {
  quaverly::ReleaseProject project;
  std::unique_ptr<quaverly::WizardWindow> window;
  QPushButton* makeRelease = nullptr;
  long residentWithRowsKiB = -1;

  explicit Window(const Folder& folder) {
    window = std::make_unique<quaverly::WizardWindow>(project);
    project.nfo = quaverly::createNfoDetails();
    window->show();
    QCoreApplication::processEvents();
    window->findChild<QLineEdit*>("Edit1")->setText(QString::fromStdString(folder.music.path()));
    window->findChild<QComboBox*>("Edit4")->setEditText("kv98");
    window->findChild<QPushButton*>("btnNext")->click();
    QCoreApplication::processEvents();  // the grid paints its rows
    if (window->findChild<QTableView*>("sg")->model()->rowCount() != kFiles)
      throw std::runtime_error("the grid does not show every file");
    residentWithRowsKiB = residentKiB();
    window->findChild<QPushButton*>("btnNext")->click();
    QCoreApplication::processEvents();
    makeRelease = window->findChild<QPushButton*>("btnMakeRelease");
  }
};

void windowRun(benchmark::State& state, Window* window, const Folder* folder) {
  for (auto _ : state) {
    window->makeRelease->click();
    // The text the run leaves is shown by the next ordinary paint, part of what the
    // user waits for.
    QCoreApplication::processEvents();
    state.PauseTiming();
    folder->reset();
    state.ResumeTiming();
  }
  if (window->window->findChild<QLabel*>("ls")->text() != "All Done.")
    state.SkipWithError("the run did not finish");
  state.counters["RSS_MiB_with_rows"] = static_cast<double>(window->residentWithRowsKiB) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quaverly::platform::SetMessageBoxHandler([](auto&&...) { return quaverly::platform::IDYES; });

  Folder folder;
  // The window comes first, so that its memory figure holds no more than it needs.
  Window window(folder);

  quaverly::ReleaseProject engine;
  engine.sourceFolder = folder.music.path();
  engine.naming.groupId = "kv98";
  engine.nfo = quaverly::createNfoDetails();
  quaverly::prepare(engine);
  if (engine.tracks.count() != kFiles) throw std::runtime_error("prepare missed files");
  folder.note(folder.music, engine);

  quaverly::bench::RatioReporter reporter;
  reporter.run(
      {benchmark::RegisterBenchmark("Engine/10000x64KiB", quaverly::bench::engineReleases, &engine,
                                    static_cast<const quaverly::bench::RenameBack*>(&folder)),
       benchmark::RegisterBenchmark("Window/10000x64KiB", windowRun, &window, &folder)},
      3, 5);

  std::printf("Resident memory with 10000 rows in the window: %.1f MiB (target under 100)\n",
              static_cast<double>(window.residentWithRowsKiB) / 1024.0);
  reporter.printRatio("windowed / engine-only make-release", "Window/10000x64KiB",
                      "Engine/10000x64KiB", " (target 1.2 or less)");
  window.window.reset();
  quaverly::platform::SetMessageBoxHandler(nullptr);
  quaverly::platform::SetProgramPathForTesting("");
  return 0;
}
