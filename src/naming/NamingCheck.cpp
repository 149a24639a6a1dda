#include "naming/NamingCheck.h"

#include <string_view>
#include <unordered_map>

#include "project/ReleaseProject.h"
#include "core/TextUtil.h"
#include "id3/Id3v1Block.h"
#include "naming/FileNaming.h"
#include "platform/FolderNames.h"

namespace quaverly {

namespace {

// Save cuts each value to its field in the tag block.
constexpr size_t tagTextWidth = id3v1::kTextWidth;  // artist, title, album (the remix), comment
constexpr size_t tagYearWidth = id3v1::kYearWidth;
constexpr size_t longestFileName = 255;

std::string quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// Why Windows cannot hold `name` as a file name, or the empty text when it can. The
// message is only built for a name that fails, since nearly every name passes.
std::string invalidNameReason(const std::string& name) {
  if (name.empty()) return "The new name is empty.";
  const auto fault = [&name](const std::string& what) {
    return "The new name " + quoted(name) + " " + what;
  };
  if (name.size() > longestFileName) return fault("is longer than 255 bytes.");
  for (const char c : name) {
    switch (c) {
      case '/':
      case '\\': return fault("holds a folder separator.");
      case '<':
      case '>':
      case ':':
      case '"':
      case '|':
      case '?':
      case '*':
        return fault(std::string("holds the character ") + c + ", which Windows does not allow.");
      default:
        if (static_cast<unsigned char>(c) < 32) return fault("holds a control character.");
    }
  }
  if (name.back() == '.') return fault("ends with a dot, which Windows does not allow.");
  if (name.back() == ' ') return fault("ends with a blank, which Windows does not allow.");
  return {};
}

std::string missingMessage(const std::string& oldName) {
  if (oldName.empty()) return "The Old File cell is empty; no file can be tagged or renamed.";
  return "There is no file " + oldName + " in the folder; it can be neither tagged nor renamed.";
}

// The tag fields that Save would cut, as one sentence, or the empty text.
std::string tagCutMessage(const ReleaseProject& project, const TrackRow& row) {
  std::vector<const char*> cut;
  if (row.artist.size() > tagTextWidth) cut.push_back("the artist");
  if (row.title.size() > tagTextWidth) cut.push_back("the title");
  if (row.remix.size() > tagTextWidth) cut.push_back("the remix");
  if (project.id3Comment.size() > tagTextWidth) cut.push_back("the comment");
  const bool yearCut = project.id3Year.size() > tagYearWidth;
  if (cut.empty() && !yearCut) return {};

  std::string message = "The tag would cut ";
  for (size_t i = 0; i < cut.size(); ++i) {
    if (i > 0) message += i + 1 == cut.size() ? " and " : ", ";
    message += cut[i];
  }
  if (!cut.empty()) message += " to 30 characters";
  if (!cut.empty() && yearCut) message += " and ";
  if (yearCut) message += "the year to 4 characters";
  return message + ".";
}

}  // namespace

std::vector<NamingFinding> checkNames(const ReleaseProject& project) {
  const TrackTable& tracks = project.tracks;
  const std::string folder = AddTrailingBackslash(project.sourceFolder);
  // Only the names matter here, not their attributes or order.
  const std::vector<std::string> entries = platform::ListFolderNames(folder);

  // Who holds each name at the moment of the current row's rename: 0 for an entry of the
  // folder, else the row that was renamed to it. Names are compared byte for byte
  // because that is how the rename itself sees them on Linux: "A.mp3" and "a.mp3" are two
  // names there, and a row renamed to "a.mp3" beside an "A.MP3" goes through. (NTFS
  // would refuse it; a Windows build has to fold ASCII case here to stay truthful.)
  std::unordered_map<std::string_view, int> holder;
  holder.reserve(entries.size() + static_cast<size_t>(tracks.count()) + 1);
  for (const std::string& entry : entries) holder.emplace(entry, 0);
  // The run creates the playlist before it renames anything, so that name is taken too.
  if (project.createPlaylist) holder.emplace(project.playlistName, 0);

  std::vector<std::string> names;  // the keys of renamed rows point into these
  names.reserve(static_cast<size_t>(tracks.count()));
  std::vector<NamingFinding> findings;
  using Kind = NamingFinding::Kind;

  for (int r = 1; r <= tracks.count(); ++r) {
    const TrackRow& row = tracks.rowAt(r);
    const std::string& name = names.emplace_back(newName(project.naming, row));
    const auto old = holder.find(row.oldName);
    const bool oldPresent = old != holder.end();
    const std::string invalid = invalidNameReason(name);

    // A missing file leaves the folder as it was, and so, on Windows, does a name that
    // Windows refuses (on Linux some of those would go through; the row carries its own
    // finding either way). A file that already has its new name keeps it.
    if (oldPresent && invalid.empty() && name != row.oldName) {
      const auto taken = holder.find(name);
      if (taken == holder.end()) {
        holder.erase(old);
        holder.emplace(name, r);
      } else if (taken->second > 0) {
        findings.push_back({r, Kind::nameTaken,
                            "Row " + std::to_string(taken->second) + " is renamed to " + name +
                                " first; this file would keep its old name."});
      } else {
        findings.push_back(
            {r, Kind::nameTaken,
             "Another file already has the name " + name + "; this file would keep its old name."});
      }
    }
    if (!oldPresent) findings.push_back({r, Kind::oldNameMissing, missingMessage(row.oldName)});
    if (!invalid.empty()) findings.push_back({r, Kind::nameInvalid, invalid});
    if (project.writeId3) {
      std::string cut = tagCutMessage(project, row);
      if (!cut.empty()) findings.push_back({r, Kind::tagValueCut, std::move(cut)});
    }
  }
  return findings;
}

}  // namespace quaverly
