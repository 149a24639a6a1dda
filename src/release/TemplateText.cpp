#include "release/TemplateText.h"

#include <algorithm>

#include "platform/File.h"

namespace quaverly {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfText = 26;  // Ctrl-Z: nothing after it is part of the text

}  // namespace

TemplateText::TemplateText(const std::string& path) {
  platform::File file(path, platform::OpenMode::read);
  const int64_t size = file.size();
  if (size > 0) text_.reserve(static_cast<size_t>(size));
  char block[65536];
  for (size_t got; (got = file.readSome(block, sizeof block)) > 0;) text_.append(block, got);
  file.close();
  if (const auto end = text_.find(kEndOfText); end != std::string::npos) text_.resize(end);
}

std::string_view TemplateText::readLine() {
  const size_t start = position_;
  const size_t end = std::min(text_.find(kCarriageReturn, start), text_.size());
  position_ = end;
  if (position_ < text_.size()) {
    ++position_;
    if (position_ < text_.size() && text_[position_] == kLineFeed) ++position_;
  }
  return std::string_view(text_).substr(start, end - start);
}

}  // namespace quaverly
