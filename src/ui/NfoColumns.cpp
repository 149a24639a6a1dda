#include "ui/NfoColumns.h"

#include <string>

#include "core/Utf8Text.h"

namespace quaverly {

size_t nfoColumns(std::string_view line) {
  return displayColumns(line);
}

size_t nfoColumnStart(std::string_view line, size_t column) {
  // The characters that fit before the column, as the renderer's cut takes them: a
  // wide character that would stand across the column begins the part after it.
  std::string before;
  bool complete = true;
  appendFittingColumns(before, line, column, complete);
  return before.size();
}

}  // namespace quaverly
