#include "core/TextUtil.h"

#include <algorithm>

#include "core/Utf8Text.h"
#include "platform/Platform.h"

namespace quaverly {

void ReplaceAll(std::string& text, const std::string& pattern, const std::string& replacement) {
  std::string scratch;
  ReplaceAll(text, pattern, replacement, scratch);
}

void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement,
                std::string& scratch) {
  if (pattern.empty()) return;
  size_t position = text.find(pattern);
  if (position == std::string::npos) return;
  // Both ways below equal deleting and inserting at each match in turn: the search
  // always goes on after the text just inserted, over text that is still the original.
  if (replacement.size() <= pattern.size()) {
    // In place: the write position never passes the read position.
    using Chars = std::char_traits<char>;
    char* const data = text.data();
    size_t write = position;
    while (position != std::string::npos) {
      Chars::copy(data + write, replacement.data(), replacement.size());
      write += replacement.size();
      const size_t read = position + pattern.size();
      position = text.find(pattern, read);
      const size_t end = position == std::string::npos ? text.size() : position;
      Chars::move(data + write, data + read, end - read);
      write += end - read;
    }
    text.resize(write);
    return;
  }
  scratch.clear();
  size_t copied = 0;
  while (position != std::string::npos) {
    scratch.append(text, copied, position - copied);
    scratch += replacement;
    copied = position + pattern.size();
    position = text.find(pattern, copied);
  }
  scratch.append(text, copied, std::string::npos);
  text.swap(scratch);
}

namespace {

// Copies of `fill` until `room` columns are used, the last one cut between characters;
// returns the columns appended.
size_t appendFill(std::string& out, const std::string& fill, size_t room) {
  if (fill.size() == 1 && fill[0] >= ' ' && fill[0] < 0x7F) {
    out.append(room, fill[0]);
    return room;
  }
  size_t used = 0;
  for (bool complete = true; complete && used < room;)
    used += appendFittingColumns(out, fill, room - used, complete);
  return used;
}

}  // namespace

// Both pads count display columns, so that a frame drawn around the value in a
// fixed-pitch font stays straight. A wide character that would stand half outside the
// width is left out and its column filled with a blank: the result always takes exactly
// `width` columns.
void PadRight(std::string& text, const std::string& fill, int width) {
  const size_t fillColumns = displayColumns(fill);
  if (width <= 0 || fillColumns == 0) {
    text.clear();
    return;
  }
  const auto target = static_cast<size_t>(width);
  std::string padded;
  padded.reserve(std::min(text.size(), 4 * target) + target);
  bool complete = true;
  size_t used = appendFittingColumns(padded, text, target, complete);
  if (complete) used += appendFill(padded, fill, target - used);
  padded.append(target - used, ' ');
  text.swap(padded);
}

void PadCentre(std::string& text, const std::string& fill, int width) {
  const size_t fillColumns = displayColumns(fill);
  if (width <= 0 || fillColumns == 0) {
    text.clear();
    return;
  }
  const auto target = static_cast<size_t>(width);
  // The fill goes on both sides until the whole is wider than the width: count those
  // rounds first, then build the cut result once.
  const size_t textColumns = displayColumns(text);
  const size_t rounds =
      textColumns + 2 * fillColumns > target ? 1 : (target - textColumns) / (2 * fillColumns) + 1;
  const size_t sideColumns = rounds * fillColumns;
  std::string padded;
  padded.reserve(std::min(text.size(), 4 * target) + target);
  size_t used = appendFill(padded, fill, std::min(sideColumns, target));
  bool complete = used == sideColumns;
  if (complete) used += appendFittingColumns(padded, text, target - used, complete);
  if (complete) used += appendFill(padded, fill, std::min(sideColumns, target - used));
  padded.append(target - used, ' ');
  text.swap(padded);
}

std::string AddTrailingBackslash(const std::string& path) {
  if (path.empty() || path.back() == '\\') return path;
  return path + '\\';
}

std::string RemoveTrailingBackslash(const std::string& path) {
  if (!path.empty() && path.back() == '\\') return path.substr(0, path.size() - 1);
  return path;
}

bool DirectoryExists(const std::string& path) {
  const bool driveRoot = path.size() >= 2 && path.compare(path.size() - 2, 2, ":\\") == 0;
  const std::string tested = driveRoot ? path : RemoveTrailingBackslash(path);
  const unsigned previous = platform::SetErrorMode(platform::SEM_FAILCRITICALERRORS);
  const uint32_t attributes = platform::GetFileAttributesA(tested);
  platform::SetErrorMode(previous);
  return attributes != platform::INVALID_FILE_ATTRIBUTES &&
         (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CopyFileOver(const std::string& source, const std::string& target, bool failIfExists) {
  return platform::CopyFileA(source, target, failIfExists);
}

std::string ProgramDirectory() {
  const std::string path = platform::ProgramPath();
  const auto last = path.find_last_of("\\/:");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

}  // namespace quaverly
