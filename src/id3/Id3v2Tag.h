#pragma once
// The ID3v2 tag at the head of an MP3 file, as bytes: measured from its header, parsed
// into its frames, and rendered again with new values for the frames that a release
// sets, which TagLib renders, while every other frame keeps its bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quaverly::id3v2 {

constexpr size_t kHeaderSize = 10;
// Sizes are 28-bit numbers in four bytes of seven bits each.
constexpr uint64_t kLargestBody = (uint64_t{1} << 28) - 1;
// Room left after the frames of a tag that had to grow, so that the next change of a
// few characters fits in place again.
constexpr size_t kGrowPadding = 1024;

// The values a release writes, as UTF-8 text (other bytes are taken as ISO 8859-1).
// An empty value keeps its frame as the tag has it: the user did not ask to change it.
struct Values {
  std::string title, artist, album, track, year, comment;
};

// The whole length of the tag that `head` begins with (header, frames, padding and any
// footer), or nothing when `head` does not begin with an ID3v2 header. Only the first
// kHeaderSize bytes are looked at; the length may run past the end of `head`.
std::optional<uint64_t> tagLength(std::string_view head);

class Tag {
public:
  // Parses a whole tag, `tagLength` bytes long. Never throws on any bytes: a tag that
  // cannot be rewritten safely says why through keptBecause(). The tag refers to
  // `bytes`, which must outlive it.
  static Tag parse(std::string_view bytes);

  // Version 2.3 or 2.4 with every frame in its place: render() may be used.
  bool editable() const { return keptBecause_.empty(); }
  // Why the tag has to keep its old values, in a few words for the user.
  const std::string& keptBecause() const { return keptBecause_; }
  int version() const { return version_; }  // the major version: 2, 3 or 4

  // The tag with `values` in place of their frames (title, artist, album, track, year,
  // comment without a description) and every other frame byte for byte in its old order,
  // in the tag's own version. The track keeps the total of the old frame ("07/12"). It is exactly
  // `space` bytes long when it fits in them, the rest being padding; otherwise it ends with
  // kGrowPadding bytes of padding.
  std::string render(const Values& values, size_t space) const;
  // The same into `tag`, whose room is kept for the next tag.
  void renderInto(const Values& values, size_t space, std::string& tag) const;
  // The length render() gives, measured from the same new frames without putting the
  // tag together.
  size_t renderedLength(const Values& values, size_t space) const;

  // The values its frames hold (the track as its number only), for display. Empty
  // values when the tag is not of version 2.3 or 2.4.
  Values values() const;

  // The ids of the frames render() sets from `values`, in the order it writes them
  // ("TIT2, TPE1, TRCK").
  std::string framesSet(const Values& values) const;

private:
  struct Frame {
    std::string id;
    size_t offset, length;  // in body_, header included
    bool plainSize;         // a 2.4 frame whose size some writer stored as a plain integer
  };
  bool replaced(const Frame& frame, const Values& values) const;
  std::string trackText(const std::string& number) const;
  std::string normalisedBody() const;

  std::string_view body_;                  // the frames and padding, resynchronised
  std::unique_ptr<std::string> resynced_;  // body_, when it had to be resynchronised
  std::vector<Frame> frames_;
  std::string keptBecause_;
  std::string trackTotal_;  // the digits after the "/" of the old TRCK frame
  int version_ = 0;
  uint8_t flags_ = 0;
};

// A new ID3v2.3 tag holding `values`, with kGrowPadding bytes of padding.
std::string freshTag(const Values& values);
// The ids of the frames freshTag() sets from `values`.
std::string freshFramesSet(const Values& values);

}  // namespace quaverly::id3v2
