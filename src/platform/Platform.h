#pragma once
// The small stand-in for the Windows interfaces that the program uses. On Windows
// these would call the real API; the POSIX side gives them the same meaning. Paths
// are Windows-style text; the POSIX side accepts a backslash and a slash alike.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quaverly::platform {

constexpr uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr uint32_t FILE_ATTRIBUTE_READONLY = 0x01, FILE_ATTRIBUTE_HIDDEN = 0x02,
                   FILE_ATTRIBUTE_SYSTEM = 0x04, FILE_ATTRIBUTE_DIRECTORY = 0x10,
                   FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr unsigned SEM_FAILCRITICALERRORS = 1;

constexpr unsigned MB_OK = 0, MB_YESNO = 4, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
                   MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDYES = 6, IDNO = 7;

uint32_t GetFileAttributesA(const std::string& path);
unsigned SetErrorMode(unsigned mode);  // returns the previous mode
bool CopyFileA(const std::string& source, const std::string& target, bool failIfExists);
bool MoveFileA(const std::string& from, const std::string& to);  // never replaces a file

struct FoundEntry {
  std::string name;
  uint32_t attributes;
};
// Every entry whose name matches the wildcard of the last path component, in the
// file system's own order; the folder's "." and ".." are never listed.
std::vector<FoundEntry> FindEntries(const std::string& folderAndWildcard);

std::string ProgramPath();                               // full path of the running program
void SetProgramPathForTesting(const std::string& path);  // "" restores the real one
std::string TodayShortDate();                            // today in the user's short-date form
int64_t SecondsNow();                                    // the clock, in seconds since 1970
std::string LocalTimeText(int64_t seconds);              // local time, "2026-12-31 18:05"

// Message boxes. Flags and answers use the Win32 values.
using MessageBoxHandler =
    std::function<int(const std::string& text, const std::string& caption, unsigned flags)>;
// Without a handler, MessageBoxA writes the text to standard error and answers IDNO
// to a Yes/No question, IDOK otherwise; the UI installs its own at start-up.
void SetMessageBoxHandler(MessageBoxHandler handler);
int MessageBoxA(const std::string& text, const std::string& caption, unsigned flags);

}  // namespace quaverly::platform
