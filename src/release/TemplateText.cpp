/*
 * Loads a template file whole and hands it out line by line. fromBytes cuts the bytes at the first
 * Ctrl-Z, and readLine then moves position_ forward through what is left.
 */
#include "release/TemplateText.h"

#include <algorithm>
#include <utility>

#include "platform/File.h"

namespace quaverly {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;  // Ctrl-Z: nothing after it is part of the text

}  // namespace

TemplateText::TemplateText(const std::string& path) : TemplateText(fromBytes(readFile(path))) {}

TemplateText TemplateText::fromBytes(std::string bytes) {
  TemplateText text;
  text.text_ = std::move(bytes);
  if (const auto end = text.text_.find(kEndOfText); end != std::string::npos)
    text.text_.resize(end);
  return text;
}

std::string TemplateText::readFile(const std::string& path) {
  platform::File file(path, platform::OpenMode::read);
  std::string bytes;
  const int64_t size = file.size();
  if (size > 0) bytes.reserve(static_cast<size_t>(size));
  char block[65536];
  for (size_t got; (got = file.readSome(block, sizeof block)) > 0;) bytes.append(block, got);
  file.close();
  return bytes;
}

std::string_view TemplateText::readLine() {
  const size_t start = position_;
  // Without a further CR, find gives npos and the minimum turns that into the end of the text.
  // From "a\r\nb" the first call returns "a" and moves to 3, the second returns "b" and moves to
  // 4. The view points into text_, so it must not outlive this object.
  const size_t end = std::min(text_.find(kCarriageReturn, start), text_.size());
  position_ = end;
  if (position_ < text_.size()) {
    ++position_;
    if (position_ < text_.size() && text_[position_] == kLineFeed) ++position_;
  }
  return std::string_view(text_).substr(start, end - start);
}

}  // namespace quaverly
