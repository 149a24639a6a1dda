#include "core/Latin1Text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "core/Utf8Text.h"

namespace quaverly {

namespace {

constexpr int32_t kLastLatin1 = 0xFF;
constexpr char kStandIn = '?';

bool isMark(int32_t codePoint) {
  switch (utf8proc_category(codePoint)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME: return true;
    default: return false;
  }
}

bool isLetter(int32_t codePoint) {
  switch (utf8proc_category(codePoint)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO: return true;
    default: return false;
  }
}

// The Latin-1 letter that `codePoint` is made of with its accents taken off, or the
// stand-in: the first code point of its canonical decomposition is its base letter.
char withoutAccent(int32_t codePoint) {
  utf8proc_int32_t parts[8];
  int boundClass = 0;
  const utf8proc_ssize_t count =
      utf8proc_decompose_char(codePoint, parts, 8, UTF8PROC_DECOMPOSE, &boundClass);
  if (count < 1) return kStandIn;
  const int32_t base = parts[0];
  if (base > kLastLatin1 || !isLetter(base)) return kStandIn;
  return static_cast<char>(base);
}

// What one character becomes in Latin-1: a byte, or nothing for a combining mark.
struct Latin1Char {
  bool written;
  char byte;
  bool changed;
};

Latin1Char latin1Of(int32_t codePoint) {
  if (codePoint <= kLastLatin1) return {true, static_cast<char>(codePoint), false};
  if (isMark(codePoint)) return {false, 0, true};
  return {true, withoutAccent(codePoint), true};
}

// Calls `visit(piece, latin1)` for each character of `text` in turn, where `piece` is its
// UTF-8, and stops when `visit` returns false. Runs of valid UTF-8 are composed first,
// so that a letter typed as a base and a combining accent (e and U+0301) is the one
// Latin-1 letter (é); a byte that is not valid UTF-8 is taken as Latin-1 already.
template <class Visit>
void forEachLatin1(std::string_view text, Visit&& visit) {
  const auto composedRun = [&visit](std::string_view run) {
    if (run.empty()) return true;
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(run.data()),
                     static_cast<utf8proc_ssize_t>(run.size()), &composed,
                     static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner(composed, &std::free);
    const std::string_view whole = length < 0
                                       ? run
                                       : std::string_view(reinterpret_cast<const char*>(composed),
                                                          static_cast<size_t>(length));
    for (size_t position = 0; position < whole.size();) {
      const Utf8Step step = utf8StepAt(whole, position);
      if (!visit(whole.substr(position, step.length), latin1Of(step.codePoint))) return false;
      position += step.length;
    }
    return true;
  };
  size_t runStart = 0;
  for (size_t position = 0; position < text.size();) {
    const Utf8Step step = utf8StepAt(text, position);
    if (step.codePoint < 0) {
      if (!composedRun(text.substr(runStart, position - runStart))) return;
      if (!visit(text.substr(position, 1), Latin1Char{true, text[position], false})) return;
      runStart = position + 1;
    }
    position += step.length;
  }
  composedRun(text.substr(runStart));
}

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0; });
}

}  // namespace

Latin1Text toLatin1(std::string_view text) {
  Latin1Text out;
  if (isAscii(text)) {
    out.bytes = text;
    return out;
  }
  out.bytes.reserve(text.size());
  forEachLatin1(text, [&out](std::string_view, Latin1Char c) {
    if (c.written) out.bytes += c.byte;
    out.changed |= c.changed;
    return true;
  });
  return out;
}

Latin1Fit fitLatin1(std::string_view text, size_t width) {
  Latin1Fit fit;
  if (isAscii(text)) {
    fit.cut = text.size() > width;
    fit.text = text.substr(0, width);
    return fit;
  }
  size_t written = 0;
  forEachLatin1(text, [&](std::string_view piece, Latin1Char c) {
    if (c.written && written == width) {
      fit.cut = true;
      return false;
    }
    fit.text += piece;
    written += c.written;
    fit.changed |= c.changed;
    return true;
  });
  return fit;
}

std::string tagTextToUtf8(std::string_view bytes) {
  if (isMultiByteUtf8(bytes)) return std::string(bytes);
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const char c : bytes) appendUtf8(text, static_cast<unsigned char>(c));
  return text;
}

}  // namespace quaverly
