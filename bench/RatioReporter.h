#pragma once
// Prints the usual table and keeps each benchmark's median time per iteration, so
// that one disturbed repetition on a busy machine does not move a ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace quaverly::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!run.error_occurred && median)
        seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;  // median seconds by benchmark name

  // Runs `benchmarks` in milliseconds of real time, `iterations` to a repetition and
  // `repetitions` times, and reports here; the library is shut down afterwards.
  void run(std::initializer_list<benchmark::internal::Benchmark*> benchmarks, int iterations,
           int repetitions) {
    for (benchmark::internal::Benchmark* each : benchmarks)
      each->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->Iterations(iterations)
          ->Repetitions(repetitions)
          ->ReportAggregatesOnly(true);
    benchmark::RunSpecifiedBenchmarks(this);
    benchmark::Shutdown();
  }

  // "Ratio <what>: <run / base><note>", when both have run.
  void printRatio(const char* what, const std::string& run, const std::string& base,
                  const char* note = "") const {
    const auto r = seconds.find(run), b = seconds.find(base);
    if (r == seconds.end() || b == seconds.end()) return;
    std::printf("Ratio %s: %.3f%s\n", what, r->second / b->second, note);
  }
};

// The library's own start, with the runs taking turns, so that a busy machine slows
// each of them alike. False when an argument is not the library's.
inline bool initializeTakingTurns(int argc, char** argv) {
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  static std::vector<char*> args;
  args.assign(argv, argv + argc);
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  return !benchmark::ReportUnrecognizedArguments(count, args.data());
}

}  // namespace quaverly::bench
