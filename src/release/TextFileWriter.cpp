/*
 * Gathers text in one buffer shared by both write methods, sends it to a temporary file in blocks,
 * and renames that file in close(). Text that skips the buffer follows a flush, so bytes keep
 * their order.
 */
#include "release/TextFileWriter.h"

#include "platform/IoError.h"
#include "platform/Platform.h"

namespace quaverly {

namespace {

constexpr size_t kBlockSize = 16 * 1024;

}  // namespace

TextFileWriter::TextFileWriter(const std::string& path)
    : path_(path),
      file_(platform::File::createBeside(path, temporaryPath_)),
      replaces_(platform::GetFileAttributesA(path) != platform::INVALID_FILE_ATTRIBUTES) {
  buffer_.reserve(kBlockSize + 256);
}

TextFileWriter::~TextFileWriter() {
  if (open_) platform::RemoveFileQuietly(temporaryPath_);
}

void TextFileWriter::writeLine(std::string_view line) {
  buffer_ += line;
  buffer_ += kTextLineEnd;
  if (buffer_.size() >= kBlockSize) flush();
}

void TextFileWriter::writeText(std::string_view text) {
  // With 16,000 bytes waiting, 383 more are buffered but 384 go straight to the file.
  if (buffer_.size() + text.size() < kBlockSize) {
    buffer_ += text;
    return;
  }
  flush();
  file_.writeAll(text);
}

void TextFileWriter::close() {
  // From here the catch block, not the destructor, removes the temporary file.
  open_ = false;
  try {
    flush();
    file_.sync();
    file_.close();
    if (replaces_)
      platform::PutInPlace(temporaryPath_, path_);
    else if (!platform::MoveFileA(temporaryPath_, path_))
      throw IoError::lastError();
  } catch (...) {
    platform::RemoveFileQuietly(temporaryPath_);
    throw;
  }
}

void TextFileWriter::flush() {
  if (buffer_.empty()) return;
  file_.writeAll(buffer_);
  buffer_.clear();
}

}  // namespace quaverly
