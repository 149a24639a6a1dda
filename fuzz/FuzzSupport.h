#pragma once
// One scratch folder per fuzzing process, kept for its whole life, so that every input
// is written to a real file as a user's would be.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quaverly::fuzz {

// The scratch folder, without a trailing separator.
const std::string& scratchFolder();
void writeFile(const std::string& path, std::string_view bytes);
std::string readFile(const std::string& path);

// Stops the process with a message the fuzzer shows with its input.
[[noreturn]] inline void invariantBroken(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

}  // namespace quaverly::fuzz
