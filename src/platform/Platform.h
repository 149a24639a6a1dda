#pragma once
// The small part of the Windows interfaces that the program uses: src/platform/win32/
// calls the real API, src/platform/posix/ gives these the same meaning on POSIX. Paths
// are Windows-style text; the POSIX side accepts a backslash and a slash alike.

#ifdef _WIN32
// <windows.h> defines the constants below as macros; it comes first (and only once:
// later includes of it, as from TagLib's headers, change nothing), and its macros of
// those names are taken away, so that the names here are the ones that hold.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef INVALID_FILE_ATTRIBUTES
#undef FILE_ATTRIBUTE_READONLY
#undef FILE_ATTRIBUTE_HIDDEN
#undef FILE_ATTRIBUTE_SYSTEM
#undef FILE_ATTRIBUTE_DIRECTORY
#undef FILE_ATTRIBUTE_ARCHIVE
#undef SEM_FAILCRITICALERRORS
#undef MB_OK
#undef MB_OKCANCEL
#undef MB_YESNOCANCEL
#undef MB_ICONEXCLAMATION
#undef IDCANCEL
#undef MB_YESNO
#undef MB_ICONSTOP
#undef MB_ICONQUESTION
#undef MB_ICONINFORMATION
#undef IDOK
#undef IDYES
#undef IDNO
#undef GetFileAttributes
#undef CopyFile
#undef MoveFile
#undef MessageBox
#endif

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

constexpr unsigned MB_OK = 0, MB_OKCANCEL = 1, MB_YESNOCANCEL = 3, MB_YESNO = 4, MB_ICONSTOP = 0x10,
                   MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;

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
MessageBoxHandler InstalledMessageBoxHandler();  // the one set, or none
int MessageBoxA(const std::string& text, const std::string& caption, unsigned flags);

}  // namespace quaverly::platform
