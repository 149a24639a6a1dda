#include "release/NfoRenderer.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/IoError.h"
#include "core/ProfileFormat.h"
#include "project/ReleaseProject.h"
#include "core/TextUtil.h"
#include "release/TemplateText.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr int kInvalidName = 123;  // ERROR_INVALID_NAME
constexpr int kHandleEof = 38;     // ERROR_HANDLE_EOF

constexpr const char* kSection = "config";
constexpr const char* kMarker = "%NFOSTART%";
constexpr const char* kScratchName = "tmp";
const std::string kFill = " ";

// The template's own settings: the NFO file's name and the width of every value.
struct TemplateSettings {
  std::string output;
  int relname, supplier, ripper, packager, genre, releaseDate, format, trackname, relnotes;
};

// Read from the bytes of the template file, by the rules of the settings file, with
// the lines split once for all keys.
TemplateSettings readSettings(std::string_view bytes) {
  const std::vector<profile::Line> lines = profile::splitLines(bytes);
  auto value = [&](const char* key) -> std::optional<std::string> {
    const profile::Place place = profile::locate(lines, kSection, key);
    if (!place.key) return std::nullopt;
    return profile::readValue(bytes, lines[*place.key]);
  };
  auto width = [&](const char* key, int defaultWidth) {
    return profile::parseInteger(value(key).value_or("")).value_or(defaultWidth);
  };
  return {value("output").value_or("release.nfo"),
          width("relname", -1),
          width("SUPPLIER", -1),
          width("RIPPER", -1),
          width("PACKAGER", -1),
          width("GENRE", -1),
          width("RELDATE", -1),
          width("FORMAT", -1),
          width("trackname", 60),
          width("relnotes", 70)};
}

// The template is a file that users exchange: its output name must stay a plain name
// inside the source folder.
void checkOutputName(const std::string& name) {
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of("\\/:") == std::string::npos;
  if (!plain) throw IoError(kInvalidName, "Invalid NFO file name in template: " + name);
}

bool isMarker(std::string_view line) {
  if (line.size() != std::string_view(kMarker).size()) return false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kMarker[i]) return false;
  }
  return true;
}

std::string fitted(std::string value, int width, bool centred) {
  if (centred) {
    PadCentre(value, kFill, width);
  } else {
    PadRight(value, kFill, width);
  }
  return value;
}

struct HeaderValue {
  const char* placeholder;
  std::string value;
};

void appendLine(std::string& nfo, std::string_view line) {
  nfo += line;
  nfo += kTextLineEnd;
}

void appendTrackLines(const std::string& line, const TrackTable& tracks, int width,
                      std::string& nfo) {
  for (int r = 1; r <= tracks.count(); ++r) {
    const TrackRow& row = tracks.rowAt(r);
    std::string number = row.number;
    ReplaceAll(number, "0", "o");
    std::string name = row.artist + " - " + row.title;
    if (!row.remix.empty()) name += " (" + row.remix + ")";
    PadRight(name, kFill, width);

    std::string result = line;
    ReplaceAll(result, "%TRACK%", number);
    ReplaceAll(result, "%TRACKNAME%", name);
    appendLine(nfo, result);
  }
}

void appendNotesLines(const std::string& line, const std::vector<std::string>& notes, int width,
                      std::string& nfo) {
  for (const std::string& note : notes) {
    std::string result = line;
    ReplaceAll(result, "%RELNOTES%", fitted(note, width, false));
    appendLine(nfo, result);
  }
}

// A template read with its settings, its output name checked: everything that can fail
// before the NFO file is created.
struct LoadedTemplate {
  TemplateText text;
  TemplateSettings settings;
};

LoadedTemplate loadTemplate(const std::string& templatePath) {
  std::string bytes = TemplateText::readFile(templatePath);
  const TemplateSettings settings = readSettings(bytes);
  checkOutputName(settings.output);
  return {TemplateText::fromBytes(std::move(bytes)), settings};
}

std::string templatePathOf(const ReleaseProject& project) {
  return ProgramDirectory() + project.templateName;
}

// The NFO's bytes from the template's body. `onBodyLine` is told the number of every
// body line once it is done, as the run shows its progress by body lines.
std::string nfoText(const ReleaseProject& project, LoadedTemplate& loaded,
                    const std::function<void(int)>& onBodyLine) {
  TemplateText& text = loaded.text;
  const TemplateSettings& settings = loaded.settings;
  bool markerFound = false;
  while (!markerFound && !text.atEnd()) markerFound = isMarker(text.readLine());
  if (!markerFound) {
    throw IoError(kHandleEof, "No %NFOSTART% line in template " + project.templateName);
  }

  const NfoDetails& details = project.nfo;
  const HeaderValue header[] = {
      {"%RELNAME%", fitted(details.releaseName, settings.relname, true)},
      {"%SUPPLIER%", fitted(details.supplier, settings.supplier, false)},
      {"%RIPPER%", fitted(details.ripper, settings.ripper, false)},
      {"%PACKAGER%", fitted(details.packager, settings.packager, false)},
      {"%GENRE%", fitted(details.genre, settings.genre, false)},
      {"%RELDATE%", fitted(details.releaseDate, settings.releaseDate, false)},
      {"%FORMAT%", fitted(details.format, settings.format, false)},
  };

  std::string nfo;
  // The marker line may be the last line: the body then is one empty line.
  int lineNumber = 1;
  do {
    std::string line(text.readLine());
    for (const HeaderValue& value : header) ReplaceAll(line, value.placeholder, value.value);

    if (line.find("%TRACK%") != std::string::npos) {
      appendTrackLines(line, project.tracks, settings.trackname, nfo);
    } else if (line.find("%RELNOTES%") != std::string::npos) {
      appendNotesLines(line, details.releaseNotes, settings.relnotes, nfo);
    } else {
      appendLine(nfo, line);
    }
    if (onBodyLine) onBodyLine(lineNumber);
    ++lineNumber;
  } while (!text.atEnd());
  return nfo;
}

}  // namespace

std::string renderText(const ReleaseProject& project) {
  LoadedTemplate loaded = loadTemplate(templatePathOf(project));
  return nfoText(project, loaded, {});
}

void render(ReleaseProject& project) {
  const std::string templatePath = templatePathOf(project);
  // The scratch copy is still kept beside the program, but nothing relies on it: the
  // settings come from the template itself, so a failed copy cannot mix two templates.
  CopyFileOver(templatePath, ProgramDirectory() + kScratchName, false);

  LoadedTemplate loaded = loadTemplate(templatePath);
  // Created, and an old one emptied, before the marker is looked for: a template
  // without one leaves an empty NFO file.
  TextFileWriter nfo(AddTrailingBackslash(project.sourceFolder) + loaded.settings.output);
  const std::string text = nfoText(project, loaded, [&project](int lineNumber) {
    project.setStatus("Writing NFO. Line " + std::to_string(lineNumber));
  });
  nfo.writeText(text);
  nfo.close();
}

}  // namespace quaverly
