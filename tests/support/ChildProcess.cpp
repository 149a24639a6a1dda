/*
 * Starts registered work in a child process, follows it through a pipe and ends it, once for
 * Windows and once for POSIX. Registrars fill a map from name to function before main runs; the
 * constructor looks the name up, opens the pipe and starts the child, which enters runWork with
 * the write end. The parent keeps the read end and counts the bytes that arrive in notes_. wait()
 * collects the child and clears its handle or pid, which turns later calls of kill() and wait()
 * into no-ops.
 */
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

#ifdef _WIN32
#include "support/WindowsHeader.h"
// After <windows.h>, which they build on:
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#endif

namespace quaverly::test {

namespace {

// Marks a command line as a child's. The order is program, flag, work name, pipe handle, then the
// work's own arguments; the constructor and RunChildWorkIfAsked must agree on it.
constexpr const char* kChildFlag = "--quaverly-child-work";

// A static inside a function is built on first use, so registrars in other source files can add to
// the map during static initialization, in whatever order they run.
std::map<std::string, ChildWork>& works() {
  static std::map<std::string, ChildWork> all;
  return all;
}

ChildWork workNamed(const std::string& name) {
  const auto found = works().find(name);
  if (found == works().end()) {
    std::fprintf(stderr, "no child work is named %s\n", name.c_str());
    std::abort();
  }
  return found->second;
}

// The child's side: one byte to say that it starts, then the work.
void runWork(const std::string& name, const ChildArgs& args, int notify) {
  const ChildWork work = workNamed(name);
  // This byte comes before any the work writes, which is why waitForNotes reads one more than it
  // is asked for.
  Notify(notify);
  work(args, notify);
}

#ifdef _WIN32
std::wstring wide(const std::string& text) {
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length);
  return out;
}

// The length -1 makes the count include the closing zero: "ab" gives 3, so the string is sized to
// 2 and the zero falls on its own terminator.
std::string utf8(const wchar_t* text) {
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(length > 0 ? length - 1 : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  return out;
}

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes
// before a quote doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only before a quote. One backslash and a quote become 1 * 2 + 1 = 3
    // backslashes and the quote; before another character they go out unchanged.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // The closing quote follows, so trailing backslashes are doubled, or the last one would escape
  // it.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring ownProgram() {
  std::wstring path(32768, L'\0');
  path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return path;
}
#endif

}  // namespace

ChildWorkName::ChildWorkName(const char* name, ChildWork work) {
  // Names are shared by the whole test program: a second work under the same name replaces the
  // first.
  works()[name] = work;
}

void Notify(int notify) {
  (void)!::write(notify, "x", 1);
}

void HoldUntilKilled() {
  for (;;) {
#ifdef _WIN32
    ::Sleep(INFINITE);
#else
    ::pause();
#endif
  }
}

#ifdef _WIN32

struct ChildProcess::Native {
  HANDLE process = nullptr;
  HANDLE notes = nullptr;  // the read end of the child's pipe
};

ChildProcess::ChildProcess(const std::string& work, const ChildArgs& args) : native_(new Native) {
  workNamed(work);  // a name that the child could not find fails here, in the test
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  // The parent closes its copy once the child has been started. While it stayed open, a read would
  // go on waiting after the child's death instead of failing.
  HANDLE writeEnd = nullptr;
  // Both ends are created inheritable; the read end is then taken back, so that only the write end
  // passes to the child.
  if (!::CreatePipe(&native_->notes, &writeEnd, &inherited, 0) ||
      !::SetHandleInformation(native_->notes, HANDLE_FLAG_INHERIT, 0)) {
    ADD_FAILURE() << "CreatePipe failed: " << ::GetLastError();
    return;
  }
  const std::wstring program = ownProgram();
  // An inherited handle has the same value in the child, so it can travel as a decimal number.
  std::wstring line = quoted(program) + L" " + wide(kChildFlag) + L" " + quoted(wide(work)) + L" " +
                      std::to_wstring(reinterpret_cast<uintptr_t>(writeEnd));
  for (const std::string& argument : args) line += L" " + quoted(wide(argument));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
    ADD_FAILURE() << "CreateProcessW failed: " << ::GetLastError();
  } else {
    ::CloseHandle(started.hThread);
    native_->process = started.hProcess;
  }
  ::CloseHandle(writeEnd);
}

