#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppPaths.h"
#include "id3/MP3Info.h"
#include "naming/NamingOptions.h"
#include "naming/TrackTable.h"
#include "project/SettingsStore.h"
#include "release/NfoDetails.h"
#include "release/RunCounts.h"

namespace quaverly {

// The one state object that the wizard edits and every action reads.
struct ReleaseProject {
  std::string sourceFolder = MusicFolder();
  bool renameFiles = true, writeId3 = true, createPlaylist = false;
  std::string playlistName = "!.m3u";
  bool writeNfo = true;
  bool createSfv = false;  // write an SFV file of every track, last
  std::string sfvName = "!.sfv";
  bool writeId3v2 = true;    // keep an ID3v2 tag in step with the ID3v1 values
  bool tagUntagged = false;  // give files without any tag new tags
  std::string namesPattern = "%track% - %artist% - %title%";  // the last one Fill from Names used
  std::string templateName = "velvet.qvt", defaultArtist = "Artist", defaultTitle = "Title";
  std::string id3Comment, id3Year = "1998";
  NamingOptions naming;  // namePattern, groupId and the six switches
  TrackTable tracks;
  NfoDetails nfo;  // built-in values; start-up stamps the date
  TMP3Info mp3;    // the one tag component, GenreID 12
  std::string statusText;
  RunCounts lastRun;  // what the last run changed, set as it goes
  std::vector<std::string> previewLines;
  SettingsStore settings;                 // opened by start-up
  std::function<void()> onStatusChanged;  // the window's immediate repaint
  // Called by Make Release after each file (done of total) so that the window can
  // handle its events; returning false stops the run after that file ("Stopped.").
  // While it plans, before it asks anything, it is called with done 0: false then
  // stops before anything is asked or changed. It is also called with done 0 while
  // the record is written, before the first file; a false then stops after that file.
  // Listing the folder again after a run calls it with done == total, its answer unused.
  std::function<bool(int done, int total)> onProgress;
  void setStatus(const std::string& text);
  // The same for the text `first` followed by `second`, put together in place.
  void setStatus(std::string_view first, std::string_view second);
  // Lets the window handle its events in a long step before any file is done
  // (onProgress with done 0, its answer unused).
  void keepAlive() const;
  // keepAlive as a callback, for a long step below the project (reading a record, the NFO).
  std::function<void()> keepingAlive() const {
    return [this] { keepAlive(); };
  }
};

}  // namespace quaverly
