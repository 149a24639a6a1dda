#include <cstdio>

#include "platform/Platform.h"
#include "platform/RunningProgram.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

std::string RunningProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  if (path.rfind(L"\\\\?\\", 0) == 0) path = path.substr(4);
  return win32::toUtf8(path);
}

// Built from the clock, day first, as on every platform: the release-date stamp reads
// the day, the month and the year at fixed positions, which the locale's short-date
// form does not keep (en-US writes the month first).
std::string TodayShortDate() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  char text[32] = {};
  std::snprintf(text, sizeof text, "%02u.%02u.%02u", local.wDay, local.wMonth, local.wYear % 100u);
  return text;
}

int64_t SecondsNow() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks =
      static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  return (ticks - win32::kFrom1601To1970) / win32::kTicksPerSecond;
}

std::string LocalTimeText(int64_t seconds) {
  const auto ticks =
      static_cast<uint64_t>(seconds * win32::kTicksPerSecond + win32::kFrom1601To1970);
  const FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME universal{}, local{};
  if (!FileTimeToSystemTime(&utc, &universal) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local))
    local = universal;
  char text[80] = {};
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", local.wYear, local.wMonth,
                local.wDay, local.wHour, local.wMinute);
  return text;
}

}  // namespace quaverly::platform
