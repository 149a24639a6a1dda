/*
 * Turns a template into the text of an NFO. A template is first loaded with its settings, and a
 * fault in those stops the work before any text is made. Rendering then skips to the marker line,
 * fits the header values to their widths once, and expands the body line by line, where a track or
 * release-notes line becomes one line per row or note. Cut values are noted by output line, so the
 * running line count and the appended text must advance together.
 */
#include "release/NfoRenderer.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/TextUtil.h"
#include "core/Utf8Text.h"
#include "id3/AudioFacts.h"
#include "platform/IoError.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseSummary.h"
#include "release/TemplateSettings.h"
#include "release/TemplateText.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

const std::string kFill = " ";

// The characters (code points) of a text.
int characterCount(std::string_view text) {
  int count = 0;
  for (size_t at = 0; at < text.size(); at += utf8StepAt(text, at).length) ++count;
  return count;
}

// The characters of `value` that `room` columns leave out; none when it fits.
int charactersCut(std::string_view value, int room) {
  // The test for a positive room comes first because a negative one cast to size_t would be huge
  // and let everything fit. With no room, nothing is kept and the whole value counts as cut.
  if (room > 0 && displayColumns(value) <= static_cast<size_t>(room)) return 0;
  std::string kept;
  bool complete = true;
  if (room > 0) appendFittingColumns(kept, value, static_cast<size_t>(room), complete);
  return characterCount(value) - characterCount(kept);
}

// A value fitted to its width, and how many of its characters the width cut off.
struct Fitted {
  std::string text;
  int cut;
};

// The cut is counted before padding, since the Pad calls change `value` in place. A centred value
// in width 10 has 9 columns of room, so 12 one-column characters lose 3.
Fitted fitted(std::string value, int width, bool centred) {
  // A centred value keeps at least one fill on its left.
  const int cut =
      charactersCut(value, centred ? width - static_cast<int>(displayColumns(kFill)) : width);
  if (centred) {
    PadCentre(value, kFill, width);
  } else {
    PadRight(value, kFill, width);
  }
  return {std::move(value), cut};
}

// Keeps only the pointer to the placeholder, so it must outlive the object; the string literals
// used here do.
struct HeaderValue {
  HeaderValue(const char* placeholder, Fitted fitted)
      : placeholder(placeholder), value(std::move(fitted.text)), cut(fitted.cut) {}
  const char* placeholder;
  std::string value;
  int cut;
};

void appendLine(std::string& nfo, std::string_view line) {
  nfo += line;
  nfo += kTextLineEnd;
}

// Where the values cut by the template are noted, when they are asked for: the NFO
// lines so far, and the cuts.
struct CutNotes {
  std::vector<NfoCut>* cuts = nullptr;
  int lines = 0;
  // `line` is the final 1-based NFO line; callers add their offset to `lines`, which counts only
  // the lines of finished body lines.
  void note(int line, const char* placeholder, int characters) const {
    if (cuts && characters > 0) cuts->push_back({line, placeholder, characters});
  }
};

// Play times are not fitted, like the track number.
std::string trackTime(const AudioValues& audio, int row) {
  // Needs `audio.plan` to be set. Rows count from 1, so row 1 reads files[0]; a row without a
  // planned file shows a play time of zero.
  const std::vector<PlannedFile>& files = audio.plan->files;
  if (row < 1 || row > static_cast<int>(files.size())) return playTimeText(0);
  return playTimeText(files[static_cast<size_t>(row - 1)].durationMs);
}

// Over a long table the window is let handle its events now and then, as while the
// run was planned.
constexpr int kRowsBetweenEvents = 4096;

// Writes one copy of the template line per track, so an empty table makes the line vanish from the
// NFO.
void appendTrackLines(const std::string& line, const NfoSource& source, int width, std::string& nfo,
                      const CutNotes& notes, const AudioValues* audio) {
  const TrackTable& tracks = source.tracks;
  for (int r = 1; r <= tracks.count(); ++r) {
    if (r % kRowsBetweenEvents == 0 && source.keepAlive) source.keepAlive();
    const TrackRow& row = tracks.rowAt(r);
    std::string number = row.number;
    // Track numbers show the letter o for the digit zero: "10" becomes "1o". Only the local copy
    // changes, not the row.
    ReplaceAll(number, "0", "o");
    std::string name = row.artist + " - " + row.title;
    if (!row.remix.empty()) name += " (" + row.remix + ")";
    // Has to come before PadRight, which fits the name to the width. Measuring is skipped when
    // nobody asked for cuts.
    if (notes.cuts) notes.note(notes.lines + r, "%TRACKNAME%", charactersCut(name, width));
    PadRight(name, kFill, width);

    std::string result = line;
    // Replacing the shorter name first leaves %TRACKNAME% and %TRACKTIME% alone, because the
    // closing percent sign is part of the match.
    ReplaceAll(result, "%TRACK%", number);
    ReplaceAll(result, "%TRACKNAME%", name);
    if (audio) ReplaceAll(result, "%TRACKTIME%", trackTime(*audio, r));
    appendLine(nfo, result);
  }
}

