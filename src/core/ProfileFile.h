#pragma once
#include <string>

namespace quaverly {

// An INI-style profile file read and written key by key, by the rules of the Windows
// private-profile service. It caches nothing: every read goes to the file and every
// write replaces the file before it returns.
class ProfileFile {
public:
  ProfileFile() = default;
  explicit ProfileFile(const std::string& path);  // same as open(path)
  void open(const std::string& path);
  const std::string& path() const;
  std::string readString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  int readInteger(const std::string& section, const std::string& key, int defaultValue) const;
  bool readBool(const std::string& section, const std::string& key, bool defaultValue) const;
  void writeString(const std::string& section, const std::string& key,
                   const std::string& value);  // throws IoError
  void writeBool(const std::string& section, const std::string& key, bool value);

private:
  std::string path_;
};

}  // namespace quaverly
