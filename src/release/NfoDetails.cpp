#include "release/NfoDetails.h"

#include <array>
#include <string_view>

#include "core/TextUtil.h"
#include "platform/Platform.h"

namespace quaverly {

namespace {

constexpr std::array<std::string_view, 12> kMonthKeys = {"01", "02", "03", "04", "05", "06",
                                                         "07", "08", "09", "10", "11", "12"};
constexpr std::array<std::string_view, 12> kMonthTexts = {
    "JAN-", "FEB-", "MAR-", "APR-", "MAY-", "JUN-", "JUL-", "AUG-", "SEP-", "OCT-", "NOV-", "DEC-"};

// The characters from `position` (counted from 1) on, as many of `count` as exist.
std::string charactersAt(const std::string& text, size_t position, size_t count) {
  if (position > text.size()) return {};
  return text.substr(position - 1, count);
}

bool allDigits(const std::string& text, size_t count) {
  if (text.size() != count) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A four-digit year as it stands; a two-digit one in the 1969-2068 window, so that dates
// since 2000 are not stamped 19xx.
std::string yearOf(const std::string& dateText) {
  const std::string fourDigits = charactersAt(dateText, 7, 4);
  if (allDigits(fourDigits, 4)) return fourDigits;
  const std::string twoDigits = charactersAt(dateText, 7, 2);
  if (allDigits(twoDigits, 2)) return (twoDigits >= "69" ? "19" : "20") + twoDigits;
  return twoDigits;
}

}  // namespace

std::string ReleaseDateStamp(const std::string& dateText) {
  // The fixed positions assume a day-first form such as 02.11.98; other forms are not
  // detected and give a stamp of another shape.
  std::string day = charactersAt(dateText, 1, 2);
  ReplaceAll(day, "0", "o");
  std::string stamp = day + "-";
  const std::string month = charactersAt(dateText, 4, 2);
  for (size_t i = 0; i < kMonthKeys.size(); ++i)
    if (month == kMonthKeys[i]) stamp += kMonthTexts[i];
  return stamp + yearOf(dateText);
}

NfoDetails createNfoDetails() {
  NfoDetails details;
  details.releaseDate = ReleaseDateStamp(platform::TodayShortDate());
  return details;
}

}  // namespace quaverly
