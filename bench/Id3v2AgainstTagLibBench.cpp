// Make Release over 2,000 files whose padded ID3v2.3 tags hold a 300 KiB picture,
// against TagLib's own save of the same six frames into the same files: once where the
// new frames fit the tag's padding (both write in place; the run also keeps its record
// and renames), once where every tag must grow (TagLib rewrites each file where it is;
// the run writes each through a copy that is synced before it replaces the file). The
// runs take turns in one process; the summary lines give speed ratios (TagLib's time
// over the run's: 1.0 is as fast as TagLib).

#include <benchmark/benchmark.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>

#include <cstdio>
#include <filesystem>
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
constexpr int64_t kAudio = int64_t{64} << 10;
constexpr size_t kPicture = size_t{300} << 10;

// The tag every file starts with: short old texts, and padding enough for the new ones
// (`padded`) or none at all.
std::string startingTag(bool padded) {
  std::string picture("\0image/jpeg\0\x03\0", 14);
  picture.append(kPicture, '\x5A');
  return test::id3v2Tag(3,
                        test::id3v2Frame(3, "TIT2", test::textBody(0, "T")) +
                            test::id3v2Frame(3, "TPE1", test::textBody(0, "A")) +
                            test::id3v2Frame(3, "APIC", picture),
                        padded ? 2048 : 0);
}

struct Folder {
  TempDir music;
  ReleaseProject project;
  std::string tag;
  std::vector<std::string> names, paths;  // the files as made, native

  explicit Folder(bool padded) : tag(startingTag(padded)) {
    char name[32];
    for (int i = 1; i <= kFiles; ++i) {
      std::snprintf(name, sizeof name, "Track %04d.mp3", i);
      names.push_back(name);
      paths.push_back(music.native(name));
    }
    reset();
    project.sourceFolder = music.path();
    project.writeNfo = false;
    project.createPlaylist = true;
    project.naming.groupId = "kv98";
    project.id3Year = "1998";
    project.id3Comment = "a comment of the benchmark";
    prepare(project);
    if (project.tracks.count() != kFiles) throw std::runtime_error("prepare missed files");
    for (int r = 1; r <= kFiles; ++r) {
      project.tracks.cell(2, r) = "An Artist Of The Benchmark";
      project.tracks.cell(3, r) = "A Title Of The Benchmark";
    }
  }

  // Every file as it started, under its first name, outside the timed part.
  void reset() const {
    for (const auto& entry : std::filesystem::directory_iterator(music.path()))
      std::filesystem::remove(entry.path());
    for (const std::string& path : paths)
      bench::writeSparseMp3(path, kAudio + static_cast<int64_t>(tag.size()), tag);
  }
};

// One release of the folder; false when it did not finish.
bool releaseOnce(Folder& folder) {
  makeRelease(folder.project);
  return folder.project.statusText == "All Done.";
}

// TagLib's save of the six frames into every file; false when it could not save one.
bool tagLibOnce(Folder& folder) {
  for (int i = 0; i < kFiles; ++i) {
    TagLib::MPEG::File file(folder.paths[static_cast<size_t>(i)].c_str(), false);
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag(true);
    tag->setTitle("A Title Of The Benchmark");
    tag->setArtist("An Artist Of The Benchmark");
    tag->setAlbum("");
    tag->setTrack(static_cast<unsigned>(i + 1));
    tag->setYear(1998);
    tag->setComment("a comment of the benchmark");
    if (!file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v3))
      return false;
  }
  return true;
}

template <bool (*once)(Folder&)>
void timed(benchmark::State& state, Folder* folder) {
  for (auto _ : state) {
    const bool done = once(*folder);
    state.PauseTiming();
    if (!done) state.SkipWithError("the run did not finish, or TagLib could not save");
    folder->reset();
    state.ResumeTiming();
  }
}

// Each side once, untimed, before any is measured: the first large buffers a process
// frees move the allocator to reusing them instead of mapping fresh memory for each,
// and whichever ran first would otherwise pay for that alone.
void warmUp(Folder& folder) {
  if (!releaseOnce(folder)) throw std::runtime_error("the warm-up release did not finish");
  folder.reset();
  if (!tagLibOnce(folder)) throw std::runtime_error("TagLib could not save in the warm-up");
  folder.reset();
}

}  // namespace

int main(int argc, char** argv) {
  if (!bench::initializeTakingTurns(argc, argv)) return 1;

  test::FakeDesktop desktop;  // the program in a folder of its own, every question answered Yes
  Folder padded(true), growing(false);
  warmUp(padded);
  warmUp(growing);
  bench::RatioReporter reporter;
  reporter.run({benchmark::RegisterBenchmark("MakeRelease/InPlace", timed<releaseOnce>, &padded),
                benchmark::RegisterBenchmark("TagLib/InPlace", timed<tagLibOnce>, &padded),
                benchmark::RegisterBenchmark("MakeRelease/Growing", timed<releaseOnce>, &growing),
                benchmark::RegisterBenchmark("TagLib/Growing", timed<tagLibOnce>, &growing)},
               1, 3);

  reporter.printRatio("speed against TagLib, tags in place", "TagLib/InPlace",
                      "MakeRelease/InPlace", " (target 1.0 or more)");
  reporter.printRatio("speed against TagLib, every tag grows", "TagLib/Growing",
                      "MakeRelease/Growing", " (target 0.7 or more)");
  return 0;
}
