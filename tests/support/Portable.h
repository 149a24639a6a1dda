#pragma once
// What the tests ask of the system, on POSIX and on Windows alike.
//
// A test of something that Windows does not have (fork, FIFOs, POSIX modes such as a
// read-only folder, /dev/full, symbolic links, names that are not UTF-8) starts with
// QUAVERLY_POSIX_ONLY("what it needs"): on Windows it is skipped, and says why. So
// that such tests still compile there, the POSIX calls they make have stand-ins on
// Windows that fail the test if they are ever reached.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>  // chmod, which sets or clears a file's read-only attribute
#include <process.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <cstdlib>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

#ifdef _WIN32
#define QUAVERLY_POSIX_ONLY(needs) GTEST_SKIP() << "Skipped on Windows: needs " needs
#define QUAVERLY_ON_WINDOWS 1
#else
#define QUAVERLY_POSIX_ONLY(needs) static_cast<void>(0)
#define QUAVERLY_ON_WINDOWS 0
#endif

namespace quaverly::test {

// For one case of a table that needs what Windows does not have: true on Windows,
// after saying that the case is skipped there and why.
inline bool posixOnlyCase(const std::string& what, const char* needs) {
  if (!QUAVERLY_ON_WINDOWS) return false;
  std::printf("[  SKIPPED ] case \"%s\" on Windows: needs %s\n", what.c_str(), needs);
  return true;
}

// For one case of a table whose name says that it needs a FIFO or a link (a symbolic
// one, or a hard link made where an open file was removed, whose name Windows keeps
// until it is closed): true on Windows, after saying that the case is skipped there.
inline bool posixOnlyCase(const std::string& what) {
  if (what.find("FIFO") == std::string::npos && what.find("link") == std::string::npos)
    return false;
  return posixOnlyCase(what, "FIFOs or links");
}

}  // namespace quaverly::test

#ifdef _WIN32
namespace quaverly::test::posix_stand_ins {
[[noreturn]] inline void reached(const char* call) {
  std::fprintf(stderr, "%s is POSIX only; the test should have been skipped\n", call);
  std::abort();
}
}  // namespace quaverly::test::posix_stand_ins
#define QUAVERLY_STAND_IN(call) ::quaverly::test::posix_stand_ins::reached(call)
inline int symlink(const char*, const char*) {
  QUAVERLY_STAND_IN("symlink");
}
inline int mkfifo(const char*, int) {
  QUAVERLY_STAND_IN("mkfifo");
}
inline int fork() {
  QUAVERLY_STAND_IN("fork");
}
inline int waitpid(int, int*, int) {
  QUAVERLY_STAND_IN("waitpid");
}
inline int kill(int, int) {
  QUAVERLY_STAND_IN("kill");
}
inline int pipe(int*) {
  QUAVERLY_STAND_IN("pipe");
}
inline int getuid() {
  QUAVERLY_STAND_IN("getuid");
}
inline int truncate(const char*, long long) {
  QUAVERLY_STAND_IN("truncate");
}
inline int localtime_r(const long long*, struct tm*) {
  QUAVERLY_STAND_IN("localtime_r");
}
inline int setenv(const char*, const char*, int) {
  QUAVERLY_STAND_IN("setenv");
}
inline int unsetenv(const char*) {
  QUAVERLY_STAND_IN("unsetenv");
}
struct rlimit {
  unsigned long long rlim_cur, rlim_max;
};
constexpr int RLIMIT_FSIZE = 1, RLIMIT_NOFILE = 7, SIGKILL = 9, SIGXFSZ = 25, WNOHANG = 1;
inline int setrlimit(int, const rlimit*) {
  QUAVERLY_STAND_IN("setrlimit");
}
inline int getrlimit(int, rlimit*) {
  QUAVERLY_STAND_IN("getrlimit");
}
inline int pause() {
  QUAVERLY_STAND_IN("pause");
}
using useconds_t = unsigned;
inline int usleep(useconds_t) {
  QUAVERLY_STAND_IN("usleep");
}
inline int setuid(int) {
  QUAVERLY_STAND_IN("setuid");
}
inline int setgid(int) {
  QUAVERLY_STAND_IN("setgid");
}
inline int WIFEXITED(int) {
  QUAVERLY_STAND_IN("WIFEXITED");
}
inline int WTERMSIG(int) {
  QUAVERLY_STAND_IN("WTERMSIG");
}
inline int WIFSIGNALED(int) {
  QUAVERLY_STAND_IN("WIFSIGNALED");
}
inline int WEXITSTATUS(int) {
  QUAVERLY_STAND_IN("WEXITSTATUS");
}
#endif
