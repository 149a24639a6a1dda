#pragma once
// How the file system compares file names: byte for byte on POSIX; on Windows without
// regard to case, as NTFS does, so that "b.mp3" and "B.MP3" name one file. The plan and
// the name checks compare names only through these.
#include <cstddef>
#include <functional>
#include <string_view>

namespace quaverly::platform {

#ifdef _WIN32
bool SameFileName(std::string_view a, std::string_view b);
// Names that SameFileName holds equal hash alike (only their ASCII letters count, made
// capitals; other letters are left to the comparison).
size_t FileNameHashValue(std::string_view name);
#else
inline bool SameFileName(std::string_view a, std::string_view b) {
  return a == b;
}
inline size_t FileNameHashValue(std::string_view name) {
  return std::hash<std::string_view>{}(name);
}
#endif

struct FileNameHash {
  size_t operator()(std::string_view name) const { return FileNameHashValue(name); }
};
struct FileNameEqual {
  bool operator()(std::string_view a, std::string_view b) const { return SameFileName(a, b); }
};

}  // namespace quaverly::platform
