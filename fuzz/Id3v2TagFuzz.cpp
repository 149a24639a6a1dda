// Any bytes as the head of an MP3 file: plan and write its ID3v2 update, then check
// that the audio after the tag is untouched and the new tag reads back.
#include "FuzzSupport.h"
#include "id3/Id3v2Update.h"
#include "platform/File.h"
#include "platform/IoError.h"

// What is checked depends on the route the update took: "none" and "kept" must leave the file byte
// for byte the same, and the others may change only the tag at its head.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quaverly;
  const std::string before(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::scratchFolder() + "/song.mp3";
  fuzz::writeFile(path, before);
  const id3v2::Values values{"Title \xC3\xA9", "Artist", "Album", "03", "2026", "comment"};

  id3v2::Update update;
  {
    // The block closes the file before the calls below read it by its path.
    platform::File file(path, platform::OpenMode::readWrite);
    update = id3v2::planUpdate(file, values, false);
    id3v2::applyUpdate(file, path, update);
  }
  (void)id3v2::readValues(path);
  const std::string after = fuzz::readFile(path);

  if (update.route == id3v2::Route::none || update.route == id3v2::Route::kept) {
    if (after != before) fuzz::invariantBroken("a tag that was kept changed the file");
    return 0;
  }
  // Each side starts just after its own tag, since the two may differ in length: with an old tag
  // of 100 bytes and a new one of 2,048, before from byte 100 must equal after from byte 2,048.
  if (before.compare(update.oldTag.size(), std::string::npos, after, update.newTag.size(),
                     std::string::npos) != 0)
    fuzz::invariantBroken("a byte after the tag changed");
  if (update.route == id3v2::Route::inPlace && after.size() != before.size())
    fuzz::invariantBroken("an update in place changed the file's size");
  const std::string newTag = after.substr(0, update.newTag.size());
  const id3v2::Tag written = id3v2::Tag::parse(newTag);
  if (!written.editable()) fuzz::invariantBroken("the new tag does not parse");
  if (written.values().title != values.title)
    fuzz::invariantBroken("the new title does not read back");
  return 0;
}
