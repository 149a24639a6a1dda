/*
 * Turns the arguments into one CommandLine value and builds the texts that main prints for it.
 * Parsing goes left to right and returns at the first help, version or error, dropping a folder
 * already seen. When nothing stops it, the action stays at start, with or without a folder.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "core/AppPaths.h"

#ifndef QUAVERLY_VERSION
// Used when the build defines no version. It must be a string literal, because versionText() joins
// it to its neighbours at compile time.
#define QUAVERLY_VERSION "unknown"
#endif

namespace quaverly {

CommandLine parseCommandLine(int argc, char** argv) {
  CommandLine line;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // After the first "--" everything is a folder name, so "quaverly -- -h" starts with the folder
    // "-h". A lone "-" is a folder even without it.
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      return {CommandLine::Action::help, {}, {}};
    } else if (!optionsEnded && argument == "--version") {
      return {CommandLine::Action::version, {}, {}};
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      return {CommandLine::Action::usageError, {}, "unknown option " + std::string(argument)};
    } else if (!line.folder) {
      // An empty argument also fills the optional, so a second one after it is still refused.
      line.folder = argument;
    } else {
      return {CommandLine::Action::usageError, {}, "only one FOLDER may be given"};
    }
  }
  return line;
}

std::string usageText() {
  return "Usage: quaverly [FOLDER]\n"
         "       quaverly --help | --version\n";
}

std::string helpText() {
  std::string text = usageText() +
                     "\n"
                     "Prepares a folder of MP3 files for publication as a release: new file\n"
                     "names, rewritten tags, an NFO file and a playlist.\n"
                     "\n"
                     "  FOLDER      start with FOLDER as the source folder\n"
                     "  -h, --help  print this help and exit\n"
                     "  --version   print the version and exit\n"
                     "\n"
                     "Settings: " +
                     SettingsDirectory() + "quaverly.ini\nTemplates (*.qvt), first found wins:\n";
  // Listed in the order TemplateDirectories() gives, which the heading above presents as the
  // search order.
  for (const std::string& folder : TemplateDirectories()) text += "  " + folder + "\n";
  return text;
}

std::string versionText() {
  return "quaverly " QUAVERLY_VERSION "\n";
}

}  // namespace quaverly
