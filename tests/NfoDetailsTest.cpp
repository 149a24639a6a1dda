#include "release/NfoDetails.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/Portable.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

TEST(NfoDetails, StampsTheReleaseDate) {
  struct Case {
    std::string date, stamp;
  };
  const Case cases[] = {
      {"02.11.98", "o2-NOV-1998"},
      {"10.01.99", "1o-JAN-1999"},  // every zero of the day, the second one too
      {"30.12.98", "3o-DEC-1998"},
      {"05.03.00", "o5-MAR-2000"},  // zeros outside the day stay
      {"10.10.00", "1o-OCT-2000"},
      {"22.12.26", "22-DEC-2026"},
      {"31.12.68", "31-DEC-2068"},  // the two-digit window: 69 to 99 are 19xx
      {"01.01.69", "o1-JAN-1969"},
      {"02.11.1998", "o2-NOV-1998"},
      {"02.11.2026", "o2-NOV-2026"},
      {"02-11-98 extra", "o2-NOV-1998"},  // the separators are never looked at
      {"11/2/98", "11-8"},                // month first without zeros: no month, one year digit
      {"12/22/25", "12-2025"},            // month first: the day is 12, "22" is no month
      {"02.11.9x", "o2-NOV-9x"},          // a year that is not digits stays as it is
      {"02.13.98", "o2-1998"},
      {"00", "oo-"},
      {"7", "7-"},
      {"", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReleaseDateStamp(c.date), c.stamp) << c.date;
}

TEST(NfoDetails, CreationStampsTodayAndKeepsTheOtherValues) {
  const std::string before = ReleaseDateStamp(platform::TodayShortDate());
  const NfoDetails details = createNfoDetails();
  const std::string after = ReleaseDateStamp(platform::TodayShortDate());
  EXPECT_TRUE(details.releaseDate == before || details.releaseDate == after)
      << details.releaseDate;  // either side of midnight
  EXPECT_FALSE(details.releaseDate.empty());

  EXPECT_EQ(details.releaseName, "Artist - Title");
  EXPECT_EQ(details.supplier, "may be you     ");  // 15 characters, one past the typing limit
  EXPECT_EQ(details.ripper, "can be you");
  EXPECT_EQ(details.packager, "must be you");
  EXPECT_EQ(details.genre, "Dance");
  EXPECT_EQ(details.format, "MP3 128kb");
  EXPECT_EQ(details.releaseNotes, (std::vector<std::string>{"Enjoy this great release!", "",
                                                            "Made with Quaverly by tallow_k !"}));
}

// What today's stamp must read, from the clock alone: 24 December 2026 is 24-DEC-2026.
std::string todaysStamp() {
  static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  ::localtime_s(&local, &now);
#else
  ::localtime_r(&now, &local);
#endif
  std::string day = std::to_string(100 + local.tm_mday).substr(1);
  for (char& c : day)
    if (c == '0') c = 'o';
  return day + "-" + months[local.tm_mon] + "-" + std::to_string(1900 + local.tm_year);
}

// The stamp reads a day-first date at fixed positions, and most locales write the month
// first: today's short date is day first in every one of them.
TEST(NfoDetails, TodaysStampIsRightInEveryLocale) {
  QUAVERLY_POSIX_ONLY("POSIX locales compiled with localedef (LOCPATH, LC_ALL)");
  // A day-first locale of its own, as a fresh machine may have none beyond C.
  test::TempDir locales;
  const std::string make =
      "localedef -i de_DE -f UTF-8 '" + locales.native("de_DE.UTF-8") + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "localedef needs the Debian package locales";
  ::setenv("LOCPATH", locales.path().c_str(), 1);
  for (const char* locale : {"C", "C.UTF-8", "POSIX", "de_DE.UTF-8"}) {
    SCOPED_TRACE(locale);
    ::setenv("LC_ALL", locale, 1);
    ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
    const std::string before = todaysStamp();
    const std::string date = platform::TodayShortDate();
    const std::string stamp = createNfoDetails().releaseDate;
    const std::string after = todaysStamp();
    EXPECT_TRUE(stamp == before || stamp == after) << stamp;  // either side of midnight
    ASSERT_EQ(date.size(), 8u);
    EXPECT_EQ(date[2], '.');
    EXPECT_EQ(date[5], '.');
  }
  std::setlocale(LC_ALL, "C");
  ::unsetenv("LC_ALL");
  ::unsetenv("LOCPATH");
}

}  // namespace
}  // namespace quaverly
