// Any bytes as an MP3 file: read its tag, change every value, save.
#include "FuzzSupport.h"
#include "id3/MP3Info.h"
#include "platform/IoError.h"

// Sets values that are too long, empty or taken from the input, then compares the file with its
// first state: a save may rewrite at most the last 128 bytes, and only where a tag already stood.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quaverly;
  const std::string before(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::scratchFolder() + "/song.mp3";
  fuzz::writeFile(path, before);

  TMP3Info tag;
  try {
    tag.setFilename(path);
    tag.setAlbum("A remix that is longer than thirty characters");
    tag.setArtist("Artist");
    tag.setComment("");
    tag.setTitle(before.substr(0, 40));
    tag.setYear("19999");
    tag.Save();
  } catch (const IoError&) {
    // Only a file too short to hold the block may fail this way, and it must still come out
    // unchanged.
    if (size >= 128) fuzz::invariantBroken("a file of 128 bytes or more failed with IoError");
  }

  const std::string after = fuzz::readFile(path);
  if (after.size() != before.size()) fuzz::invariantBroken("the file's length changed");
  // The size test comes first because size - 128 would wrap round on a shorter file.
  const bool hadTag = size >= 128 && before.compare(size - 128, 3, "TAG") == 0;
  if (!hadTag && after != before) fuzz::invariantBroken("a file without a tag was changed");
  if (size >= 128 && after.compare(0, size - 128, before, 0, size - 128) != 0)
    fuzz::invariantBroken("a byte before the tag block changed");
  if (hadTag && tag.Valid() != true) fuzz::invariantBroken("a tagged file did not read");
  return 0;
}
