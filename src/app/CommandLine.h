#pragma once
#include <optional>
#include <string>

namespace quaverly {

// What the command line asks for. It is read before Qt starts, so that --help and
// --version need no display.
struct CommandLine {
  enum class Action { start, help, version, usageError };
  Action action = Action::start;
  std::optional<std::string> folder;  // the FOLDER argument, its bytes as given
  std::string error;                  // for usageError: what was wrong
};

CommandLine parseCommandLine(int argc, char** argv);

// The texts printed for --help, --version and a usage error.
std::string helpText();
std::string versionText();
std::string usageText();

}  // namespace quaverly
