#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quaverly {

// The settings an NFO template carries in its section "config": the NFO file's name
// and the width of every value.
struct TemplateSettings {
  std::string output;
  int relname, supplier, ripper, packager, genre, releaseDate, format, trackname, relnotes;
  // The release rules' values: play time, size, bitrate, encoder and track count.
  int playtime, size, bitrate, encoder, tracks;
};

// A width beyond this is refused: no NFO line needs it, and a template is a file that
// users exchange.
constexpr int kWidestValue = 4096;

// Where the template of that name is read from.
std::string templatePathOf(const std::string& templateName);

// Read from the bytes of the template file, by the rules of the settings file.
TemplateSettings readTemplateSettings(std::string_view templateBytes);

// The settings of the template of that name; nothing when it cannot be read.
std::optional<TemplateSettings> templateSettingsOf(const std::string& templateName);

// Why the template's settings cannot make an NFO file, or the empty text when they can:
// an output name that is not a plain name inside the source folder, or a width above
// kWidestValue. `code` gets the error code that goes with the reason.
std::string templateSettingsFault(const TemplateSettings& settings, const std::string& templateName,
                                  int& code);

// The marker line, found without regard to the case of a to z.
bool isTemplateMarker(std::string_view line);
constexpr const char* kTemplateMarker = "%NFOSTART%";

}  // namespace quaverly
