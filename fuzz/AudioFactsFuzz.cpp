// Any bytes as the audio of an MP3 file: its facts are read without a crash, and a
// play time that is known comes with the frame's sample rate and a bitrate.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "id3/AudioFacts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quaverly;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const platform::ReadAt readAt = [&bytes](int64_t position, char* buffer, size_t length) {
    if (position < 0 || static_cast<size_t>(position) >= bytes.size()) return size_t{0};
    const size_t got = std::min(length, bytes.size() - static_cast<size_t>(position));
    std::memcpy(buffer, bytes.data() + position, got);
    return got;
  };
  const auto check = [](const AudioFacts& facts) {
    if (facts.durationMs < 0) fuzz::invariantBroken("a negative play time");
    if (facts.durationMs > 0 && (facts.sampleRate <= 0 || facts.bitrateKbps < 0))
      fuzz::invariantBroken("a play time without a sample rate");
    if (facts.durationMs > 0 && !facts.problem.empty())
      fuzz::invariantBroken("a known play time with a problem");
  };
  const auto length = static_cast<int64_t>(size);
  check(readAudioFacts(readAt, 0, length));
  // The same bytes as a file whose first bytes the look has read already.
  check(readAudioFacts(readAt, std::min<int64_t>(length, 10), length,
                       std::string_view(bytes).substr(0, std::min<size_t>(size, 4096))));
  return 0;
}
