#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "naming/TrackTable.h"
#include "release/NfoDetails.h"
#include "release/ReleaseSummary.h"
#include "release/TemplateSettings.h"
#include "release/TemplateText.h"

namespace quaverly {

struct ReleasePlan;

// Whether the template's bytes name one of the values that come from the audio.
bool namesAudioFacts(std::string_view templateBytes);

// A value that the template's width cut short.
struct NfoCut {
  int line;                 // 1-based line of the NFO text
  std::string placeholder;  // "%TRACKNAME%", "%RELNOTES%", …
  int characters;           // characters the template's width cut off
};
// The NFO as renderText gives it, with every value the template cut, by line.
struct NfoRendering {
  std::string text;
  std::vector<NfoCut> cuts;
};

// A template read with its settings, its output name checked: everything that can fail
// before the NFO file is created.
struct LoadedTemplate {
  TemplateText text;
  TemplateSettings settings;
  bool namesAudio;  // it names a value that comes from the audio
};
// Reads the template at `templatePath`, named `templateName` in messages. Throws IoError.
LoadedTemplate loadTemplate(const std::string& templatePath, const std::string& templateName);

// What the NFO shows besides the template: the release's details and the track rows.
struct NfoSource {
  const std::string& templateName;  // for messages
  const NfoDetails& details;
  const TrackTable& tracks;
  // Called now and then over a long table, so that a window can handle its events.
  std::function<void()> keepAlive;
};

// What the release rules' placeholders show: the plan's summary and each row's play
// time; none for a template that does not name them, which then renders as ever.
struct AudioValues {
  const ReleasePlan* plan = nullptr;
  ReleaseSummary summary;
};

// The NFO's bytes from the template's body. `onBodyLine` is told the number of every
// body line once it is done, as the run shows its progress by body lines. With `cuts`,
// every value that the template's widths cut is noted there, by NFO line. `audio` gives
// the release rules' values, for a template that names them. Throws IoError for a
// template without its marker line.
std::string nfoText(const NfoSource& source, LoadedTemplate& loaded,
                    const std::function<void(int)>& onBodyLine, std::vector<NfoCut>* cuts,
                    const AudioValues* audio);

}  // namespace quaverly
