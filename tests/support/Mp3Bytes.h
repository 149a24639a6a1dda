#pragma once
// The bytes of small MP3 files for the tests and the benchmarks: audio frames and the
// ID3v1 block after them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quaverly::test {

// Bytes of a small MP3 file: `audioBytes` bytes of MPEG frames of 96 bytes (3 ms each)
// holding a repeating pattern, then, when `tag` is not empty, the 128 bytes of `tag`
// (padded with zero bytes to 128).
std::string mp3Bytes(size_t audioBytes, std::string_view tag = {});

// A 128-byte ID3v1 block: "TAG", the fields padded with `pad`, and the genre byte.
std::string id3Block(std::string_view title, std::string_view artist, std::string_view album,
                     std::string_view year, std::string_view comment, uint8_t genre,
                     char pad = ' ');

}  // namespace quaverly::test
