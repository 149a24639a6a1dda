#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr size_t kBlockSize = 16 * 1024;

}  // namespace

TextFileWriter::TextFileWriter(const std::string& path) : file_(path, platform::OpenMode::create) {
  buffer_.reserve(kBlockSize + 256);
}

TextFileWriter::~TextFileWriter() {
  if (!open_) return;
  try {
    flush();
  } catch (...) {
    // The error that stopped the run is already on its way; this one would hide it.
  }
}

void TextFileWriter::writeLine(std::string_view line) {
  buffer_ += line;
  buffer_ += kTextLineEnd;
  if (buffer_.size() >= kBlockSize) flush();
}

void TextFileWriter::writeText(std::string_view text) {
  if (buffer_.size() + text.size() < kBlockSize) {
    buffer_ += text;
    return;
  }
  flush();
  file_.writeAll(text);
}

void TextFileWriter::close() {
  open_ = false;
  flush();
  file_.close();
}

void TextFileWriter::flush() {
  if (buffer_.empty()) return;
  try {
    file_.writeAll(buffer_);
  } catch (...) {
    buffer_.clear();  // a block that failed is not tried a second time
    throw;
  }
  buffer_.clear();
}

}  // namespace quaverly
