#include <langinfo.h>
#include <locale.h>
#include <unistd.h>
#include <clocale>
#include <ctime>
#include <mutex>

#include "platform/Platform.h"

namespace quaverly::platform {

namespace {

std::mutex programPathMutex;
std::string programPathOverride;

}  // namespace

std::string ProgramPath() {
  {
    std::lock_guard lock(programPathMutex);
    if (!programPathOverride.empty()) return programPathOverride;
  }
  std::string path(4096, '\0');
  const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

void SetProgramPathForTesting(const std::string& path) {
  std::lock_guard lock(programPathMutex);
  programPathOverride = path;
}

std::string TodayShortDate() {
  locale_t userTime = ::newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!userTime) userTime = ::newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[64] = {};
  const char* format = ::nl_langinfo_l(D_FMT, userTime);
  ::strftime_l(text, sizeof text, format && *format ? format : "%m/%d/%y", &local, userTime);
  ::freelocale(userTime);
  return text;
}

}  // namespace quaverly::platform
