#pragma once
#include <string>
#include <string_view>

#include "platform/File.h"

namespace quaverly {

// A text file that the system writes: every line ends with CR LF. Lines are gathered
// and written in large blocks, so a run over thousands of rows makes few system calls.
inline constexpr std::string_view kTextLineEnd = "\r\n";

class TextFileWriter {
public:
  // Creates the file, emptying one of that name. Throws IoError.
  explicit TextFileWriter(const std::string& path);
  // Writes what is still gathered, ignoring failures: a run that stops on an error keeps
  // the lines it had written.
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  void writeLine(std::string_view line);  // throws IoError
  // Lines that already end with kTextLineEnd.
  void writeText(std::string_view text);  // throws IoError
  void close();                           // throws IoError

private:
  void flush();

  platform::File file_;
  std::string buffer_;
  bool open_ = true;
};

}  // namespace quaverly
