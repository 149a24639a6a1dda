#pragma once
// The layout of the 128-byte ID3v1 block at the end of an MP3 file. The offsets and
// widths live here and nowhere else.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quaverly::id3v1 {

constexpr size_t kBlockSize = 128;

struct FieldSpan {
  size_t offset, width;
};
constexpr FieldSpan kMarker{0, 3};
constexpr FieldSpan kTitle{3, 30};
constexpr FieldSpan kArtist{33, 30};
constexpr FieldSpan kAlbum{63, 30};
constexpr FieldSpan kYear{93, 4};
constexpr FieldSpan kComment{97, 30};
constexpr size_t kGenreOffset = 127;

constexpr size_t kTextWidth = kTitle.width;  // title, artist, album and comment alike
constexpr size_t kYearWidth = kYear.width;
constexpr const char* kMarkerText = "TAG";

using Block = std::array<char, kBlockSize>;

struct Fields {
  std::string marker, title, artist, album, year, comment;
  uint8_t genre = 0;  // the raw byte; the caller decides what an unknown number means
};

// Text ends at the block's first zero byte, as other writers pad their fields with
// zeros; each field then loses its trailing spaces. The genre byte is taken from the
// block itself, so a zero earlier in the block never hides it.
Fields parse(const Block& block);

// The same block as the tags of other writers are read for Fill from Tags: each text
// field ends at its own first zero byte, so a title padded with zeros leaves the
// fields after it whole.
Fields parseEachField(const Block& block);

// Spaces everywhere a value does not reach; no zero byte is ever written. Values
// longer than their field are cut to it, and the marker is always "TAG".
Block build(const Fields& fields);

}  // namespace quaverly::id3v1
