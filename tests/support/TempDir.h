#pragma once
// A temporary folder with real files in it, removed with everything inside when the
// test ends. Paths are given back in the program's Windows-style form.

#include <string>
#include <string_view>

namespace quaverly::test {

class TempDir {
public:
  TempDir();
  // A folder made inside `parent` (a path of the platform's own form).
  explicit TempDir(const std::string& parent);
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

}  // namespace quaverly::test
