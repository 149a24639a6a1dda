#pragma once
#include <cstddef>
#include <string_view>

namespace quaverly {

// Columns of a line of NFO text, counted by the renderer's rule, so that the preview
// marks a line as too wide exactly when the renderer's padding would make it so.
size_t nfoColumns(std::string_view line);
// The byte position where the line's column `column` (from 0) begins; the line's size
// when it has no such column.
size_t nfoColumnStart(std::string_view line, size_t column);

}  // namespace quaverly
