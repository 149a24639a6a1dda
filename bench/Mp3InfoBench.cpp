// Reading and saving a tag costs the same for a small file and a large one: the
// component touches only the last 128 bytes. Both sizes run in one process and the
// summary line gives the ratio of their times.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>

#include "RatioReporter.h"
#include "SparseFiles.h"
#include "id3/MP3Info.h"
#include "support/TempDir.h"

namespace {

using quaverly::TMP3Info;

constexpr int64_t kSmall = int64_t{64} << 10;
constexpr int64_t kLarge = int64_t{256} << 20;

void readAndSave(benchmark::State& state, const std::string& path) {
  TMP3Info info;
  for (auto _ : state) {
    info.setFilename(path);
    info.setTitle("Saved title");
    info.Save();
    benchmark::DoNotOptimize(info.Valid());
  }
  if (!info.Valid()) state.SkipWithError("the tag was not read");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const quaverly::test::TempDir dir;
  quaverly::bench::writeSparseMp3(dir.native("small.mp3"), kSmall);
  quaverly::bench::writeSparseMp3(dir.native("large.mp3"), kLarge);
  const std::string small = dir.file("small.mp3"), large = dir.file("large.mp3");

  for (auto* registered : {benchmark::RegisterBenchmark("ReadAndSave/64KiB", readAndSave, small),
                           benchmark::RegisterBenchmark("ReadAndSave/256MiB", readAndSave, large)})
    registered->Repetitions(5)->ReportAggregatesOnly(true);

  quaverly::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto smallTime = reporter.seconds.find("ReadAndSave/64KiB");
  const auto largeTime = reporter.seconds.find("ReadAndSave/256MiB");
  if (smallTime != reporter.seconds.end() && largeTime != reporter.seconds.end()) {
    std::printf("Ratio 256MiB / 64KiB: %.3f (a size-independent tag access stays near 1)\n",
                largeTime->second / smallTime->second);
  }
  return 0;
}
