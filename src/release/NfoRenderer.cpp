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
#include "id3/AudioFacts.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseSummary.h"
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

// What the release rules' placeholders show: the plan's summary and each row's play
// time; none for a template that does not name them, which then renders as ever.
struct AudioValues {
  const ReleasePlan* plan = nullptr;
  ReleaseSummary summary;
};

// Play times are not fitted, like the track number.
std::string trackTime(const AudioValues* audio, int row) {
  if (!audio || row < 1 || row > static_cast<int>(audio->plan->files.size())) return playTimeText(0);
  return playTimeText(audio->plan->files[static_cast<size_t>(row - 1)].durationMs);
}

void appendTrackLines(const std::string& line, const TrackTable& tracks, int width,
                      const AudioValues* audio, std::string& nfo) {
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
    if (audio) ReplaceAll(result, "%TRACKTIME%", trackTime(audio, r));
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
  bool namesAudio;  // it names a value that comes from the audio
};

LoadedTemplate loadTemplate(const std::string& templatePath, const std::string& templateName) {
  std::string bytes = TemplateText::readFile(templatePath);
  const TemplateSettings settings = readTemplateSettings(bytes);
  int code = 0;
  if (const std::string fault = templateSettingsFault(settings, templateName, code); !fault.empty())
    throw IoError(code, fault);
  const bool namesAudio = namesAudioFacts(bytes);
  return {TemplateText::fromBytes(std::move(bytes)), settings, namesAudio};
}

// The NFO's bytes from the template's body. `onBodyLine` is told the number of every
// body line once it is done, as the run shows its progress by body lines.
std::string nfoText(const ReleaseProject& project, LoadedTemplate& loaded,
                    const AudioValues* audio, const std::function<void(int)>& onBodyLine) {
  TemplateText& text = loaded.text;
  const TemplateSettings& settings = loaded.settings;
  bool markerFound = false;
  while (!markerFound && !text.atEnd()) markerFound = isTemplateMarker(text.readLine());
  if (!markerFound) {
    throw IoError(kHandleEof, "No %NFOSTART% line in template " + project.templateName);
  }

  const NfoDetails& details = project.nfo;
  std::vector<HeaderValue> header = {
      {"%RELNAME%", fitted(details.releaseName, settings.relname, true)},
      {"%SUPPLIER%", fitted(details.supplier, settings.supplier, false)},
      {"%RIPPER%", fitted(details.ripper, settings.ripper, false)},
      {"%PACKAGER%", fitted(details.packager, settings.packager, false)},
      {"%GENRE%", fitted(details.genre, settings.genre, false)},
      {"%RELDATE%", fitted(details.releaseDate, settings.releaseDate, false)},
      {"%FORMAT%", fitted(details.format, settings.format, false)},
  };
  if (audio) {
    const ReleaseSummary& summary = audio->summary;
    header.push_back({"%PLAYTIME%", fitted(playTimeText(summary.durationMs), settings.playtime, false)});
    header.push_back({"%SIZE%", fitted(sizeText(summary.bytes), settings.size, false)});
    header.push_back({"%BITRATE%", fitted(summary.bitrate, settings.bitrate, false)});
    header.push_back({"%ENCODER%", fitted(summary.encoder, settings.encoder, false)});
    header.push_back({"%TRACKS%", fitted(std::to_string(summary.tracks), settings.tracks, false)});
  }

  std::string nfo;
  // The marker line may be the last line: the body then is one empty line.
  int lineNumber = 1;
  do {
    std::string line(text.readLine());
    for (const HeaderValue& value : header) ReplaceAll(line, value.placeholder, value.value);

    if (line.find("%TRACK%") != std::string::npos) {
      appendTrackLines(line, project.tracks, settings.trackname, audio, nfo);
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

// The audio values of the plan, or of a plan made now when none is given; nothing for a
// template that does not name them.
std::optional<AudioValues> audioValues(const ReleaseProject& project, const LoadedTemplate& loaded,
                                       const ReleasePlan* plan, std::optional<ReleasePlan>& made) {
  if (!loaded.namesAudio) return std::nullopt;
  if (!plan) plan = &made.emplace(planRelease(project));
  return AudioValues{plan, summarize(*plan)};
}

std::string nfoTextWithPlan(const ReleaseProject& project, const ReleasePlan* plan) {
  LoadedTemplate loaded = loadTemplate(templatePathOf(project.templateName), project.templateName);
  std::optional<ReleasePlan> made;
  const std::optional<AudioValues> audio = audioValues(project, loaded, plan, made);
  return nfoText(project, loaded, audio ? &*audio : nullptr, {});
}

void writeNfoWithPlan(ReleaseProject& project, const ReleasePlan* plan) {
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
  std::optional<ReleasePlan> made;
  const std::optional<AudioValues> audio = audioValues(project, loaded, plan, made);
  const std::string text =
      nfoText(project, loaded, audio ? &*audio : nullptr, [&project](int lineNumber) {
        project.setStatus("Writing NFO. Line " + std::to_string(lineNumber));
      });
  nfo.writeText(text);
  nfo.close();
}

}  // namespace

bool namesAudioFacts(std::string_view templateBytes) {
  for (const char* placeholder :
       {"%PLAYTIME%", "%SIZE%", "%BITRATE%", "%ENCODER%", "%TRACKS%", "%TRACKTIME%"})
    if (templateBytes.find(placeholder) != std::string_view::npos) return true;
  return false;
}

std::string renderText(const ReleaseProject& project) {
  return nfoTextWithPlan(project, nullptr);
}

std::string renderText(const ReleaseProject& project, const ReleasePlan& plan) {
  return nfoTextWithPlan(project, &plan);
}

void render(ReleaseProject& project) {
  writeNfoWithPlan(project, nullptr);
}

void render(ReleaseProject& project, const ReleasePlan& plan) {
  writeNfoWithPlan(project, &plan);
}

}  // namespace quaverly
