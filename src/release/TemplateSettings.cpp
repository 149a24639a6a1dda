/*
 * Reads the settings of an NFO template from its bytes and judges whether they can be used.
 * Reading is lenient, with a default for each key that is absent, and refuses no value itself. The
 * limits are tested in templateSettingsFault, so a caller has to ask it before it uses the output
 * name or the widths. The marker test stands apart from both and looks at a single line.
 */
#include "release/TemplateSettings.h"

#include <optional>
#include <vector>

#include "core/AppPaths.h"
#include "core/ProfileFormat.h"
#include "core/TextUtil.h"
#include "core/Utf8Text.h"
#include "platform/File.h"
#include "platform/IoError.h"

namespace quaverly {

namespace {

constexpr const char* kSection = "config";

}  // namespace

std::string templatePathOf(const std::string& templateName) {
  return TemplatePath(templateName);
}

// The lines are split once for all keys.
TemplateSettings readTemplateSettings(std::string_view bytes) {
  const std::vector<profile::Line> lines = profile::splitLines(bytes);
  // An absent key gives nothing, which lets the caller choose the default.
  auto value = [&](const char* key) -> std::optional<std::string> {
    const profile::Place place = profile::locate(lines, kSection, key);
    if (!place.key) return std::nullopt;
    return profile::readValue(bytes, lines[*place.key]);
  };
  // A text that parseInteger does not take falls back to the default, just as an absent key does,
  // so a mistyped width raises no error.
  auto width = [&](const char* key, int defaultWidth) {
    return profile::parseInteger(value(key).value_or("")).value_or(defaultWidth);
  };
  // The values fill TemplateSettings by position, so their order must be that of its fields. All
  // the widths are int: two swapped lines would still compile and mix up the values.
  return {value("output").value_or("release.nfo"),
          width("relname", -1),
          width("SUPPLIER", -1),
          width("RIPPER", -1),
          width("PACKAGER", -1),
          width("GENRE", -1),
          width("RELDATE", -1),
          width("FORMAT", -1),
          width("trackname", 60),
          width("relnotes", 70),
          width("PLAYTIME", -1),
          width("SIZE", -1),
          width("BITRATE", -1),
          width("ENCODER", -1),
          width("TRACKS", -1)};
}

// Nothing means that the file could not be read; a readable template without these keys still
// gives settings, made of the defaults.
std::optional<TemplateSettings> templateSettingsOf(const std::string& templateName) {
  std::string bytes;
  if (!platform::ReadWholeFile(templatePathOf(templateName), bytes)) return std::nullopt;
  return readTemplateSettings(bytes);
}

// The name is judged before the widths, and the first fault found is the one returned. `code` is
// written only along with a reason and otherwise keeps what the caller put there.
std::string templateSettingsFault(const TemplateSettings& settings, const std::string& templateName,
                                  int& code) {
  const std::string& name = settings.output;
  // A NUL would end the name early for the system, and the NFO would be written over
  // the file whose name is the part before it.
  const bool plain = !name.empty() && name != "." && name != ".." &&
                     name.find_first_of("\\/:") == std::string::npos &&
                     !holdsControlCharacter(name);
  if (!plain) {
    code = kErrorInvalidName;
    // The name may be refused for its control characters, so it goes into the message through
    // withControlsShown.
    return "Invalid NFO file name in template: " + withControlsShown(name);
  }
  struct Width {
    const char* key;
    int value;
  };
  // Pairs each width with its key as the template spells it, so that the message names what stands
  // in the file. A new width needs a row here as well, or its limit is not tested.
  const Width widths[] = {{"relname", settings.relname},   {"SUPPLIER", settings.supplier},
                          {"RIPPER", settings.ripper},     {"PACKAGER", settings.packager},
                          {"GENRE", settings.genre},       {"RELDATE", settings.releaseDate},
                          {"FORMAT", settings.format},     {"trackname", settings.trackname},
                          {"relnotes", settings.relnotes}, {"PLAYTIME", settings.playtime},
                          {"SIZE", settings.size},         {"BITRATE", settings.bitrate},
                          {"ENCODER", settings.encoder},   {"TRACKS", settings.tracks}};
  for (const Width& width : widths) {
    // Only the upper limit is tested: 4096 passes and 4097 is refused, while negative widths such
    // as the default -1 pass.
    if (width.value <= kWidestValue) continue;
    code = kErrorInvalidData;
    return "The template " + templateName + " asks for a width of " + std::to_string(width.value) +
           " for " + width.key + "; at most " + std::to_string(kWidestValue) + " is allowed";
  }
  return {};
}

// The whole line has to be the marker: "%nfostart%" matches, but a blank after it makes the length
// differ. Only the line's letters are raised, so kTemplateMarker itself must stay in upper case.
bool isTemplateMarker(std::string_view line) {
  const std::string_view marker = kTemplateMarker;
  if (line.size() != marker.size()) return false;
  for (size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != marker[i]) return false;
  }
  return true;
}

}  // namespace quaverly
