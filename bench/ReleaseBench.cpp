// A whole make-release run over 10,000 files of 64 KiB (playlist, NFO from the shipped
// velvet.qvt, tags, renames) against a baseline that does only the work no run can
// avoid per file: open, read 128 bytes, write 128 bytes, close, one rename and one
// playlist line. Both run in one process; the summary line gives the ratio.

#include <benchmark/benchmark.h>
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
#include "project/ReleaseProject.h"
#include "naming/FileNaming.h"
#include "naming/TrackTable.h"
#include "platform/Platform.h"
#include "release/ReleaseBuilder.h"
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
      newPaths.push_back(music.native(quaverly::newName(project.naming, row)));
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

struct BaselineSetup {
  TempDir music;
  std::vector<std::string> names, oldPaths, newPaths;
  std::string playlistPath;

  BaselineSetup() {
    fillFolder(music);
    char name[48];
    for (int i = 1; i <= kFiles; ++i) {
      std::snprintf(name, sizeof name, "Track %05d.MP3", i);
      oldPaths.push_back(music.native(name));
      std::snprintf(name, sizeof name, "%05d_artist_-_title__kv98.mp3", i);
      names.push_back(name);
      newPaths.push_back(music.native(name));
    }
    playlistPath = music.native("!.m3u");
  }
};

void baselineRun(benchmark::State& state, BaselineSetup* setup) {
  char block[kTag];
  std::string playlist;
  for (auto _ : state) {
    const int list = ::open(setup->playlistPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    playlist.clear();
    for (int i = 0; i < kFiles; ++i) {
      const int fd = ::open(setup->oldPaths[i].c_str(), O_RDWR | O_CLOEXEC);
      bool ok = fd >= 0 && ::lseek(fd, -static_cast<off_t>(kTag), SEEK_END) >= 0 &&
                ::read(fd, block, kTag) == static_cast<ssize_t>(kTag) &&
                ::lseek(fd, -static_cast<off_t>(kTag), SEEK_END) >= 0 &&
                ::write(fd, block, kTag) == static_cast<ssize_t>(kTag);
      ok = ::close(fd) == 0 && ok;
      if (!ok) state.SkipWithError("baseline file access failed");
      quaverly::bench::renameOrThrow(setup->oldPaths[i], setup->newPaths[i]);
      playlist += setup->names[i];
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  ReleaseSetup release;
  BaselineSetup baseline;
  for (auto* registered :
       {benchmark::RegisterBenchmark("Baseline/10000x64KiB", baselineRun, &baseline),
        benchmark::RegisterBenchmark("TagsOnly/10000x64KiB", tagsOnlyRun, &release),
        benchmark::RegisterBenchmark("MakeRelease/10000x64KiB", makeReleaseRun, &release)})
    registered->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(4)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);

  quaverly::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  quaverly::platform::SetProgramPathForTesting("");

  const auto base = reporter.seconds.find("Baseline/10000x64KiB");
  if (base == reporter.seconds.end()) return 0;
  if (const auto tags = reporter.seconds.find("TagsOnly/10000x64KiB");
      tags != reporter.seconds.end())
    std::printf("Ratio tags only / baseline: %.3f\n", tags->second / base->second);
  if (const auto run = reporter.seconds.find("MakeRelease/10000x64KiB");
      run != reporter.seconds.end())
    std::printf("Ratio make-release / baseline: %.3f (target 1.5 or less)\n",
                run->second / base->second);
  return 0;
}
