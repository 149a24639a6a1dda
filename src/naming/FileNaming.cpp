#include "naming/FileNaming.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "core/ReleaseProject.h"

namespace quaverly {

const std::array<const char*, 12> namePatternPresets = {
    "(%artist%)-%title%__%remix%_%groupid%.mp3",
    "(%artist%)-%title%_(%remix%)_%groupid%.mp3",
    "%artist%_-_%title%_(%remix%)_%groupid%.mp3",
    "(%artist%)-_%title%__%remix%_%groupid%.mp3",
    "(%artist%)-_%title%_(%remix%)_%groupid%.mp3",
    "(%artist%)_%title%__%remix%_%groupid%.mp3",
    "(%artist%)_%title%_(%remix%)_%groupid%.mp3",
    "(%artist%)-%title%_(%remix%)_[%groupid%].mp3",
    "(%artist%)-_%title%_(%remix%)_[%groupid%].mp3",
    "%track%_%artist%_-_%title%__%remix%_%groupid%.mp3",
    "%artist% - %title% (%remix%).mp3",
    "%artist% - %title% (%remix%) [%groupid%].mp3",
};

namespace {

// Each step below gives exactly what one ReplaceAll pass gives (matches left to right,
// never overlapping, inserted text never searched), without a new text per step.

// The first match at or after `from`. A plain loop: the texts are a few dozen bytes and
// the patterns start with characters that names are full of, where a library search
// pays a call for every candidate.
size_t findFrom(std::string_view text, std::string_view pattern, size_t from) {
  const size_t length = pattern.size();
  if (length > text.size()) return std::string::npos;
  const char first = pattern[0];
  for (size_t i = from, last = text.size() - length; i <= last; ++i) {
    if (text[i] != first) continue;
    size_t k = 1;
    while (k < length && text[i + k] == pattern[k]) ++k;
    if (k == length) return i;
  }
  return std::string::npos;
}

// A pass that may make the text longer is written into `out`; false when nothing matched.
bool replaceInto(const std::string& text, std::string_view pattern, std::string_view replacement,
                 std::string& out) {
  size_t position = findFrom(text, pattern, 0);
  if (position == std::string::npos) return false;
  out.clear();
  size_t copied = 0;
  while (position != std::string::npos) {
    out.append(text, copied, position - copied);
    out.append(replacement);
    copied = position + pattern.size();
    position = findFrom(text, pattern, copied);
  }
  out.append(text, copied, std::string::npos);
  return true;
}

// A pass whose replacement is no longer than its pattern is done in place: the write
// position never passes the read position, so every search still runs over text that
// the pass has not touched yet.
void replaceShrinking(std::string& text, std::string_view pattern, std::string_view replacement) {
  size_t read = findFrom(text, pattern, 0);
  if (read == std::string::npos) return;
  using Chars = std::char_traits<char>;
  char* const data = text.data();
  size_t write = read;
  while (read != std::string::npos) {
    Chars::copy(data + write, replacement.data(), replacement.size());
    write += replacement.size();
    read += pattern.size();
    const size_t next = findFrom(text, pattern, read);
    const size_t end = next == std::string::npos ? text.size() : next;
    Chars::move(data + write, data + read, end - read);
    write += end - read;
    read = next;
  }
  text.resize(write);
}

void lowerAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
}

// Two texts reused from name to name, so that building a name allocates nothing once
// they have grown to the longest name seen.
struct NameBuffers {
  std::string text, spare;
};
thread_local NameBuffers buffers;

// The name of one row, left in buffers.text until the next call.
const std::string& buildName(const NamingOptions& options, const TrackRow& row) {
  std::string& text = buffers.text;
  std::string& spare = buffers.spare;
  text.assign(options.namePattern);

  // In this order, so that a cell holding a later placeholder gets it replaced too.
  const std::pair<std::string_view, const std::string&> placeholders[] = {
      {"%track%", row.number}, {"%artist%", row.artist},       {"%title%", row.title},
      {"%remix%", row.remix},  {"%groupid%", options.groupId},
  };
  for (const auto& [placeholder, value] : placeholders)
    if (replaceInto(text, placeholder, value, spare)) std::swap(text, spare);

  if (options.spaceToUnderscore) std::replace(text.begin(), text.end(), ' ', '_');
  if (options.tripleToDouble) replaceShrinking(text, "___", "__");
  if (options.dropEmptyParens) replaceShrinking(text, "()", "");
  if (options.doubleToSingle) {
    // One pass leaves runs behind ("____" gives "__"); the second catches most of them.
    replaceShrinking(text, "__", "_");
    replaceShrinking(text, "__", "_");
  }
  if (options.lowerCase) lowerAscii(text);
  if (options.tidyExtension) replaceShrinking(text, "_.mp3", ".mp3");
  return text;
}

}  // namespace

std::string newName(const NamingOptions& options, const TrackRow& row) {
  return buildName(options, row);
}

void preview(ReleaseProject& project) {
  const TrackTable& tracks = project.tracks;
  std::vector<std::string>& lines = project.previewLines;
  lines.clear();
  lines.reserve(static_cast<size_t>(tracks.count()));
  static constexpr std::string_view arrow = " -> ";
  for (int i = 1; i <= tracks.count(); ++i) {
    const TrackRow& row = tracks.rowAt(i);
    const std::string& name = buildName(project.naming, row);
    std::string& line = lines.emplace_back();
    line.reserve(row.oldName.size() + arrow.size() + name.size());
    line.append(row.oldName).append(arrow).append(name);
  }
}

}  // namespace quaverly
