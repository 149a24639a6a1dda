/*
 * Fills the track table's cells from the tags inside the files or from the old file names split by
 * a pattern. For tags, tagOf inspects a file, takes ID3v2 values and lets the ID3v1 block in its
 * tail fill what is still empty. For names, parsePattern cuts the pattern into pieces once, and
 * match tries them on the rows' names with backtracking. Both paths end in take, which ignores
 * empty values and reports real changes, so a row counts once however many of its cells changed.
 */
#include "actions/FillRows.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Latin1Text.h"
#include "core/TextUtil.h"
#include "id3/Id3v1Block.h"
#include "id3/Id3v2Tag.h"
#include "id3/Id3v2Update.h"
#include "platform/FolderScan.h"
#include "project/ReleaseProject.h"

namespace quaverly {

namespace {

// As much of a file's head as holds the ID3v2 tag of nearly every file in one read.
constexpr size_t kHeadBytes = 16 * 1024;
// ID3v1.1 keeps a track number in the last byte of the comment, after a zero byte.
constexpr size_t kTrackZeroOffset = 125, kTrackOffset = 126;

// "7", "07" and "007" are track 07, as Prepare numbers the rows; anything else is no number.
std::optional<std::string> trackNumber(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // Leading zeros are gone by now, so the limit of six digits counts only what is left: "007" is
  // "7" here and leaves as "07", "0" leaves as "00", and "3/12" is refused for its slash.
  if (digits.empty() || digits.size() > 6) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::string number(digits);
  if (number.size() < 2) number.insert(0, 2 - number.size(), '0');
  return number;
}

struct FoundTag {
  std::string track, artist, title, remix;
};

FoundTag fromId3v2(const id3v2::Values& values) {
  return {trackNumber(values.track).value_or(""), values.artist, values.title, values.album};
}

FoundTag fromId3v1(const std::string& tail) {
  if (tail.size() != id3v1::kBlockSize || tail.compare(0, 3, id3v1::kMarkerText) != 0) return {};
  id3v1::Block block;
  std::copy(tail.begin(), tail.end(), block.begin());
  const id3v1::Fields fields = id3v1::parseEachField(block);
  // ID3v1 text is ISO 8859-1, though some writers put UTF-8 there.
  FoundTag found{"", tagTextToUtf8(fields.artist), tagTextToUtf8(fields.title),
                 tagTextToUtf8(fields.album)};
  // The cast keeps bytes above 127 from turning negative where char is signed: byte 7 gives "07",
  // byte 200 gives "200".
  if (tail[kTrackZeroOffset] == '\0' && tail[kTrackOffset] != '\0')
    found.track =
        trackNumber(std::to_string(static_cast<unsigned char>(tail[kTrackOffset]))).value_or("");
  return found;
}

// Each value from the ID3v2 tag, else from the ID3v1 tag.
void fillGaps(FoundTag& found, const FoundTag& fallback) {
  for (auto part : {&FoundTag::track, &FoundTag::artist, &FoundTag::title, &FoundTag::remix})
    if ((found.*part).empty()) found.*part = fallback.*part;
}

// The tag of one file, looked at without following a link or waiting on a FIFO.
FoundTag tagOf(const platform::FolderScan& scan, const std::string& folder,
               const std::string& name) {
  platform::FileFacts facts = scan.inspect(name, id3v1::kBlockSize, kHeadBytes);
  if (facts.openError != 0 || facts.kind != platform::EntryKind::file) return {};
  FoundTag found;
  if (const std::optional<uint64_t> length = id3v2::tagLength(facts.head)) {
    std::optional<id3v2::Values> values;
    // The head is enough when it holds the whole tag, or the whole file if the tag's stated length
    // runs past the end. A tag of 2,000 bytes is parsed from memory; one of 40,000 in a larger
    // file exceeds the 16,384 bytes asked for and is read by path.
    if (facts.head.size() >= std::min<uint64_t>(*length, static_cast<uint64_t>(facts.size))) {
      const id3v2::Tag tag = id3v2::Tag::parse(std::string_view(facts.head).substr(0, *length));
      // Other versions leave values unset, so such a file gets its values from ID3v1 alone.
      if (tag.version() == 3 || tag.version() == 4) values = tag.values();
    } else {
      values = id3v2::readValues(folder + name);
    }
    if (values) found = fromId3v2(*values);
  }
  fillGaps(found, fromId3v1(facts.tail));
  return found;
}

// Sets the cell to a value found, unless nothing was found; true when it changed.
bool take(std::string& cell, const std::string& value) {
  if (value.empty() || cell == value) return false;
  cell = value;
  return true;
}

// The enumerators' values, 0 to 3, index Captures, so a new field needs a larger array there.
enum class Field { track, artist, title, remix };

struct Piece {
  std::optional<Field> field;  // else a literal text
  std::string literal;
};

// Splits "%track% - %title%" into three pieces: track, the literal " - " and title. Field names
// match in lower case only, and unknown ones such as "%year%" stay literal text.
std::vector<Piece> parsePattern(std::string_view pattern) {
  static constexpr std::array<std::pair<std::string_view, Field>, 4> names{{
      {"%track%", Field::track},
      {"%artist%", Field::artist},
      {"%title%", Field::title},
      {"%remix%", Field::remix},
  }};
  std::vector<Piece> pieces;
  while (!pattern.empty()) {
    bool matched = false;
    for (const auto& [name, field] : names) {
      if (pattern.substr(0, name.size()) == name) {
        pieces.push_back({field, {}});
        pattern.remove_prefix(name.size());
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (pieces.empty() || pieces.back().field) pieces.push_back({std::nullopt, {}});
    pieces.back().literal += pattern.front();
    pattern.remove_prefix(1);
  }
  return pieces;
}

using Captures = std::array<std::optional<std::string_view>, 4>;

// Each field takes as few characters as lets the rest fit, and at least one; a track is
// digits only.
bool match(const std::vector<Piece>& pieces, size_t piece, std::string_view rest,
           Captures& captures) {
  if (piece == pieces.size()) return rest.empty();
  const Piece& current = pieces[piece];
  if (!current.field) {
    // The comparison must come first: the second substr throws when its offset lies past the end
    // of rest, which equal text rules out.
    return rest.substr(0, current.literal.size()) == current.literal &&
           match(pieces, piece + 1, rest.substr(current.literal.size()), captures);
  }
  // With "%artist% - %title%" on "A - B - C", artist is "A" at length 1, and title grows from "B"
  // until nothing is left over, ending as "B - C". Failed attempts can leave captures behind, so
  // these count only when the result is true.
  for (size_t length = 1; length <= rest.size(); ++length) {
    if (*current.field == Field::track && (rest[length - 1] < '0' || rest[length - 1] > '9'))
      return false;
    captures[static_cast<size_t>(*current.field)] = rest.substr(0, length);
    if (match(pieces, piece + 1, rest.substr(length), captures)) return true;
  }
  return false;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool endsWithMp3(std::string_view text) {
  if (text.size() < 4) return false;
  std::string end(text.substr(text.size() - 4));
  std::transform(end.begin(), end.end(), end.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return end == ".mp3";
}

}  // namespace

int fillFromTags(ReleaseProject& project) {
  const std::string folder = AddTrailingBackslash(project.sourceFolder);
  const platform::FolderScan scan(folder);
  if (!scan.exists()) return 0;
  TrackTable& tracks = project.tracks;
  int changed = 0;
  for (int r = 1; r <= tracks.count(); ++r) {
    const FoundTag found = tagOf(scan, folder, tracks.cell(0, r));
    // Four separate calls, since joining them with || would skip the cells after the first change.
    const bool number = take(tracks.cell(1, r), found.track);
    const bool artist = take(tracks.cell(2, r), found.artist);
    const bool title = take(tracks.cell(3, r), found.title);
    const bool remix = take(tracks.cell(4, r), found.remix);
    if (number || artist || title || remix) ++changed;
  }
  return changed;
}

int fillFromNames(ReleaseProject& project, const std::string& pattern) {
  const std::vector<Piece> pieces = parsePattern(pattern);
  const bool patternHasExtension = endsWithMp3(pattern);
  TrackTable& tracks = project.tracks;
  int changed = 0;
  for (int r = 1; r <= tracks.count(); ++r) {
    std::string_view name = tracks.cell(0, r);
    if (!patternHasExtension && endsWithMp3(name)) name.remove_suffix(4);
    // The captures are views into cell 0, which is left alone while columns 1 to 4 are filled.
    Captures captures;
    if (name.empty() || !match(pieces, 0, name, captures)) continue;
    bool any = false;
    const auto fill = [&](Field field, int column) {
      const std::optional<std::string_view>& value = captures[static_cast<size_t>(field)];
      if (!value) return;
      std::string text(trimmed(*value));
      // Digits that trackNumber refuses, such as "1234567", go in as they stand.
      if (field == Field::track) text = trackNumber(text).value_or(text);
      // take stands before any so that it still runs after an earlier cell has changed.
      any = take(tracks.cell(column, r), text) || any;
    };
    fill(Field::track, 1);
    fill(Field::artist, 2);
    fill(Field::title, 3);
    fill(Field::remix, 4);
    if (any) ++changed;
  }
  return changed;
}

}  // namespace quaverly
