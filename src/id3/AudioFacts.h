#pragma once
// What an MP3 file's audio says of itself: play time, bitrate and encoder, as the
// release rules ask the NFO to state them.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FolderScan.h"

namespace quaverly {

struct AudioFacts {
  int64_t durationMs = 0;  // 0 when unknown
  int bitrateKbps = 0;     // the average for a variable bitrate; 0 when unknown
  bool variableBitrate = false;
  int sampleRate = 0;  // in Hz
  int channels = 0;
  std::string encoder;  // "LAME 3.100", from a LAME or Info tag; empty when none
  std::string problem;  // why the play time is unknown, in a few words; empty when known
};

// Reads the MPEG audio in the bytes [audioStart, audioEnd) of an open file, the part
// between its ID3v2 tag and its ID3v1 block: a Xing, Info or VBRI header in the first
// frame gives the frame count, the first frame's bitrate over the audio's bytes gives
// the play time otherwise. Only the start of the audio is read, the first frame looked
// for in its first MiB. Never throws for bad audio; `problem` says what is wrong.
// `firstBytes`, the file's first bytes as far as they were read already, are not read
// again; `lastBytes`, the last bytes of the audio when they were read, tell of an APE
// tag after it.
AudioFacts readAudioFacts(const platform::ReadAt& readAt, int64_t audioStart, int64_t audioEnd,
                          std::string_view firstBytes = {}, std::string_view lastBytes = {});

// Where the audio of a file ends and starts, from the bytes a look at it read: after
// the ID3v2 tag that its first bytes announce, before the ID3v1 block that its last
// 128 bytes hold.
AudioFacts readAudioFacts(const platform::ReadAt& readAt, const platform::FileFacts& facts);

// "4:17", or "1:02:07" past an hour; "?:??" when unknown (0).
std::string playTimeText(int64_t durationMs);

}  // namespace quaverly
