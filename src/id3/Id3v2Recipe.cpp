/*
 * Describes an old tag as steps over the new one, and replays those steps to get it back.
 * `recipeFor` walks the old frames and lets `RecipeWriter` encode the steps; `rebuildFromRecipe`
 * replays them against a whole new tag. For writes in place, `stepsOf` adds each step's position
 * in the old tag: `inPlaceWriteOrder` compares those positions to choose a direction, and
 * `rebuildFromCutWrite` uses them to restore the part already overwritten.
 */
#include "id3/Id3v2Recipe.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "id3/Id3v2Tag.h"
#include "platform/File.h"

namespace quaverly::id3v2 {

namespace {

// A recipe is a list of steps, each a kind byte and a 4-byte little-endian length:
// kBytes with that many bytes after it, kFromNew with a 4-byte offset into the new tag,
// kZeros for that many zero bytes (padding).
constexpr char kBytes = 'b', kFromNew = 'n', kZeros = 'z';
constexpr size_t kFrameHeader = 10;
// A frame shorter than this is cheaper to hold than to point at.
constexpr size_t kShortestTaken = 32;

void putU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint32_t getU32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value |= uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

// A synchsafe size carries 7 bits a byte: 00 00 02 01 is 2 * 128 + 1 = 257, but 513 as a plain
// integer.
uint32_t bigEndian(std::string_view bytes, size_t at, bool synchsafe) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
    value = synchsafe ? (value << 7) | (static_cast<unsigned char>(bytes[at + i]) & 0x7F)
                      : (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// Literal bytes gather in `pending_` until a step of another kind or `finish`, so neighbouring
// replaced frames share one 5-byte step head. `finish` moves the result out, so a writer serves
// for one recipe.
class RecipeWriter {
public:
  void bytes(std::string_view part) {
    if (part.empty()) return;
    pending_.append(part);
  }
  void fromNew(size_t offset, size_t length) {
    flush();
    out_.push_back(kFromNew);
    putU32(out_, static_cast<uint32_t>(length));
    putU32(out_, static_cast<uint32_t>(offset));
  }
  void zeros(size_t length) {
    flush();
    out_.push_back(kZeros);
    putU32(out_, static_cast<uint32_t>(length));
  }
  std::string finish() {
    flush();
    return std::move(out_);
  }

private:
  // Has to run before any other step is appended, or the held bytes would land after it and the
  // old tag would come back out of order.
  void flush() {
    if (pending_.empty()) return;
    out_.push_back(kBytes);
    putU32(out_, static_cast<uint32_t>(pending_.size()));
    out_ += pending_;
    pending_.clear();
  }
  std::string out_, pending_;
};

}  // namespace

std::string recipeFor(std::string_view oldTag, std::string_view newTag) {
  RecipeWriter recipe;
  const std::optional<uint64_t> length = tagLength(oldTag);
  // Bytes that are not exactly one tag are held whole. Past this check at least a full header is
  // present, so bytes 3 and 5 can be read.
  if (!length || *length != oldTag.size()) {
    recipe.bytes(oldTag);
    return recipe.finish();
  }
  const int version = static_cast<unsigned char>(oldTag[3]);
  // An extended header lies between the header and the first frame, where the walk below would
  // take it for a frame; such a tag is held as literal bytes.
  const bool extendedHeader = (static_cast<unsigned char>(oldTag[5]) & 0x40) != 0;
  size_t at = kHeaderSize;
  recipe.bytes(oldTag.substr(0, at));
  // The frames, as long as they can be told apart; whatever follows is held as it is.
  size_t searchFrom = 0;
  while (!extendedHeader && (version == 3 || version == 4) && at + kFrameHeader <= oldTag.size() &&
         oldTag[at] != '\0') {
    const size_t size = bigEndian(oldTag, at + 4, version == 4);
    // The loop condition guarantees room for the frame header, so the subtraction cannot wrap.
    // After the break `at` still points at the bad frame, which goes into `rest`.
    if (size > oldTag.size() - at - kFrameHeader) break;
    const std::string_view frame = oldTag.substr(at, kFrameHeader + size);
    // The match covers the frame's header too, so a frame whose size or flags were rewritten is
    // held instead. Searching on from the last match gives two identical frames a copy each, and a
    // frame that moved ahead of an earlier match is held.
    const size_t found =
        frame.size() >= kShortestTaken ? newTag.find(frame, searchFrom) : std::string_view::npos;
    if (found != std::string_view::npos) {
      recipe.fromNew(found, frame.size());
      searchFrom = found + frame.size();
    } else {
      recipe.bytes(frame);
    }
    at += frame.size();
  }
  const std::string_view rest = oldTag.substr(at);
  // Padding of any length costs 5 bytes this way; a single non-zero byte in the rest makes it
  // literal.
  if (!rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; }))
    recipe.zeros(rest.size());
  else
    recipe.bytes(rest);
  return recipe.finish();
}

