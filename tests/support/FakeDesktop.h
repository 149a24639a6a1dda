#pragma once
// Stands in for the user's desktop during a test: the program lives in a temporary
// folder (its settings, templates and scratch file go there), the user's own folders
// ($XDG_CONFIG_HOME, $XDG_DATA_HOME, $XDG_STATE_HOME) are empty temporary ones, and every message
// box is recorded and answered, questions with `answer`, everything else with OK.
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

namespace quaverly::test {

struct ShownBox {
  std::string text, caption;
  unsigned flags;
};

class FakeDesktop {
public:
  FakeDesktop() {
    platform::SetProgramPathForTesting(program.file("quaverly"));
    environment.set("XDG_CONFIG_HOME", userFolders.native("config"));
    environment.set("XDG_DATA_HOME", userFolders.native("data"));
    environment.set("XDG_STATE_HOME", userFolders.native("state"));
    platform::SetMessageBoxHandler(
        [this](const std::string& text, const std::string& caption, unsigned flags) {
          boxes.push_back({text, caption, flags});
          if (onBox) onBox(text);
          return (flags & 0x0F) == platform::MB_YESNO ? answer : platform::IDOK;
        });
  }
  ~FakeDesktop() {
    platform::SetMessageBoxHandler(nullptr);
    platform::SetProgramPathForTesting("");
  }
  FakeDesktop(const FakeDesktop&) = delete;
  // The same desktop in a child process that a test started: the program at
  // `programPath`, every question answered Yes and every other box OK.
  static void answerAsChild(const std::string& programPath) {
    platform::SetProgramPathForTesting(programPath);
    platform::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned flags) {
      return (flags & 0x0F) == platform::MB_YESNO ? platform::IDYES : platform::IDOK;
    });
  }
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  TempDir program;
  TempDir userFolders;
  ScopedEnvironment environment;
  std::vector<ShownBox> boxes;
  int answer = platform::IDYES;
  std::function<void(const std::string& text)> onBox;  // called as each box is shown
};

}  // namespace quaverly::test
