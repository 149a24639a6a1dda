#pragma once
// A temporary folder with real files in it, removed with everything inside when the
// test ends. Paths are given back in the program's Windows-style form.

#include <cstdint>
#include <string>
#include <string_view>

namespace quaverly::test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder, without a trailing separator.
  const std::string& path() const { return path_; }
  // The folder joined with a name by a backslash, as the program joins them.
  std::string file(const std::string& name) const { return path_ + "\\" + name; }
  // The same path with slashes, for the POSIX calls of a test.
  std::string native(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, std::string_view bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  void makeFolder(const std::string& name) const;

private:
  std::string path_;
};

// Bytes of a small MP3 file: `audioBytes` bytes of MPEG frames of 96 bytes (3 ms each)
// holding a repeating pattern, then, when
// `tag` is not empty, the 128 bytes of `tag` (padded with zero bytes to 128).
std::string mp3Bytes(size_t audioBytes, std::string_view tag = {});

// A 128-byte ID3v1 block: "TAG", the fields padded with `pad`, and the genre byte.
std::string id3Block(std::string_view title, std::string_view artist, std::string_view album,
                     std::string_view year, std::string_view comment, uint8_t genre,
                     char pad = ' ');

}  // namespace quaverly::test