std::optional<std::string> rebuildFromRecipe(std::string_view recipe, std::string_view newTag) {
  std::string tag;
  size_t at = 0;
  while (at < recipe.size()) {
    if (recipe.size() - at < 5) return std::nullopt;
    const char kind = recipe[at];
    const uint32_t length = getU32(recipe, at + 1);
    at += 5;
    switch (kind) {
      case kBytes:
        if (length > recipe.size() - at) return std::nullopt;
        tag.append(recipe.substr(at, length));
        at += length;
        break;
      case kFromNew: {
        if (recipe.size() - at < 4) return std::nullopt;
        const uint32_t offset = getU32(recipe, at);
        at += 4;
        // The offset is tested first so that the subtraction cannot wrap. With a new tag of 100
        // bytes, offset 90 and length 20 fail, as only 10 bytes are left.
        if (offset > newTag.size() || length > newTag.size() - offset) return std::nullopt;
        tag.append(newTag.substr(offset, length));
        break;
      }
      case kZeros:
        // A zeros step has no bytes behind it to check its length against, so a damaged one could
        // ask for almost 4 GiB.
        if (length > kLargestBody + kHeaderSize) return std::nullopt;
        tag.append(length, '\0');
        break;
      default: return std::nullopt;
    }
  }
  return tag;
}

namespace {

// One step of a recipe, where it lands in the old tag.
struct Step {
  char kind;
  // `oldAt` is the sum of the lengths of the steps before this one.
  size_t oldAt, length, newAt;  // newAt: kFromNew only
  // A view into the recipe, which must outlive the steps.
  std::string_view bytes;       // kBytes only
};

// Checks only the recipe's own form. There is no new tag here to hold `newAt` against, so
// `rebuildFromCutWrite` tests each source position itself.
std::optional<std::vector<Step>> stepsOf(std::string_view recipe) {
  std::vector<Step> steps;
  size_t at = 0, oldAt = 0;
  while (at < recipe.size()) {
    if (recipe.size() - at < 5) return std::nullopt;
    Step step{recipe[at], oldAt, getU32(recipe, at + 1), 0, {}};
    at += 5;
    if (step.kind == kBytes) {
      if (step.length > recipe.size() - at) return std::nullopt;
      step.bytes = recipe.substr(at, step.length);
      at += step.length;
    } else if (step.kind == kFromNew) {
      if (recipe.size() - at < 4) return std::nullopt;
      step.newAt = getU32(recipe, at);
      at += 4;
    } else if (step.kind != kZeros) {
      return std::nullopt;
    }
    oldAt += step.length;
    steps.push_back(step);
  }
  return steps;
}

}  // namespace

