#pragma once
#include <string>
#include <string_view>

namespace quaverly {

// The text of an NFO template, read line by line by the rules of the system's text
// files: a line ends at CR, an LF right after it belongs to the line end, an LF
// anywhere else is an ordinary character, and a Ctrl-Z ends the text.
class TemplateText {
public:
  // Reads the whole file once. Throws IoError (a missing template: ErrorKind::notFound).
  explicit TemplateText(const std::string& path);
  // The text of a template file's bytes, as readFile gives them.
  static TemplateText fromBytes(std::string bytes);
  // A template file's bytes, whole: the settings reader reads on past a Ctrl-Z, so the
  // cut is left to the text. Throws IoError (a missing template: ErrorKind::notFound).
  static std::string readFile(const std::string& path);

  bool atEnd() const { return position_ >= text_.size(); }
  // The next line without its line end; an empty line at the end of the text.
  std::string_view readLine();

private:
  TemplateText() = default;

  std::string text_;
  size_t position_ = 0;
};

}  // namespace quaverly
