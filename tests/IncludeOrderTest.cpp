// The folders depend on each other in one direction only: platform, core, then id3 and
// naming, then release, project, actions, ui and app. No file, header or source,
// includes one from a folder further along.

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace quaverly {
namespace {

namespace fs = std::filesystem;

const std::map<std::string, int> kRank = {{"platform", 0}, {"core", 1},    {"id3", 2},
                                          {"naming", 2},   {"release", 3}, {"project", 4},
                                          {"actions", 5},  {"ui", 6},      {"app", 7}};

struct Include {
  std::string folder;
  int line;
};

std::vector<Include> includesOf(const fs::path& file) {
  static const std::regex include(R"(^\s*#\s*include\s*"([a-z0-9]+)/)");
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    std::smatch match;
    if (std::regex_search(text, match, include)) found.push_back({match[1], line});
  }
  return found;
}

TEST(IncludeOrderTest, NoFileIncludesAFolderFurtherAlong) {
  const fs::path src = fs::path(QUAVERLY_SOURCE_DIR) / "src";
  int filesRead = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const fs::path& file = entry.path();
    const std::string ext = file.extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string folder = fs::relative(file, src).begin()->string();
    const auto own = kRank.find(folder);
    ASSERT_NE(own, kRank.end()) << "a folder with no place in the order: " << folder;
    ++filesRead;
    for (const Include& inc : includesOf(file)) {
      const auto theirs = kRank.find(inc.folder);
      if (theirs == kRank.end()) continue;  // a library's header, such as <QWidget> or taglib/
      EXPECT_LE(theirs->second, own->second)
          << fs::relative(file, src).string() << ":" << inc.line << " includes " << inc.folder
          << "/, which depends on " << folder << "/";
    }
  }
  EXPECT_GT(filesRead, 20);
}

}  // namespace
}  // namespace quaverly
