#include "platform/FileNames.h"

#include "platform/ListingOrder.h"
#include "platform/win32/Wide.h"

namespace quaverly::platform {

namespace {

bool isAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

bool SameFileName(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (listing::upperAscii(a[i]) != listing::upperAscii(b[i])) return false;
    return true;
  }
  // The system's own comparison of file names: ordinal, each letter made a capital.
  const std::wstring wideA = win32::toWide(a), wideB = win32::toWide(b);
  return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                              static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

size_t FileNameHashValue(std::string_view name) {
  size_t hash = 14695981039346656037ull;  // FNV-1a over the ASCII bytes, made capitals
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x80) continue;
    hash = (hash ^ static_cast<unsigned char>(listing::upperAscii(c))) * 1099511628211ull;
  }
  return hash;
}

}  // namespace quaverly::platform
