/*
 * Checks the play time, bitrate, channels and encoder name read from MP3 bytes, and the reason
 * given when they can't be known. Test files are put together in memory from generated frames,
 * tags and VBR headers, then written to a temporary folder and read through the folder scan by
 * factsOf. Expected values are worked out from the frame formats, by sample count or by size, so
 * the two sides reach the same number by different ways. The last test covers only the text form
 * of a play time.
 */
#include "id3/AudioFacts.h"

#include <gtest/gtest.h>

#include "platform/FolderScan.h"
#include "support/Id3v2Bytes.h"
#include "support/Mp3Bytes.h"
#include "support/MpegFrames.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::FrameFormat;
using test::MpegVersion;

// The facts of `bytes` as the plan's look reads them: a file on disk, opened once.
AudioFacts factsOf(const std::string& bytes) {
  test::TempDir dir;
  dir.write("a.mp3", bytes);
  platform::FolderScan scan(dir.path());
  platform::FileFacts facts;
  AudioFacts audio;
  // Set beforehand so that a scan which never calls the callback is noticed: the tests compare
  // problem with an empty or a specific text, and neither matches this one.
  audio.problem = "not read";
  scan.inspect("a.mp3", 128, 10, facts, nullptr, false, false,
               [&](const platform::ReadAt& readAt, const platform::FileFacts& look) {
                 audio = readAudioFacts(readAt, look);
               });
  return audio;
}

// The play time that `frames` frames of `format` last, in milliseconds.
int64_t framesTime(const FrameFormat& format, int64_t frames) {
  const int64_t rate = test::sampleRateOf(format);
  // Adding half the rate before dividing rounds to the nearest millisecond. 601 frames of 1152
  // samples at 48 kHz give 14424 ms.
  return (frames * test::samplesPerFrame(format) * 1000 + rate / 2) / rate;
}

// All three formats last 24 ms a frame (1152 samples at 48 kHz), so mixing them changes the byte
// count but not the play time.
const FrameFormat k128 = {MpegVersion::mpeg1, 9, 1, false};   // 128 kbps, 48 kHz: 384 bytes
const FrameFormat k320 = {MpegVersion::mpeg1, 14, 1, false};  // 320 kbps, 48 kHz: 960 bytes
const FrameFormat k64Mono = {MpegVersion::mpeg1, 5, 1, true};

// Frames of changing bitrates, as a VBR encoder writes them; their total bytes in `bytes`.
std::string variableFrames(int count, uint32_t& bytes) {
  std::string audio;
  // The sizes repeat as 960, 384 and 192 bytes; 600 frames hold 200 of each, 307200 bytes in all.
  for (int i = 0; i < count; ++i)
    audio += test::frame(i % 3 == 0 ? k320 : i % 3 == 1 ? k128 : k64Mono);
  bytes = static_cast<uint32_t>(audio.size());
  return audio;
}

TEST(AudioFacts, ConstantBitrateFromTheFrames) {
  struct Case {
    const char* what;
    std::string head, tail;
  };
  // An ID3v1 block is 128 bytes, which at 128 kbps would add 8 ms if it were counted as audio; the
  // exact comparison below would show it.
  const std::string id3v1 = test::id3Block("t", "a", "", "1999", "", 12);
  const Case cases[] = {
      {"bare frames", "", ""},
      {"an ID3v1 block after them", "", id3v1},
      {"an ID3v2 tag before them",
       test::id3v2Tag(3, test::id3v2Frame(3, "TIT2", test::textBody(0, "Title"))), ""},
      {"both tags", test::id3v2Tag(4, test::id3v2Frame(4, "TIT2", test::textBody(3, "Title")), 512),
       id3v1},
  };
  for (const Case& c : cases) {
    const AudioFacts facts = factsOf(c.head + test::frames(k128, 250) + c.tail);
    EXPECT_EQ(facts.durationMs, framesTime(k128, 250))
        << c.what;  // 6 s: TagLib's 250 × 384 × 8 / 128
    EXPECT_EQ(facts.bitrateKbps, 128) << c.what;
    EXPECT_FALSE(facts.variableBitrate) << c.what;
    EXPECT_EQ(facts.sampleRate, 48000) << c.what;
    EXPECT_EQ(facts.channels, 2) << c.what;
    EXPECT_EQ(facts.encoder, "") << c.what;
    EXPECT_EQ(facts.problem, "") << c.what;
  }
}

