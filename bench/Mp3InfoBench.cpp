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
#include "id3/MP3Info.h"
#include "support/TempDir.h"

namespace {

using quaverly::TMP3Info;

constexpr int64_t kSmall = int64_t{64} << 10;
constexpr int64_t kLarge = int64_t{256} << 20;

// A sparse file of `size` bytes whose last 128 bytes are a tag, so that the large
// case costs no disk space and no time to set up.
void writeSparseMp3(const std::string& nativePath, int64_t size) {
  const std::string block =
      quaverly::test::id3Block("Title", "Artist", "Album", "1998", "Comment", 17);
  const int fd = ::open(nativePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + nativePath);
  const bool ok =
      ::ftruncate(fd, size) == 0 &&
      ::pwrite(fd, block.data(), block.size(), size - 128) == static_cast<ssize_t>(block.size());
  ::close(fd);
  if (!ok) throw std::runtime_error("cannot write " + nativePath);
}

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
  writeSparseMp3(dir.native("small.mp3"), kSmall);
  writeSparseMp3(dir.native("large.mp3"), kLarge);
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
