// A whole make-release run over 10,000 files of 64 KiB (playlist, NFO from the shipped
// velvet.qvt, tags, renames) against a baseline that does only the work no run can
// avoid per file: open, read 128 bytes and write them back at a position known
// beforehand, close, one rename and one playlist line. Also Prepare over the same
// folder against a bare listing of its names. All run in one process, taking turns;
// the summary lines give the ratios.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "SparseFiles.h"
#include "actions/MakeRelease.h"
#include "actions/Prepare.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "platform/Platform.h"
#include "project/ReleaseProject.h"
#include "support/TempDir.h"

namespace {

using quaverly::test::TempDir;

constexpr int kFiles = 10000;
constexpr int64_t kFileSize = int64_t{64} << 10;
constexpr size_t kTag = 128;

void fillFolder(const TempDir& folder) {
  char name[32];
  for (int i = 1; i <= kFiles; ++i) {
    std::snprintf(name, sizeof name, "Track %05d.MP3", i);
    quaverly::bench::writeSparseMp3(folder.native(name), kFileSize);
  }
}

// Puts every file back under its old name, outside the timed part.
void renameBack(const std::vector<std::string>& renamed, const std::vector<std::string>& original) {
  for (size_t i = 0; i < renamed.size(); ++i)
    quaverly::bench::renameOrThrow(renamed[i], original[i]);
}

struct ReleaseSetup {
  TempDir program, music;
  quaverly::ReleaseProject project;
  std::vector<std::string> newNames;
  std::vector<std::string> oldPaths, newPaths;  // native, for the reset

  ReleaseSetup() {
    std::filesystem::copy_file(std::string(QUAVERLY_TEMPLATE_DIR) + "/velvet.qvt",
                               program.native("velvet.qvt"));
    fillFolder(music);
    project.sourceFolder = music.path();
    project.templateName = "velvet.qvt";
    project.createPlaylist = true;
    project.naming.groupId = "kv98";
    project.id3Comment = "benchmark";
    quaverly::prepare(project);
    if (project.tracks.count() != kFiles) throw std::runtime_error("prepare missed files");
    for (int r = 1; r <= kFiles; ++r) {
      const quaverly::TrackRow row = project.tracks.row(r);
      oldPaths.push_back(music.native(row.oldName));
      newNames.push_back(quaverly::newName(project.naming, row));
      newPaths.push_back(music.native(newNames.back()));
    }
  }
};

void makeReleaseRun(benchmark::State& state, ReleaseSetup* setup) {
  quaverly::platform::SetProgramPathForTesting(setup->program.file("quaverly"));
  quaverly::platform::SetMessageBoxHandler([](auto&&...) { return quaverly::platform::IDYES; });
  for (auto _ : state) {
    quaverly::makeRelease(setup->project);
    state.PauseTiming();
    renameBack(setup->newPaths, setup->oldPaths);
    state.ResumeTiming();
  }
  quaverly::platform::SetMessageBoxHandler(nullptr);
  if (setup->project.statusText != "All Done.") state.SkipWithError("the run did not finish");
}

// The tag step alone, as the run does it per row, to show how much of the run it is.
void tagsOnlyRun(benchmark::State& state, ReleaseSetup* setup) {
  quaverly::TMP3Info& mp3 = setup->project.mp3;
  const std::string folder = setup->music.path() + "\\";
  std::vector<std::string> paths;
  for (int r = 1; r <= kFiles; ++r) paths.push_back(folder + setup->project.tracks.cell(0, r));
  for (auto _ : state) {
    for (const std::string& path : paths) {
      mp3.setFilename(path);
      mp3.setAlbum("");
      mp3.setArtist("Artist");
      mp3.setComment("benchmark");
      mp3.setTitle("Title");
      mp3.setYear("1998");
      mp3.Save();
    }
  }
  if (!mp3.Valid()) state.SkipWithError("the tag was not read");
}

// The bare work over the same files in the same folder, so that both see one state of
// the folder's index.
void baselineRun(benchmark::State& state, ReleaseSetup* setup) {
  char block[kTag];
  std::string playlist;
  const std::string playlistPath = setup->music.native("!.m3u");
  const off_t at = kFileSize - static_cast<off_t>(kTag);
  for (auto _ : state) {
    const int list = ::open(playlistPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    playlist.clear();
    for (int i = 0; i < kFiles; ++i) {
      const int fd = ::open(setup->oldPaths[i].c_str(), O_RDWR | O_CLOEXEC);
      bool ok = fd >= 0 && ::pread(fd, block, kTag, at) == static_cast<ssize_t>(kTag) &&
                ::pwrite(fd, block, kTag, at) == static_cast<ssize_t>(kTag);
      ok = ::close(fd) == 0 && ok;
      if (!ok) state.SkipWithError("baseline file access failed");
      quaverly::bench::renameOrThrow(setup->oldPaths[i], setup->newPaths[i]);
      playlist += setup->newNames[i];
      playlist += "\r\n";
    }
    const bool written =
        ::write(list, playlist.data(), playlist.size()) == static_cast<ssize_t>(playlist.size());
    if (::close(list) != 0 || !written) state.SkipWithError("baseline playlist failed");
    state.PauseTiming();
    renameBack(setup->newPaths, setup->oldPaths);
    state.ResumeTiming();
  }
}

// Prepare over the folder against a bare listing of its names.
void prepareRun(benchmark::State& state, ReleaseSetup* setup) {
  for (auto _ : state) {
    quaverly::prepare(setup->project);
    benchmark::DoNotOptimize(setup->project.tracks.count());
  }
  if (setup->project.tracks.count() != kFiles) state.SkipWithError("prepare missed files");
}

void bareListingRun(benchmark::State& state, ReleaseSetup* setup) {
  const std::string folder = setup->music.native("");
  std::vector<std::string> names;
  for (auto _ : state) {
    names.clear();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) state.SkipWithError("cannot list the folder");
    while (const dirent* entry = dir ? ::readdir(dir) : nullptr) names.emplace_back(entry->d_name);
    if (dir) ::closedir(dir);
    benchmark::DoNotOptimize(names.data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!quaverly::bench::initializeTakingTurns(argc, argv)) return 1;

  ReleaseSetup release;
  quaverly::bench::RatioReporter reporter;
  reporter.run({benchmark::RegisterBenchmark("Baseline/10000x64KiB", baselineRun, &release),
                benchmark::RegisterBenchmark("TagsOnly/10000x64KiB", tagsOnlyRun, &release),
                benchmark::RegisterBenchmark("MakeRelease/10000x64KiB", makeReleaseRun, &release),
                benchmark::RegisterBenchmark("BareListing/10000", bareListingRun, &release),
                benchmark::RegisterBenchmark("Prepare/10000", prepareRun, &release)},
               4, 7);
  quaverly::platform::SetProgramPathForTesting("");

  reporter.printRatio("tags only / baseline", "TagsOnly/10000x64KiB", "Baseline/10000x64KiB", "");
  reporter.printRatio("make-release / baseline", "MakeRelease/10000x64KiB", "Baseline/10000x64KiB",
                      " (target 1.3 or less)");
  reporter.printRatio("prepare / bare listing", "Prepare/10000", "BareListing/10000", "");
  return 0;
}
