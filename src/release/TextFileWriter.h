#pragma once
#include <string>
#include <string_view>

#include "platform/File.h"

namespace quaverly {

inline constexpr std::string_view kTextLineEnd = "\r\n";

// A text file that the system writes: every line ends with CR LF. The lines go into a
// temporary file beside it, gathered and written in large blocks, and close() puts the
// whole file in place in one rename; until then a file of that name keeps its bytes.
class TextFileWriter {
public:
  // Creates the temporary file. Throws IoError (a read-only file of that name or a
  // folder that may not be written: ErrorKind::accessDenied).
  explicit TextFileWriter(const std::string& path);
  // Without close() the temporary file is removed and nothing else is changed.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void writeLine(std::string_view line);  // throws IoError
  // Lines that already end with kTextLineEnd.
  void writeText(std::string_view text);  // throws IoError
  // Writes the rest, syncs and renames the file into place; a link, folder or other
  // non-file of that name is not replaced, nor a file that appeared under the name
  // after the writer was made (ErrorKind::exists). Throws IoError.
  void close();

private:
  void flush();

  std::string path_, temporaryPath_;
  platform::File file_;
  std::string buffer_;
  bool replaces_;  // a file of that name existed when the writer was made
  bool open_ = true;
};

}  // namespace quaverly
