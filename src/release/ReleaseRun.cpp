/*
 * Works out the ID3v1 block a run puts in a file: id3v1BlockOf picks the block to start from, and
 * id3v1BlockWritten keeps only its genre, taking the texts from the plan.
 */
#include "release/ReleaseRun.h"

#include <algorithm>

#include "core/Latin1Text.h"
#include "id3/MP3Info.h"

namespace quaverly {

namespace {

constexpr uint8_t kOtherGenre = 12;  // what a new tag component starts with

}  // namespace

id3v1::Block id3v1BlockWritten(const PlannedFile& file, const id3v1::Block& old) {
  const auto latin1 = [](const std::string& text) { return toLatin1(text).bytes; };
  const auto genre = static_cast<uint8_t>(old[id3v1::kGenreOffset]);
  // A genre at or past the end of GenreNames becomes kOtherGenre.
  return id3v1::build({id3v1::kMarkerText, latin1(file.title), latin1(file.artist),
                       latin1(file.album), latin1(file.year), latin1(file.comment),
                       genre < GenreNames.size() ? genre : kOtherGenre});
}

std::string id3v1BlockOf(const PlannedFile& file) {
  // Zeroed, the genre byte would read as 0, a real genre (Blues), so a new tag sets kOtherGenre
  // explicitly.
  id3v1::Block old{};
  if (file.hasId3v1)
    old = file.id3v1Block;
  else if (file.addsTags)
    old[id3v1::kGenreOffset] = static_cast<char>(kOtherGenre);
  else
    return {};
  const id3v1::Block block = id3v1BlockWritten(file, old);
  return std::string(block.data(), block.size());
}

}  // namespace quaverly
