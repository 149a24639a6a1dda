#include "release/NfoRenderer.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/AppPaths.h"
#include "core/TextUtil.h"
#include "core/Utf8Text.h"
#include "id3/AudioFacts.h"
#include "platform/IoError.h"
#include "project/ReleaseProject.h"
#include "release/ReleasePlan.h"
#include "release/ReleaseSummary.h"
#include "release/TemplateSettings.h"
#include "release/TemplateText.h"
#include "release/TextFileWriter.h"

namespace quaverly {

namespace {


constexpr const char* kScratchName = "tmp";
const std::string kFill = " ";

// The characters (code points) of a text.
int characterCount(std::string_view text) {
  int count = 0;
  for (size_t at = 0; at < text.size(); at += utf8StepAt(text, at).length) ++count;
  return count;
}

// The characters of `value` that `room` columns leave out; none when it fits.
int charactersCut(std::string_view value, int room) {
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
  void note(int line, const char* placeholder, int characters) const {
    if (cuts && characters > 0) cuts->push_back({line, placeholder, characters});
  }
};

// What the release rules' placeholders show: the plan's summary and each row's play
// time; none for a template that does not name them, which then renders as ever.
struct AudioValues {
  const ReleasePlan* plan = nullptr;
  ReleaseSummary summary;
};

// Play times are not fitted, like the track number.
std::string trackTime(const AudioValues& audio, int row) {
  const std::vector<PlannedFile>& files = audio.plan->files;
  if (row < 1 || row > static_cast<int>(files.size())) return playTimeText(0);
  return playTimeText(files[static_cast<size_t>(row - 1)].durationMs);
}

// Over a long table the window is let handle its events now and then, as while the
// run was planned.
constexpr int kRowsBetweenEvents = 4096;

void appendTrackLines(const std::string& line, const ReleaseProject& project, int width,
                      std::string& nfo, const CutNotes& notes, const AudioValues* audio) {
  const TrackTable& tracks = project.tracks;
  for (int r = 1; r <= tracks.count(); ++r) {
    if (r % kRowsBetweenEvents == 0 && project.onProgress)
      (void)project.onProgress(0, tracks.count());
    const TrackRow& row = tracks.rowAt(r);
    std::string number = row.number;
    ReplaceAll(number, "0", "o");
    std::string name = row.artist + " - " + row.title;
    if (!row.remix.empty()) name += " (" + row.remix + ")";
    if (notes.cuts) notes.note(notes.lines + r, "%TRACKNAME%", charactersCut(name, width));
    PadRight(name, kFill, width);

    std::string result = line;
    ReplaceAll(result, "%TRACK%", number);
    ReplaceAll(result, "%TRACKNAME%", name);
    if (audio) ReplaceAll(result, "%TRACKTIME%", trackTime(*audio, r));
    appendLine(nfo, result);
  }
}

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
// body line once it is done, as the run shows its progress by body lines. With `cuts`,
// every value that the template's widths cut is noted there, by NFO line. `audio` gives
// the release rules' values, for a template that names them.
std::string nfoText(const ReleaseProject& project, LoadedTemplate& loaded,
                    const std::function<void(int)>& onBodyLine, std::vector<NfoCut>* cuts,
                    const AudioValues* audio) {
  TemplateText& text = loaded.text;
  const TemplateSettings& settings = loaded.settings;
  bool markerFound = false;
  while (!markerFound && !text.atEnd()) markerFound = isTemplateMarker(text.readLine());
  if (!markerFound) {
    throw IoError(kErrorHandleEof, "No %NFOSTART% line in template " + project.templateName);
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
    header.emplace_back("%PLAYTIME%", fitted(playTimeText(summary.durationMs), settings.playtime, false));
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
      if (cuts && value.cut > 0 && line.find(value.placeholder) != std::string::npos)
        cutHere.push_back(&value);
      ReplaceAll(line, value.placeholder, value.value);
    }

    int lines = 1;
    if (line.find("%TRACK%") != std::string::npos) {
      appendTrackLines(line, project, settings.trackname, nfo, notes, audio);
      lines = project.tracks.count();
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
    if (onBodyLine) onBodyLine(lineNumber);
    ++lineNumber;
  } while (!text.atEnd());
  if (cuts)
    std::stable_sort(cuts->begin(), cuts->end(),
                     [](const NfoCut& a, const NfoCut& b) { return a.line < b.line; });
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

NfoRendering renderWithPlan(const ReleaseProject& project, const ReleasePlan* plan, bool withCuts,
                            int* lines) {
  LoadedTemplate loaded = loadTemplate(templatePathOf(project.templateName), project.templateName);
  std::optional<ReleasePlan> made;
  const std::optional<AudioValues> audio = audioValues(project, loaded, plan, made);
  NfoRendering rendering;
  std::function<void(int)> onBodyLine;
  if (lines) onBodyLine = [lines](int lineNumber) { *lines = lineNumber; };
  rendering.text = nfoText(project, loaded, onBodyLine, withCuts ? &rendering.cuts : nullptr,
                           audio ? &*audio : nullptr);
  return rendering;
}

}  // namespace

bool namesAudioFacts(std::string_view templateBytes) {
  for (const char* placeholder :
       {"%PLAYTIME%", "%SIZE%", "%BITRATE%", "%ENCODER%", "%TRACKS%", "%TRACKTIME%"})
    if (templateBytes.find(placeholder) != std::string_view::npos) return true;
  return false;
}

std::string renderText(const ReleaseProject& project, int* lines) {
  return renderWithPlan(project, nullptr, false, lines).text;
}

std::string renderText(const ReleaseProject& project, const ReleasePlan& plan, int* lines) {
  return renderWithPlan(project, &plan, false, lines).text;
}

NfoRendering renderWithCuts(const ReleaseProject& project) {
  return renderWithPlan(project, nullptr, true, nullptr);
}

void keepScratchCopy(const ReleaseProject& project) {
  // The scratch copy is still kept beside the settings, but nothing relies on it: the
  // settings come from the template itself, so a failed copy cannot mix two templates.
  // Nor does a settings folder that cannot be made stop the run.
  const std::string scratchFolder = SettingsDirectory();
  try {
    if (!DirectoryExists(scratchFolder)) CreateSettingsFolder(scratchFolder);
  } catch (const IoError&) {
  }
  CopyFileOver(templatePathOf(project.templateName), scratchFolder + kScratchName, false);
}

void render(ReleaseProject& project) {
  const std::string templatePath = templatePathOf(project.templateName);
  keepScratchCopy(project);

  LoadedTemplate loaded = loadTemplate(templatePath, project.templateName);
  // The NFO file is written beside its place and put there once whole: a template
  // without a marker, or a full disk, leaves an old NFO file as it was.
  TextFileWriter nfo(AddTrailingBackslash(project.sourceFolder) + loaded.settings.output);
  std::optional<ReleasePlan> made;
  const std::optional<AudioValues> audio = audioValues(project, loaded, nullptr, made);
  const std::string text = nfoText(
      project, loaded,
      [&project](int lineNumber) {
        project.setStatus("Writing NFO. Line " + std::to_string(lineNumber));
      },
      nullptr, audio ? &*audio : nullptr);
  nfo.writeText(text);
  nfo.close();
}

}  // namespace quaverly
