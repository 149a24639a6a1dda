/*
 * Converts between a raw ID3v1 block and a set of strings. Both readers go through `cut`, and
 * differ only in where they look for the zero byte: `parse` ends the text once for the whole
 * block, `parseEachField` once per field. `build` goes the other way, laying the values over a
 * block already filled with spaces.
 */
#include "id3/Id3v1Block.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace quaverly::id3v1 {

namespace {

// The characters of a field's span that lie inside the text, trailing spaces dropped.
// Only byte 32 counts as a space: a tab is kept as the writer left it.
std::string cut(std::string_view text, FieldSpan span) {
  // `substr` throws for an offset past the end. With a zero at byte 7 the text is 7 bytes long, so
  // the artist at offset 33 comes out empty here.
  if (span.offset >= text.size()) return {};
  std::string_view field = text.substr(span.offset, span.width);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  return std::string(field);
}

// Bytes past a short value are left alone, so the block must be filled before the first call.
void put(Block& block, FieldSpan span, const std::string& value) {
  std::memcpy(block.data() + span.offset, value.data(), std::min(value.size(), span.width));
}

}  // namespace

Fields parse(const Block& block) {
  const std::string_view whole(block.data(), block.size());
  const std::string_view text = whole.substr(0, whole.find('\0'));
  Fields fields;
  fields.marker = std::string(text.substr(0, kMarker.width));
  fields.title = cut(text, kTitle);
  fields.artist = cut(text, kArtist);
  fields.album = cut(text, kAlbum);
  fields.year = cut(text, kYear);
  fields.comment = cut(text, kComment);
  fields.genre = static_cast<uint8_t>(block[kGenreOffset]);
  return fields;
}

Fields parseEachField(const Block& block) {
  const std::string_view whole(block.data(), block.size());
  const auto field = [whole](FieldSpan span) {
    const std::string_view bytes = whole.substr(span.offset, span.width);
    // `bytes` already starts at the field, hence offset 0.
    return cut(bytes.substr(0, bytes.find('\0')), {0, span.width});
  };
  Fields fields;
  fields.marker = field(kMarker);
  fields.title = field(kTitle);
  fields.artist = field(kArtist);
  fields.album = field(kAlbum);
  fields.year = field(kYear);
  fields.comment = field(kComment);
  fields.genre = static_cast<uint8_t>(block[kGenreOffset]);
  return fields;
}

Block build(const Fields& fields) {
  Block block;
  block.fill(' ');
  put(block, kMarker, kMarkerText);
  put(block, kTitle, fields.title);
  put(block, kArtist, fields.artist);
  put(block, kAlbum, fields.album);
  put(block, kYear, fields.year);
  put(block, kComment, fields.comment);
  block[kGenreOffset] = static_cast<char>(fields.genre);
  return block;
}

}  // namespace quaverly::id3v1
