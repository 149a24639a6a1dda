#include "release/ContentFingerprint.h"

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>
#ifdef QUAVERLY_XXH3_DISPATCH
// The library picks the widest vector unit of the processor at run time.
#include <xxh_x86dispatch.h>
#endif

#include <algorithm>

#include "id3/Id3v1Block.h"
#include "platform/File.h"

namespace quaverly {

uint64_t contentFingerprint(std::string_view headTag, std::string_view tail) {
  return contentFingerprints(headTag, tail).whole;
}

Fingerprints contentFingerprints(std::string_view headTag, std::string_view tail) {
  XXH3_state_t state;
  XXH3_64bits_reset(&state);
  XXH3_64bits_update(&state, headTag.data(), headTag.size());
  Fingerprints fingerprints{XXH3_64bits_digest(&state), 0};
  XXH3_64bits_update(&state, tail.data(), tail.size());
  fingerprints.whole = XXH3_64bits_digest(&state);
  return fingerprints;
}

std::string fingerprintedTail(platform::File& file) {
  const int64_t size = file.size();
  std::string tail(static_cast<size_t>(std::min<int64_t>(size, id3v1::kBlockSize)), '\0');
  file.readExactAt(size - static_cast<int64_t>(tail.size()), tail.data(), tail.size());
  return tail;
}

}  // namespace quaverly