ChildProcess::~ChildProcess() {
  // Killing comes first, since waiting for a child that sits in HoldUntilKilled would never end.
  if (native_->process) {
    kill();
    wait();
  }
  if (native_->notes) ::CloseHandle(native_->notes);
  delete native_;
}

bool ChildProcess::waitForNotes(int count) {
  char byte;
  DWORD got = 0;
  // notes_ lasts between calls, so `count` is a total: after waitForNotes(1), waitForNotes(3)
  // reads two more bytes. A count of 0 waits for the start byte alone.
  while (notes_ < count + 1) {
    if (!native_->notes || !::ReadFile(native_->notes, &byte, 1, &got, nullptr) || got != 1)
      return false;
    ++notes_;
  }
  return true;
}

void ChildProcess::kill() {
  // A wait of zero only asks whether the child still runs. One that ended by itself is not marked
  // killed, so wait() still gives its exit code.
  if (native_->process && ::WaitForSingleObject(native_->process, 0) == WAIT_TIMEOUT) {
    ::TerminateProcess(native_->process, 137);
    killed_ = true;
  }
}

std::optional<int> ChildProcess::wait() {
  if (!native_->process) return std::nullopt;
  ::WaitForSingleObject(native_->process, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(native_->process, &code);
  ::CloseHandle(native_->process);
  native_->process = nullptr;
  if (killed_) return std::nullopt;
  return static_cast<int>(code);
}

std::optional<int> RunChildWorkIfAsked(int, char**) {
  int count = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  // Without the flag and the three arguments around it, this is an ordinary test run.
  if (!argv || count < 4 || utf8(argv[1]) != kChildFlag) {
    if (argv) ::LocalFree(argv);
    return std::nullopt;
  }
  const std::string name = utf8(argv[2]);
  const auto handle = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(std::stoull(utf8(argv[3]))));
  ChildArgs args;
  for (int i = 4; i < count; ++i) args.push_back(utf8(argv[i]));
  ::LocalFree(argv);
  // Notify writes to a C descriptor, so the inherited handle is wrapped in one.
  const int notify = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  runWork(name, args, notify);
  return 0;
}

#else

struct ChildProcess::Native {
  pid_t pid = -1;
  int notes = -1;
};

ChildProcess::ChildProcess(const std::string& work, const ChildArgs& args) : native_(new Native) {
  workNamed(work);
  int ends[2];
  if (::pipe(ends) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  native_->pid = ::fork();
  if (native_->pid == 0) {
    ::close(ends[0]);
    // The child leaves through _exit, which skips the exit handlers and buffered output it copied
    // from the test process.
    runWork(work, args, ends[1]);
    ::_exit(0);
  }
  ::close(ends[1]);
  native_->notes = ends[0];
  if (native_->pid < 0) ADD_FAILURE() << "fork failed";
}

ChildProcess::~ChildProcess() {
  if (native_->pid > 0) {
    kill();
    wait();
  }
  if (native_->notes >= 0) ::close(native_->notes);
  delete native_;
}

bool ChildProcess::waitForNotes(int count) {
  char byte;
  while (notes_ < count + 1) {
    if (native_->notes < 0 || ::read(native_->notes, &byte, 1) != 1) return false;
    ++notes_;
  }
  return true;
}

void ChildProcess::kill() {
  // A child that has ended but was not waited for keeps its pid, so the signal can't reach a
  // stranger and its exit status stays as it was.
  if (native_->pid > 0) ::kill(native_->pid, SIGKILL);
}

std::optional<int> ChildProcess::wait() {
  if (native_->pid <= 0) return std::nullopt;
  int status = 0;
  ::waitpid(native_->pid, &status, 0);
  // Once waited for, the pid may be given to another process, so it must not be signalled again.
  native_->pid = -1;
  if (!WIFEXITED(status)) return std::nullopt;
  return WEXITSTATUS(status);
}

std::optional<int> RunChildWorkIfAsked(int, char**) {
  return std::nullopt;  // a child is a fork, which never comes back to main
}

#endif

void KillMidway(const std::string& work, const ChildArgs& args, int after) {
  ChildProcess child(work, args);
  child.waitForNotes(after);
  child.kill();
  child.wait();
}

void KillAfterTime(const std::string& work, const ChildArgs& args, int microseconds) {
  ChildProcess child(work, args);
  // The clock starts at the start byte, which keeps the time taken to create the process out of
  // the delay.
  if (child.waitForNotes(0)) std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
  child.kill();
  child.wait();
}

}  // namespace quaverly::test