// An APE tag that ends the file is no audio: its bytes do not count to the play time.
TEST(AudioFacts, AnApeTagAtTheEndIsNotPlayed) {
  std::string ape(4000, 'a');
  std::string footer = "APETAGEX";
  footer.resize(32, '\0');
  // Stored with the low byte first from offset 12 of the footer: 4032 is 0x0FC0, so the bytes are
  // C0 0F 00 00.
  const uint32_t size = 4000 + 32;  // items and footer, no header
  for (int i = 0; i < 4; ++i)
    footer[12 + static_cast<size_t>(i)] = static_cast<char>(size >> (8 * i));
  // Counted as audio, the 4032 bytes of the tag would add 252 ms to the 6000 ms of the frames.
  const AudioFacts facts = factsOf(test::frames(k128, 250) + ape + footer);
  EXPECT_EQ(facts.durationMs, framesTime(k128, 250));
}

TEST(AudioFacts, VbrHeadersGiveTheFrameCountAndTheLameTagTheEncoder) {
  uint32_t bytes = 0;
  const std::string audio = variableFrames(600, bytes);
  // The frame carrying the header counts too, hence 601 frames and 384 bytes more than the audio:
  // 307584 in all.
  const uint32_t total = bytes + static_cast<uint32_t>(test::frameLength(k128));
  struct Case {
    const char* what;
    std::string first;
    bool variable;
    const char* encoder;
  };
  // The encoder name is stored without a space and shown with one before the version. Without a
  // name the field stays empty, but the frame count is still used.
  const Case cases[] = {
      {"Xing with a LAME tag", test::xingFrame(k128, "Xing", 601, total, "LAME3.100"), true,
       "LAME 3.100"},
      {"Xing of another encoder", test::xingFrame(k128, "Xing", 601, total, "Lavc58.54"), true,
       "Lavc 58.54"},
      {"Xing without a name", test::xingFrame(k128, "Xing", 601, total, ""), true, ""},
      {"VBRI", test::vbriFrame(k128, 601, total), true, ""},
  };
  for (const Case& c : cases) {
    const AudioFacts facts = factsOf(c.first + audio);
    EXPECT_EQ(facts.durationMs, framesTime(k128, 601)) << c.what;
    // Bits per millisecond are kbps: 307584 × 8 / 14424 is 170.6, rounded to 171. The first frame
    // alone would suggest 128.
    EXPECT_EQ(facts.bitrateKbps, static_cast<int>(total * 8.0 / framesTime(k128, 601) + 0.5))
        << c.what;
    EXPECT_EQ(facts.variableBitrate, c.variable) << c.what;
    EXPECT_EQ(facts.encoder, c.encoder) << c.what;
  }
  // LAME marks a constant bitrate with an Info header.
  const std::string cbr = test::frames(k320, 99);
  // The header frame is one of the 100, so 99 follow it; 96000 bytes in 2400 ms give exactly 320
  // kbps.
  const AudioFacts info = factsOf(test::xingFrame(k320, "Info", 100, 100 * 960, "LAME3.99r") + cbr);
  EXPECT_EQ(info.durationMs, framesTime(k320, 100));
  EXPECT_EQ(info.bitrateKbps, 320);
  EXPECT_FALSE(info.variableBitrate);
  EXPECT_EQ(info.encoder, "LAME 3.99r");
}