// Each release note gets its own copy of the line; without notes the line is left out.
void appendNotesLines(const std::string& line, const std::vector<std::string>& releaseNotes,
                      int width, std::string& nfo, const CutNotes& notes) {
  int count = 0;
  for (const std::string& note : releaseNotes) {
    Fitted shown = fitted(note, width, false);
    notes.note(notes.lines + ++count, "%RELNOTES%", shown.cut);
    std::string result = line;
    ReplaceAll(result, "%RELNOTES%", shown.text);
    appendLine(nfo, result);
  }
}

}  // namespace

LoadedTemplate loadTemplate(const std::string& templatePath, const std::string& templateName) {
  std::string bytes = TemplateText::readFile(templatePath);
  const TemplateSettings settings = readTemplateSettings(bytes);
  int code = 0;
  if (const std::string fault = templateSettingsFault(settings, templateName, code); !fault.empty())
    throw IoError(code, fault);
  // Must be worked out before the return, which moves `bytes` into the template text.
  const bool namesAudio = namesAudioFacts(bytes);
  return {TemplateText::fromBytes(std::move(bytes)), settings, namesAudio};
}

// Reads `loaded.text` onward from its current position and leaves it at its end, which is why
// `loaded` is not const.
std::string nfoText(const NfoSource& source, LoadedTemplate& loaded,
                    const std::function<void(int)>& onBodyLine, std::vector<NfoCut>* cuts,
                    const AudioValues* audio) {
  TemplateText& text = loaded.text;
  const TemplateSettings& settings = loaded.settings;
  // Everything up to and including the marker line is dropped from the output.
  bool markerFound = false;
  while (!markerFound && !text.atEnd()) markerFound = isTemplateMarker(text.readLine());
  if (!markerFound) {
    throw IoError(kErrorHandleEof, "No %NFOSTART% line in template " + source.templateName);
  }

  const NfoDetails& details = source.details;
  std::vector<HeaderValue> header = {
      {"%RELNAME%", fitted(details.releaseName, settings.relname, true)},
      {"%SUPPLIER%", fitted(details.supplier, settings.supplier, false)},
      {"%RIPPER%", fitted(details.ripper, settings.ripper, false)},
      {"%PACKAGER%", fitted(details.packager, settings.packager, false)},
      {"%GENRE%", fitted(details.genre, settings.genre, false)},
      {"%RELDATE%", fitted(details.releaseDate, settings.releaseDate, false)},
      {"%FORMAT%", fitted(details.format, settings.format, false)},
  };
  // Without audio values these placeholders are not replaced and stay in the text as written.
  if (audio) {
    const ReleaseSummary& summary = audio->summary;
    header.emplace_back("%PLAYTIME%",
                        fitted(playTimeText(summary.durationMs), settings.playtime, false));
    header.emplace_back("%SIZE%", fitted(sizeText(summary.bytes), settings.size, false));
    header.emplace_back("%BITRATE%", fitted(summary.bitrate, settings.bitrate, false));
    header.emplace_back("%ENCODER%", fitted(summary.encoder, settings.encoder, false));
    header.emplace_back("%TRACKS%", fitted(std::to_string(summary.tracks), settings.tracks, false));
  }

  std::string nfo;
  CutNotes notes{cuts, 0};
  std::vector<const HeaderValue*> cutHere;  // the cut header values of the current line
  // The marker line may be the last line: the body then is one empty line.
  int lineNumber = 1;
  do {
    std::string line(text.readLine());
    cutHere.clear();
    for (const HeaderValue& value : header) {
      // The search must precede ReplaceAll, after which the placeholder is gone. A value named
      // twice in a line is still listed once.
      if (cuts && value.cut > 0 && line.find(value.placeholder) != std::string::npos)
        cutHere.push_back(&value);
      ReplaceAll(line, value.placeholder, value.value);
    }

    int lines = 1;
    // The track test wins when a line names both, and %RELNOTES% then stays as it is.
    if (line.find("%TRACK%") != std::string::npos) {
      appendTrackLines(line, source, settings.trackname, nfo, notes, audio);
      lines = source.tracks.count();
    } else if (line.find("%RELNOTES%") != std::string::npos) {
      appendNotesLines(line, details.releaseNotes, settings.relnotes, nfo, notes);
      lines = static_cast<int>(details.releaseNotes.size());
    } else {
      appendLine(nfo, line);
    }
    for (int produced = 1; produced <= lines; ++produced)
      for (const HeaderValue* value : cutHere)
        notes.note(notes.lines + produced, value->placeholder, value->cut);
    notes.lines += lines;
    // This number counts the template's body lines from 1, not the NFO lines they produced.
    if (onBodyLine) onBodyLine(lineNumber);
    ++lineNumber;
  } while (!text.atEnd());
  // Header cuts of a repeated line are noted after the cuts of all its rows, so the list can be
  // out of order. The stable sort keeps a row's own cut ahead of header cuts on the same line.
  if (cuts)
    std::stable_sort(cuts->begin(), cuts->end(),
                     [](const NfoCut& a, const NfoCut& b) { return a.line < b.line; });
  return nfo;
}

// Searches the whole template, so a placeholder above the marker line counts too.
bool namesAudioFacts(std::string_view templateBytes) {
  for (const char* placeholder :
       {"%PLAYTIME%", "%SIZE%", "%BITRATE%", "%ENCODER%", "%TRACKS%", "%TRACKTIME%"})
    if (templateBytes.find(placeholder) != std::string_view::npos) return true;
  return false;
}

}  // namespace quaverly
