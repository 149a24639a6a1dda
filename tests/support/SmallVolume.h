#pragma once
// A folder on a small volume of its own, which a test fills to the last byte so that
// the program's next write meets a full disk, as a real one fails: on Windows WriteFile
// with ERROR_DISK_FULL. Under wine, scripts/test-windows mounts such a volume (a small
// tmpfs, which needs root) as a drive and names it in QUAVERLY_SMALL_VOLUME; where no
// volume is named, a test that needs one is skipped and says why.
//
// One test at a time has the volume: the others wait for it (a lock that the test
// programs share), and each finds it empty.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "support/TempDir.h"

#define QUAVERLY_NEEDS_SMALL_VOLUME()                                                       \
  if (!::quaverly::test::SmallVolume::available())                                          \
  GTEST_SKIP() << "Skipped on Windows: needs a small volume to fill (scripts/test-windows " \
                  "mounts one when run as root)"

namespace quaverly::test {

// Expects `write` to fail on the full disk, with the program's error of that kind.
void ExpectDiskFull(const std::function<void()>& write);

class SmallVolume {
public:
  static bool available();

  SmallVolume();  // waits until the volume is this test's alone
  ~SmallVolume();
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;

  // A temporary folder on the volume.
  const TempDir& folder() const { return *folder_; }
  // Fills what is left of the volume with a file of its own, until a write fails with
  // a full disk; gives the bytes it took.
  int64_t fill();
  // Gives back `bytes` of the filled room.
  void free(int64_t bytes);

private:
  struct Lock;
  std::unique_ptr<Lock> lock_;
  std::string root_;
  std::unique_ptr<TempDir> folder_;
};

}  // namespace quaverly::test
