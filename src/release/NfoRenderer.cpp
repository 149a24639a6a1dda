#include "release/NfoRenderer.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/IoError.h"
#include "core/AppPaths.h"
#include "project/ReleaseProject.h"
#include "core/TextUtil.h"
#include "release/TemplateSettings.h"
#include "release/TemplateText.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {

constexpr int kHandleEof = 38;  // ERROR_HANDLE_EOF

constexpr const char* kScratchName = "tmp";
const std::string kFill = " ";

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

// Over a long table the window is let handle its events now and then, as while the
// run was planned.
constexpr int kRowsBetweenEvents = 4096;

void appendTrackLines(const std::string& line, const ReleaseProject& project, int width,
                      std::string& nfo) {
  const TrackTable& tracks = project.tracks;
  for (int r = 1; r <= tracks.count(); ++r) {
    if (r % kRowsBetweenEvents == 0 && project.onProgress)
      (void)project.onProgress(0, tracks.count());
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

LoadedTemplate loadTemplate(const std::string& templatePath, const std::string& templateName) {
  std::string bytes = TemplateText::readFile(templatePath);
  const TemplateSettings settings = readTemplateSettings(bytes);
  int code = 0;
  if (const std::string fault = templateSettingsFault(settings, templateName, code); !fault.empty())
    throw IoError(code, fault);
  return {TemplateText::fromBytes(std::move(bytes)), settings};
}

// The NFO's bytes from the template's body. `onBodyLine` is told the number of every
// body line once it is done, as the run shows its progress by body lines.
std::string nfoText(const ReleaseProject& project, LoadedTemplate& loaded,
                    const std::function<void(int)>& onBodyLine) {
  TemplateText& text = loaded.text;
  const TemplateSettings& settings = loaded.settings;
  bool markerFound = false;
  while (!markerFound && !text.atEnd()) markerFound = isTemplateMarker(text.readLine());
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
      appendTrackLines(line, project, settings.trackname, nfo);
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
  LoadedTemplate loaded = loadTemplate(templatePathOf(project.templateName), project.templateName);
  return nfoText(project, loaded, {});
}

void render(ReleaseProject& project) {
  const std::string templatePath = templatePathOf(project.templateName);
  // The scratch copy is still kept beside the settings, but nothing relies on it: the
  // settings come from the template itself, so a failed copy cannot mix two templates.
  // Nor does a settings folder that cannot be made stop the run.
  const std::string scratchFolder = SettingsDirectory();
  try {
    if (!DirectoryExists(scratchFolder)) CreateSettingsFolder(scratchFolder);
  } catch (const IoError&) {
  }
  CopyFileOver(templatePath, scratchFolder + kScratchName, false);

  LoadedTemplate loaded = loadTemplate(templatePath, project.templateName);
  // The NFO file is written beside its place and put there once whole: a template
  // without a marker, or a full disk, leaves an old NFO file as it was.
  TextFileWriter nfo(AddTrailingBackslash(project.sourceFolder) + loaded.settings.output);
  const std::string text = nfoText(project, loaded, [&project](int lineNumber) {
    project.setStatus("Writing NFO. Line " + std::to_string(lineNumber));
  });
  nfo.writeText(text);
  nfo.close();
}

}  // namespace quaverly