void writeInPlace(platform::File& file, std::string_view tag, WriteOrder order) {
  if (order != WriteOrder::backward) return file.writeAllAt(0, tag.data(), tag.size());
  for (size_t end = tag.size(); end > 0;) {
    // `end - 1` makes an end on a boundary step back a full page; otherwise `start` would equal
    // `end` and the loop would never finish. A tag of 10000 bytes is written from 8192, then 4096,
    // then 0.
    const size_t start = end > kPageSize ? (end - 1) / kPageSize * kPageSize : 0;
    file.writeAllAt(static_cast<int64_t>(start), tag.data() + start, end - start);
    end = start;
  }
}

// Undoing swaps source and target. A frame at 100 in the new tag and 300 in the old one allows a
// forward write; the undo must fill 300 before it overwrites 100, so it runs from the end.
WriteOrder reversed(WriteOrder order) {
  switch (order) {
    case WriteOrder::forward: return WriteOrder::backward;
    case WriteOrder::backward: return WriteOrder::forward;
    case WriteOrder::neither: break;
  }
  return WriteOrder::neither;
}

WriteOrder inPlaceWriteOrder(std::string_view recipe, size_t tagLength) {
  const std::optional<std::vector<Step>> steps = stepsOf(recipe);
  if (!steps) return WriteOrder::neither;
  // A frame that stays where it was fits both directions, and a recipe that takes nothing from the
  // new tag ends up as forward. One frame moving each way rules out both.
  bool earlier = true, later = true;
  size_t length = 0;
  for (const Step& step : *steps) {
    length += step.length;
    if (step.kind != kFromNew) continue;
    earlier = earlier && step.newAt <= step.oldAt;
    later = later && step.newAt >= step.oldAt;
  }
  // The positions are comparable only when the old tag fills exactly the space of the new one.
  if (length != tagLength) return WriteOrder::neither;
  if (earlier) return WriteOrder::forward;
  if (later) return WriteOrder::backward;
  return WriteOrder::neither;
}

std::optional<std::string> rebuildFromCutWrite(
    std::string_view recipe, std::string_view head, WriteOrder order,
    const std::function<bool(std::string_view, size_t)>& isOld) {
  const std::optional<std::vector<Step>> steps = stepsOf(recipe);
  if (!steps || order == WriteOrder::neither) return std::nullopt;
  // Only a cut inside the tag: one at either end leaves the old or the new tag whole.
  for (size_t cut = kPageSize; cut < head.size(); cut += kPageSize) {
    // The new bytes are those before the cut (forward) or from it on (backward); the
    // rest of the head is still the old tag.
    const size_t newFrom = order == WriteOrder::forward ? 0 : cut;
    const size_t newTo = order == WriteOrder::forward ? cut : head.size();
    // Starts as a copy because the bytes outside the new range are already right. Sources are read
    // from `head`, never from `old`, which changes as the steps are applied.
    std::string old(head);
    bool whole = true;
    for (const Step& step : *steps) {
      // Only the part of the step that was overwritten needs restoring: a step over 4000 to 5000
      // with a forward cut at 4096 is replayed for 4000 to 4095.
      const size_t from = std::max(step.oldAt, newFrom),
                   to = std::min(step.oldAt + step.length, newTo);
      if (from >= to) continue;
      if (to > old.size()) {
        whole = false;
        break;
      }
      for (size_t q = from; q < to; ++q) {
        const size_t offset = q - step.oldAt;
        if (step.kind == kBytes) {
          old[q] = step.bytes[offset];
        } else if (step.kind == kZeros) {
          old[q] = '\0';
        } else {
          const size_t source = step.newAt + offset;
          // Outside the new range `head` still holds old bytes, so the frame's copy was not
          // written yet and this cut cannot be the right one.
          if (source < newFrom || source >= newTo) {
            whole = false;
            break;
          }
          old[q] = head[source];
        }
      }
      if (!whole) break;
    }
    // `whole` says only that each needed byte was there. Several cuts can pass that test, so
    // `isOld` decides, and the first candidate it accepts is returned.
    if (whole && isOld(old, cut)) return old;
  }
  return std::nullopt;
}

}  // namespace quaverly::id3v2
