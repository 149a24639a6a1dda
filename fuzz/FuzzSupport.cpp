/*
 * Gives the fuzz targets real files in one temporary folder per process, made on the first call of
 * scratchFolder() and removed at normal exit. Files are read and written whole and in binary mode,
 * so targets can compare them byte for byte.
 */
#include "FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quaverly::fuzz {

const std::string& scratchFolder() {
  // Never destroyed, so that the exit handler that removes the folder can still read it.
  static const std::string* folder = [] {
    auto* pattern =
        new std::string((std::filesystem::temp_directory_path() / "quaverly-fuzz-XXXXXX").string());
    // mkdtemp replaces the six X characters inside the string's own buffer, so pattern then holds
    // the real path.
    if (!::mkdtemp(pattern->data())) invariantBroken("mkdtemp failed");
    // Not run after abort(), so a broken invariant leaves the folder and its last input on disk.
    std::atexit([] { std::filesystem::remove_all(scratchFolder()); });
    return pattern;
  }();
  return *folder;
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace quaverly::fuzz
