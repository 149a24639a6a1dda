#pragma once
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "release/NfoRenderer.h"

namespace quaverly {

// The lines of an NFO as the renderer writes them, each without its CR LF.
std::vector<std::string_view> nfoLines(std::string_view nfo);

// Columns of a line of NFO text, counted by the renderer's rule, so that a line is
// marked as too wide exactly when the renderer's padding would make it so.
size_t nfoColumns(std::string_view line);
// The byte position where the line's column `column` (from 0) begins; the line's size
// when it has no such column.
size_t nfoColumnStart(std::string_view line, size_t column);

// With no line to measure it by, the frame is as wide as the ruler.
inline constexpr size_t kNfoRulerColumns = 80;

// An NFO measured for its preview: the frame that its first line draws (as the top of
// the frame in every usual template), the widest line, and where each line wider than
// the frame leaves it. Its views point into the text it was measured from.
struct NfoLayout {
  std::vector<std::string_view> lines;  // every line, without its CR LF
  size_t shownLines = 0;                // the first lines, at most the limit asked for
  size_t frame = 0;                     // columns
  size_t widest = 0, widestLine = 0;    // columns, and its line (from 1); 0 without lines
  size_t linesPastFrame = 0;            // of all lines, shown or not
  // Of the shown lines: the line (from 0) and the byte where it leaves the frame.
  std::vector<std::pair<size_t, size_t>> pastFrame;
  // Of the shown lines: those (from 0) where the template cut a value, each once.
  std::vector<size_t> cutLines;
};
NfoLayout measureNfo(std::string_view nfo, const std::vector<NfoCut>& cuts, size_t maxShownLines);

}  // namespace quaverly
