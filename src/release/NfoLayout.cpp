#include "release/NfoLayout.h"

#include <algorithm>
#include <string>

#include "core/Utf8Text.h"

namespace quaverly {

namespace {

constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

std::vector<std::string_view> nfoLines(std::string_view nfo) {
  std::vector<std::string_view> lines;
  for (size_t start = 0; start < nfo.size();) {
    const size_t end = nfo.find(kLineEnd, start);
    if (end == std::string_view::npos) {
      lines.push_back(nfo.substr(start));
      break;
    }
    lines.push_back(nfo.substr(start, end - start));
    start = end + kLineEnd.size();
  }
  return lines;
}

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

NfoLayout measureNfo(std::string_view nfo, const std::vector<NfoCut>& cuts, size_t maxShownLines) {
  NfoLayout layout;
  layout.lines = nfoLines(nfo);
  if (layout.lines.empty()) return layout;
  const std::string_view top = layout.lines.front();
  layout.frame = top.empty() ? kNfoRulerColumns : nfoColumns(top);
  layout.shownLines = std::min(layout.lines.size(), maxShownLines);
  for (size_t i = 0; i < layout.lines.size(); ++i) {
    const std::string_view line = layout.lines[i];
    const size_t columns = nfoColumns(line);
    if (columns > layout.widest) {
      layout.widest = columns;
      layout.widestLine = i + 1;
    }
    if (columns <= layout.frame) continue;
    ++layout.linesPastFrame;
    if (i < layout.shownLines) layout.pastFrame.emplace_back(i, nfoColumnStart(line, layout.frame));
  }
  for (const NfoCut& cut : cuts) {
    if (cut.line < 1 || static_cast<size_t>(cut.line) > layout.shownLines) continue;
    const size_t line = static_cast<size_t>(cut.line - 1);
    if (layout.cutLines.empty() || layout.cutLines.back() != line) layout.cutLines.push_back(line);
  }
  return layout;
}

}  // namespace quaverly
