#include "core/TextUtil.h"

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

void PadRight(std::string& text, const std::string& fill, int width) {
  if (width <= 0 || fill.empty()) {
    text.clear();
    return;
  }
  const auto target = static_cast<size_t>(width);
  do {
    text += fill;
  } while (text.size() <= target);
  text.resize(target);
}

void PadCentre(std::string& text, const std::string& fill, int width) {
  if (width <= 0 || fill.empty()) {
    text.clear();
    return;
  }
  const auto target = static_cast<size_t>(width);
  // Each round puts the fill on both sides; count the rounds, then build once.
  size_t rounds = 1;
  while (text.size() + 2 * rounds * fill.size() <= target) ++rounds;
  std::string padded;
  padded.reserve(text.size() + 2 * rounds * fill.size());
  for (size_t i = 0; i < rounds; ++i) padded += fill;
  padded += text;
  for (size_t i = 0; i < rounds; ++i) padded += fill;
  padded.resize(target);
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
