// Loading the settings from a quaverly.ini of 100 MiB, against reading its bytes: the
// file is read and parsed once per load, so the load should cost a small multiple of
// the read (and well under a second), whatever the lines hold. Its lines are the hard
// kinds: section lines without "]", keys of other sections, comments.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "RatioReporter.h"
#include "platform/File.h"
#include "project/ReleaseProject.h"
#include "project/SettingsStore.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

constexpr size_t kFileBytes = size_t{100} << 20;

// The program's own section comes last, so that a load walks every line before it.
std::string hugeSettings() {
  std::string bytes;
  for (int n = 0; bytes.size() < kFileBytes; ++n) {
    const std::string number = std::to_string(n);
    bytes += "[unclosed section " + number + "\r\n";
    bytes += "key" + number + "=a value of some length for line " + number + "\r\n";
    bytes += "; a comment that runs on for a while, " + number + "\r\n";
    if (n % 64 == 0) bytes += "[other " + number + "]\r\nc0=0\r\n";
  }
  return bytes +
         "[options]\r\nedit1=/home/someone/Music\r\nedit4=kv98\r\neNfo=velvet.qvt\r\ncNFO=1\r\n";
}

void readBytes(benchmark::State& state, const std::string* path) {
  std::string bytes;
  for (auto _ : state) {
    if (!platform::ReadWholeFile(*path, bytes)) state.SkipWithError("no file");
    benchmark::DoNotOptimize(bytes.data());
  }
}

void loadSettings(benchmark::State& state, const std::string* path) {
  SettingsStore store;
  store.open(*path);
  for (auto _ : state) {
    ReleaseProject project;
    store.load(project);
    if (project.naming.groupId != "kv98") state.SkipWithError("the settings were not read");
    benchmark::DoNotOptimize(project.templateName.data());
  }
}

}  // namespace
}  // namespace quaverly

int main(int argc, char** argv) {
  using namespace quaverly;
  if (!bench::initializeTakingTurns(argc, argv)) return 1;
  test::TempDir folder;
  folder.write("quaverly.ini", hugeSettings());
  const std::string path = folder.file("quaverly.ini");
  bench::RatioReporter reporter;
  reporter.run({benchmark::RegisterBenchmark("ReadBytes/100MiB", readBytes, &path),
                benchmark::RegisterBenchmark("LoadSettings/100MiB", loadSettings, &path)},
               2, 5);
  reporter.printRatio("settings load / read of 100 MiB", "LoadSettings/100MiB", "ReadBytes/100MiB",
                      " (target 10 or less)");
  const auto load = reporter.seconds.find("LoadSettings/100MiB");
  if (load != reporter.seconds.end())
    std::printf("Load of 100 MiB: %.0f ms (target under 1000 ms)\n", load->second);
  return 0;
}
