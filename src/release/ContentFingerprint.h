#pragma once
// The fingerprint of the bytes of a file that a run changes, by which the plan, the run
// and the record tell one state of a file from another.
#include <cstdint>
#include <string>
#include <string_view>

namespace quaverly {

namespace platform {
class File;
}

// XXH3 (64 bits) of `headTag` followed by `tail`: the ID3v2 tag at the head when the
// run writes one (else empty), then the file's last 128 bytes, or all of a shorter file.
uint64_t contentFingerprint(std::string_view headTag, std::string_view tail);

// The fingerprint of the head tag alone and of the head with the tail, in one pass.
struct Fingerprints {
  uint64_t head, whole;
};
Fingerprints contentFingerprints(std::string_view headTag, std::string_view tail);

// The tail that the fingerprint covers, read from the open file. Throws IoError.
std::string fingerprintedTail(platform::File& file);

}  // namespace quaverly
