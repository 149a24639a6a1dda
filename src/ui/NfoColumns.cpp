#include "ui/NfoColumns.h"

#include <algorithm>

namespace quaverly {

// The renderer pads by bytes today: one byte, one column.
size_t nfoColumns(std::string_view line) {
  return line.size();
}

size_t nfoColumnStart(std::string_view line, size_t column) {
  return std::min(column, line.size());
}

}  // namespace quaverly
