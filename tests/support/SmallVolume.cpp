/*
 * Lends the volume named in the environment to one test at a time and fills it on demand. The
 * constructor takes the lock first, then clears leftovers, then makes the folder, so that clearing
 * cannot touch the files of a test that holds the lock. `lock_` is the first member declared and
 * so the last destroyed: the folder and the filler are gone before the next test gets in.
 */
#include "support/SmallVolume.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/File.h"
#include "platform/IoError.h"

#ifdef _WIN32
#include "support/WindowsHeader.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace quaverly::test {

namespace fs = std::filesystem;

namespace {

std::string volumeRoot() {
  const char* root = std::getenv("QUAVERLY_SMALL_VOLUME");
  return root ? root : "";
}

constexpr const char* kFiller = "filler.bin";

}  // namespace

// Held by one test program at a time, across the programs that ctest runs side by side.
#ifdef _WIN32
struct SmallVolume::Lock {
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, L"Local\\quaverly-test-small-volume");
  Lock() { ::WaitForSingleObject(mutex, INFINITE); }  // an abandoned one is taken too
  ~Lock() {
    ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
  }
};
#else
struct SmallVolume::Lock {
  int file;
  explicit Lock(const std::string& root)
      : file(::open((root + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    ::flock(file, LOCK_EX);
  }
  // Closing the descriptor drops the flock, as the end of the process does, so a test that crashes
  // does not block the others.
  ~Lock() { ::close(file); }
};
#endif

void ExpectDiskFull(const std::function<void()>& write) {
  try {
    write();
    ADD_FAILURE() << "a write onto a full disk succeeded";
  } catch (const IoError& error) {
    EXPECT_EQ(error.kind(), ErrorKind::diskFull) << error.what();
  }
}

bool SmallVolume::available() {
  std::error_code ignored;
  return !volumeRoot().empty() && fs::is_directory(volumeRoot(), ignored);
}

SmallVolume::SmallVolume() : root_(volumeRoot()) {
#ifdef _WIN32
  lock_ = std::make_unique<Lock>();
#else
  lock_ = std::make_unique<Lock>(root_);
#endif
  // Whatever an earlier test left (one that was stopped midway) goes first.
  std::error_code ignored;
  // The lock file stays: were it removed, a newcomer would create and lock another file of that
  // name while this one is still held.
  for (const auto& entry : fs::directory_iterator(root_, ignored))
    if (entry.path().filename() != ".lock") fs::remove_all(entry.path(), ignored);
  folder_ = std::make_unique<TempDir>(root_);
}

SmallVolume::~SmallVolume() {
  folder_.reset();
  std::error_code ignored;
  fs::remove(fs::path(root_) / kFiller, ignored);
}

int64_t SmallVolume::fill() {
  platform::File filler((fs::path(root_) / kFiller).string(), platform::OpenMode::create);
  int64_t written = 0;
  // Big pieces first, then small ones for the last part-filled block.
  for (const size_t piece : {size_t{1} << 16, size_t{512}, size_t{1}}) {
    const std::string bytes(piece, '\xF0');
    try {
      for (;;) {
        filler.writeAll(bytes);
        written += static_cast<int64_t>(piece);
      }
    } catch (const IoError& error) {
      // Only a full disk leads on to the next smaller piece; another error leaves the function.
      if (error.kind() != ErrorKind::diskFull) throw;
    }
  }
  return written;
}

// Needs the file that fill() made, and `bytes` no larger than it, since the unsigned subtraction
// would wrap. A filler of 70000 bytes after free(4096) is 65904 long.
void SmallVolume::free(int64_t bytes) {
  const fs::path filler = fs::path(root_) / kFiller;
  fs::resize_file(filler, fs::file_size(filler) - static_cast<uintmax_t>(bytes));
}

}  // namespace quaverly::test
