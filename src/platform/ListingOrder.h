#pragma once
// How a folder listing matches and orders names, the same on every platform: the
// Windows wildcard rules, and the order in which NTFS lists a folder. Used by the
// platform sides only.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace quaverly::platform::listing {

inline char upperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// Windows wildcard match against the long name: '*' any run, '?' one character,
// letters without regard to ASCII case; "*.*" matches every name.
inline bool matchesWildcard(const char* pattern, const char* name) {
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == '?' || (*pattern && upperAscii(*pattern) == upperAscii(*name))) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      pattern = starPattern;
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0' || std::string_view(pattern) == ".*";
}

inline bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Collects entries (each with a `name`) and gives them back in NTFS order: by name with
// the letters a to z made capitals, byte by byte; names equal that way keep the order of
// their bytes. The keys are made once per entry, not once per comparison.
template <typename Entry>
class NtfsOrder {
public:
  void add(Entry entry) {
    std::string key = entry.name;
    for (char& c : key) c = upperAscii(c);
    listed_.push_back({std::move(key), std::move(entry)});
  }
  std::vector<Entry> sorted() && {
    std::sort(listed_.begin(), listed_.end(), [](const Listed& a, const Listed& b) {
      if (const int order = a.key.compare(b.key)) return order < 0;
      return a.entry.name < b.entry.name;
    });
    std::vector<Entry> found;
    found.reserve(listed_.size());
    for (Listed& item : listed_) found.push_back(std::move(item.entry));
    return found;
  }

private:
  struct Listed {
    std::string key;
    Entry entry;
  };
  std::vector<Listed> listed_;
};

}  // namespace quaverly::platform::listing
