#include "release/NfoRenderer.h"

#include <string>
#include <string_view>
#include <vector>

#include "platform/IoError.h"
#include "core/ProfileFile.h"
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

TemplateSettings readSettings(const ProfileFile& profile) {
  auto width = [&](const char* key, int defaultWidth) {
    return profile.readInteger(kSection, key, defaultWidth);
  };
  return {profile.readString(kSection, "output", "release.nfo"),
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

void writeTrackLines(const std::string& line, const TrackTable& tracks, int width,
                     TextFileWriter& nfo) {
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
    nfo.writeLine(result);
  }
}

void writeNotesLines(const std::string& line, const std::vector<std::string>& notes, int width,
                     TextFileWriter& nfo) {
  for (const std::string& note : notes) {
    std::string result = line;
    ReplaceAll(result, "%RELNOTES%", fitted(note, width, false));
    nfo.writeLine(result);
  }
}

}  // namespace

void render(ReleaseProject& project) {
  const std::string programDirectory = ProgramDirectory();
  const std::string templatePath = programDirectory + project.templateName;
  // The scratch copy is still kept beside the program, but nothing relies on it: the
  // settings come from the template itself, so a failed copy cannot mix two templates.
  CopyFileOver(templatePath, programDirectory + kScratchName, false);

  TemplateText text(templatePath);
  const TemplateSettings settings = readSettings(ProfileFile(templatePath));
  checkOutputName(settings.output);
  TextFileWriter nfo(AddTrailingBackslash(project.sourceFolder) + settings.output);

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

  // The marker line may be the last line: the body then is one empty line.
  int lineNumber = 1;
  do {
    std::string line(text.readLine());
    for (const HeaderValue& value : header) ReplaceAll(line, value.placeholder, value.value);

    if (line.find("%TRACK%") != std::string::npos) {
      writeTrackLines(line, project.tracks, settings.trackname, nfo);
    } else if (line.find("%RELNOTES%") != std::string::npos) {
      writeNotesLines(line, details.releaseNotes, settings.relnotes, nfo);
    } else {
      nfo.writeLine(line);
    }
    project.setStatus("Writing NFO. Line " + std::to_string(lineNumber));
    ++lineNumber;
  } while (!text.atEnd());

  nfo.close();
}

}  // namespace quaverly