TEST(AudioFacts, OtherVersionsAndChannels) {
  const FrameFormat mpeg2 = {MpegVersion::mpeg2, 8, 0, false};   // 64 kbps, 22.05 kHz
  const FrameFormat mpeg25 = {MpegVersion::mpeg25, 4, 1, true};  // 32 kbps, 12 kHz, mono
  for (const FrameFormat& format : {mpeg2, mpeg25, k64Mono}) {
    const AudioFacts facts = factsOf(test::frames(format, 400));
    const int64_t bits = int64_t{400} * test::frameLength(format) * 8;
    // Without a VBR header the time follows from size and bitrate, not from samples. At 22.05 kHz
    // a frame is cut to 208 whole bytes, so 400 frames give 10400 ms, where counting samples would
    // give 10449.
    EXPECT_EQ(facts.durationMs, (bits + test::bitrateOf(format) / 2) / test::bitrateOf(format));
    EXPECT_EQ(facts.bitrateKbps, test::bitrateOf(format));
    EXPECT_EQ(facts.sampleRate, test::sampleRateOf(format));
    EXPECT_EQ(facts.channels, format.mono ? 1 : 2);
  }
}

TEST(AudioFacts, BadAudioIsUnknownAndSaysWhy) {
  // Bitrate index 0 means free format: the header names no bitrate, so a frame's length can't be
  // worked out from it.
  const FrameFormat freeFormat = {MpegVersion::mpeg1, 0, 1, false};
  std::string freeFrames;
  for (int i = 0; i < 50; ++i) freeFrames += test::frameHeader(freeFormat) + std::string(400, 'U');
  struct Case {
    const char* what;
    std::string bytes;
    const char* problem;
  };
  // The last case has 20 good frames behind its header, yet nothing is estimated from them: a
  // count the file can't hold makes the whole play time unknown.
  const Case cases[] = {
      {"no frame at all", std::string(20000, 'x'), "no MPEG audio frame was found in it"},
      {"tags only",
       test::id3v2Tag(3, test::id3v2Frame(3, "TIT2", test::textBody(0, "T"))) +
           test::id3Block("t", "", "", "", "", 1),
       "it holds tags but no audio"},
      {"an empty file", "", "it holds tags but no audio"},
      {"free format", freeFrames, "no MPEG audio frame was found in it"},
      {"a Xing header claiming 10^9 frames",
       test::xingFrame(k128, "Xing", 1000000000, 4000000, "LAME3.100") + test::frames(k128, 20),
       "its VBR header counts more frames than the file holds"},
  };
  for (const Case& c : cases) {
    const AudioFacts facts = factsOf(c.bytes);
    EXPECT_EQ(facts.durationMs, 0) << c.what;
    EXPECT_EQ(facts.bitrateKbps, 0) << c.what;
    EXPECT_EQ(facts.problem, c.problem) << c.what;
  }
}

// Junk before the frames is searched through for the first MiB, as players do.
TEST(AudioFacts, TheFirstFrameIsLookedForInTheFirstMebibyte) {
  // The junk is left out of the time as well; at 128 kbps its 5000 bytes would add about 312 ms to
  // the 1200.
  EXPECT_EQ(factsOf(std::string(5000, 'x') + test::frames(k128, 50)).durationMs,
            framesTime(k128, 50));
  // 3 << 20 is 3 MiB, so the first frame lies beyond the searched part and the time stays 0,
  // meaning unknown.
  EXPECT_EQ(factsOf(std::string(3 << 20, 'x') + test::frames(k128, 50)).durationMs, 0);
}

TEST(AudioFacts, PlayTimeText) {
  // Zero stands for an unknown time, and others round to the nearest second. 3599499 ms stays at
  // 59:59; hours appear only from 3600 s on, as in 3727 s = 1:02:07.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "?:??"},        {499, "0:00"},      {500, "0:01"},        {257000, "4:17"},
      {3127000, "52:07"}, {3599499, "59:59"}, {3727000, "1:02:07"}, {36000000, "10:00:00"},
  };
  for (const auto& [ms, text] : cases) EXPECT_EQ(playTimeText(ms), text) << ms;
}

}  // namespace
}  // namespace quaverly
