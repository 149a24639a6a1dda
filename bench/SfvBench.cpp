// The CRC-32 of the SFV file over 1 GiB of cached files (16 files of 64 MiB) against a
// plain read of the same bytes in blocks of the same size. Both run in one process,
// taking turns; the summary line gives the ratio.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RatioReporter.h"
#include "platform/File.h"
#include "release/SfvFile.h"
#include "support/TempDir.h"

namespace {

constexpr int kFiles = 16;
constexpr size_t kFileSize = size_t{64} << 20;
constexpr size_t kBlockSize = 256 * 1024;  // as the CRC reads

struct Folder {
  quaverly::test::TempDir dir;
  std::vector<std::string> paths;

  Folder() {
    std::string bytes(kFileSize, '\0');
    uint64_t state = 0x9E3779B97F4A7C15u;
    for (size_t i = 0; i < bytes.size(); i += 8) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      for (size_t b = 0; b < 8; ++b) bytes[i + b] = static_cast<char>(state >> (8 * b));
    }
    for (int i = 0; i < kFiles; ++i) {
      bytes[0] = static_cast<char>(i);
      const std::string name = "track" + std::to_string(i) + ".mp3";
      dir.write(name, bytes);
      paths.push_back(dir.file(name));
    }
  }
};

void plainRead(benchmark::State& state, Folder* folder) {
  const std::unique_ptr<char[]> block(new char[kBlockSize]);
  for (auto _ : state) {
    size_t total = 0;
    for (const std::string& path : folder->paths) {
      quaverly::platform::File file(path, quaverly::platform::OpenMode::read);
      for (size_t got; (got = file.readSome(block.get(), kBlockSize)) > 0;) total += got;
      benchmark::DoNotOptimize(block.get());
    }
    if (total != kFiles * kFileSize) state.SkipWithError("short read");
  }
}

// As the SFV file of a run and its check take them: several files at once.
void crc(benchmark::State& state, Folder* folder) {
  for (auto _ : state) benchmark::DoNotOptimize(quaverly::filesCrc32(folder->paths).data());
}

}  // namespace

int main(int argc, char** argv) {
  if (!quaverly::bench::initializeTakingTurns(argc, argv)) return 1;
  Folder folder;
  quaverly::bench::RatioReporter reporter;
  reporter.run({benchmark::RegisterBenchmark("PlainRead/16x64MiB", plainRead, &folder),
                benchmark::RegisterBenchmark("Crc32/16x64MiB", crc, &folder)},
               3, 5);
  reporter.printRatio("CRC-32 / plain read", "Crc32/16x64MiB", "PlainRead/16x64MiB",
                      " (target 1.3 or less)");
  return 0;
}
