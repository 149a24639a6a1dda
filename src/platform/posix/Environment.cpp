#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/Platform.h"
#include "platform/RunningProgram.h"

namespace quaverly::platform {

std::string RunningProgramPath() {
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

// Day first, whatever the locale: the release-date stamp reads the day, the month and
// the year at fixed positions, and most locales here write the month first.
std::string TodayShortDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32] = {};
  std::snprintf(text, sizeof text, "%02d.%02d.%02d", local.tm_mday, local.tm_mon + 1,
                local.tm_year % 100);
  return text;
}

int64_t SecondsNow() {
  return static_cast<int64_t>(std::time(nullptr));
}

std::string LocalTimeText(int64_t seconds) {
  const auto when = static_cast<std::time_t>(seconds);
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[80] = {};
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  return text;
}

}  // namespace quaverly::platform
