/*
 * Makes a folder with a name of its own under a parent folder and deletes it with its contents in
 * the destructor. The helpers between take names relative to that folder and join them through
 * native(). Reading and writing throw on failure, while the cleanup ignores errors.
 */
#include "support/TempDir.h"

#include <filesystem>
#ifdef _WIN32
#include <process.h>
#endif
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace quaverly::test {

namespace fs = std::filesystem;

TempDir::TempDir() : TempDir(fs::temp_directory_path().string()) {}

TempDir::TempDir(const std::string& parent) {
#ifdef _WIN32
  // A name of its own: create_directory fails on a name that is taken.
  static unsigned made = 0;
  // `path_` stays empty until create_directory reports a new folder, so a name already taken leads
  // to another try with the next counter value.
  for (int attempt = 0; path_.empty(); ++attempt) {
    const fs::path folder =
        fs::path(parent) / ("quaverly-test-" + std::to_string(::_getpid()) + "-" +
                            std::to_string(made++) + "-" + std::to_string(std::rand()));
    if (fs::create_directory(folder)) path_ = folder.string();
    if (attempt > 100) throw std::runtime_error("cannot make a temporary folder");
  }
#else
  // mkdtemp writes the chosen name over the X's in place, so `path_` is set from the pattern only
  // after the call.
  std::string pattern = (fs::path(parent) / "quaverly-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
#endif
}

// Each folder gets its rights before the iterator steps into it, so a closed one can still be
// listed; a folder of mode 0555 becomes 0755.
TempDir::~TempDir() {
  std::error_code ignored;
  // Tests make read-only files and folders; give the owner write access back first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored))
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  // The iterator visits what is inside the folder but not the folder itself.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, std::string_view bytes) const {
  std::ofstream out(native(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + native(name));
}

std::string TempDir::read(const std::string& name) const {
  std::ifstream in(native(name), std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + native(name));
  std::ostringstream bytes;
  // An empty file inserts nothing and sets the failbit of `bytes`, yet str() still gives the empty
  // string.
  bytes << in.rdbuf();
  return bytes.str();
}

bool TempDir::exists(const std::string& name) const {
  std::error_code ignored;
  // symlink_status does not follow links, so a link whose target is gone still counts as existing.
  return fs::exists(fs::symlink_status(native(name), ignored));
}

void TempDir::makeFolder(const std::string& name) const {
  fs::create_directories(native(name));
}

}  // namespace quaverly::test
