// The program's command line, run as a user runs it: the real binary in a child
// process, with an environment the test chooses.

#include <gtest/gtest.h>
#include "support/Portable.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "support/TempDir.h"

namespace quaverly {
namespace {

using test::TempDir;

// An exit code of -1 remains when the Windows run could not start its child. The POSIX run has its
// own codes: 127 when the program could not be executed, and 128 plus the signal number when a
// signal ended it.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

// The variables every run keeps; no display unless a case adds one.
std::vector<std::string> baseEnvironment(const TempDir& home) {
  // HOME is the case's own temporary folder, which keeps the settings of the user who runs the
  // tests out of play. Leak detection is off because a sanitizer build would write its leak report
  // to stderr and change the exit code, and the cases compare both exactly.
  std::vector<std::string> env = {"HOME=" + home.path(), "PATH=/usr/bin:/bin",
                                  "ASAN_OPTIONS=detect_leaks=0"};
  return env;
}

#ifdef _WIN32
// The text of a file that a child wrote in text mode, with its line ends as "\n".
std::string readText(const TempDir& dir, const std::string& name) {
  // Only a "\r" directly before "\n" is dropped, so "a\r\nb\rc" becomes "a\nb\rc".
  std::string text = dir.read(name), plain;
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  return plain;
}

std::wstring wide(const std::string& text) {
  return std::wstring(text.begin(), text.end());  // the tests' texts are ASCII
}

// The child gets this process's environment with the variables of `env` set on top,
// all but PATH: on Windows the program finds its DLLs through the PATH it inherits.
Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& program = QUAVERLY_PROGRAM) {
  // The output goes to files, not pipes: a child that writes a lot cannot block on a full pipe
  // while this process waits for it to end.
  TempDir captures;
  // The TRUE makes the two file handles inheritable. Without it the child could not use them, even
  // though CreateProcessW is told to pass handles on.
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto capture = [&](const char* name) {
    return CreateFileW(wide(captures.file(name)).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                       &inherited, CREATE_ALWAYS, 0, nullptr);
  };
  HANDLE out = capture("out"), err = capture("err");
  // With no application name given, CreateProcessW takes the program from the first quoted word.
  // The quotes keep blanks inside one argument; an argument must not hold a quotation mark itself.
  std::wstring commandLine = L"\"" + wide(program) + L"\"";
  for (const std::string& arg : args) commandLine += L" \"" + wide(arg) + L"\"";
  // The block is a row of "NAME=value" texts that each end in a zero character. The loop over this
  // process's own variables stops at the empty entry that closes such a block.
  std::wstring block;
  for (const wchar_t* entry = GetEnvironmentStringsW(); *entry; entry += wcslen(entry) + 1)
    block += std::wstring(entry) + L'\0';
  for (const std::string& entry : env)
    if (entry.rfind("PATH=", 0) != 0) block += wide(entry) + L'\0';
  // One more zero closes the block; without it the system would read on past the last entry.
  block += L'\0';
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  Outcome result;
  // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
  // constant. The Unicode flag must be there because the block is made of wide characters.
  if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                     CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, block.data(), nullptr, &startup,
                     &child)) {
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    result.exitCode = static_cast<int>(code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
  }
  // The write handles are closed before the files are read back, because an open writer can keep
  // another open of the same file from succeeding.
  CloseHandle(out);
  CloseHandle(err);
  result.out = readText(captures, "out");
  result.err = readText(captures, "err");
  return result;
}
#else
// Reads from the descriptor's current position to the end. A read error ends the loop as the end
// of the file does, and the text read so far is returned.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// Starts the program and returns at once; the caller has to wait for the returned pid. The child
// sees the variables in `env` and no others. Both pointer arrays are built before the fork, so the
// child has nothing to allocate, and they point into the caller's strings.
pid_t spawn(const std::string& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env, int outFd, int errFd) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  // The child leaves with _exit, not exit, so that it does not flush the test process's buffers a
  // second time or run its exit handlers.
  if (pid == 0) {
    ::dup2(outFd, 1);
    ::dup2(errFd, 2);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

Outcome run(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const std::string& program = QUAVERLY_PROGRAM) {
  TempDir captures;
  // Opened for reading too, because the same descriptors are read back below. The child's copies
  // share their file offset, which stands at the end after its output, hence the seek to 0 before
  // reading.
  const int out = ::open(captures.native("out").c_str(), O_RDWR | O_CREAT, 0600);
  const int err = ::open(captures.native("err").c_str(), O_RDWR | O_CREAT, 0600);
  const pid_t pid = spawn(program, args, env, out, err);
  int status = 0;
  ::waitpid(pid, &status, 0);
  Outcome result;
  // A child killed by signal 11 gives 139, as in a shell, so a crash cannot pass for an ordinary
  // exit code.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  ::lseek(out, 0, SEEK_SET);
  ::lseek(err, 0, SEEK_SET);
  result.out = readAll(out);
  result.err = readAll(err);
  ::close(out);
  ::close(err);
  return result;
}

#endif

TEST(CommandLineTest, HelpAndVersionNeedNoDisplay) {
  TempDir home;
  const Outcome version = run({"--version"}, baseEnvironment(home));
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "quaverly " QUAVERLY_VERSION "\n");
  EXPECT_EQ(version.err, "");

  for (const char* option : {"--help", "-h"}) {
    const Outcome help = run({option}, baseEnvironment(home));
    EXPECT_EQ(help.exitCode, 0) << option;
    // rfind with position 0 can match only at the very start, so this checks a prefix.
    EXPECT_EQ(help.out.rfind("Usage: quaverly [FOLDER]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    EXPECT_EQ(help.err, "");
  }
}

TEST(CommandLineTest, AWrongCommandLineGivesTheUsageAndExitCodeTwo) {
  TempDir home;
  // An unknown long option, an unknown short one, and two folders, without and with "--" in front.
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"}, {"-x"}, {"/music/a", "/music/b"}, {"--", "/music/a", "/music/b"}};
  for (const auto& args : cases) {
    const Outcome wrong = run(args, baseEnvironment(home));
    EXPECT_EQ(wrong.exitCode, 2) << args[0];
    EXPECT_EQ(wrong.out, "");
    EXPECT_EQ(wrong.err.rfind("quaverly: ", 0), 0u) << wrong.err;
    EXPECT_NE(wrong.err.find("Usage: quaverly [FOLDER]"), std::string::npos) << wrong.err;
  }
  EXPECT_NE(run({"--bogus"}, baseEnvironment(home)).err.find("unknown option --bogus"),
            std::string::npos);
}

TEST(CommandLineTest, WithoutADisplayAPlainStartSaysSoAndExitsOne) {
  QUAVERLY_POSIX_ONLY("a session without a display, which Windows always has");
  TempDir home;
  // All three command lines are well formed, even the missing folder and the one that starts with
  // a dash after "--". They therefore end with 1 for the display and not with 2 for the usage.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"/no/such/folder"}, {"--", "-folder"}}) {
    std::vector<std::string> env = baseEnvironment(home);
    env.push_back("DISPLAY=");  // set but empty is no display either
    const Outcome start = run(args, env);
    EXPECT_EQ(start.exitCode, 1);
    EXPECT_EQ(start.out, "");
    EXPECT_EQ(start.err, "no display: set DISPLAY or run under xvfb-run\n");
  }
}

// A program directory that may not be written, as after installing into a root-owned
// prefix: the settings go to $XDG_CONFIG_HOME/quaverly/, and the FOLDER argument is
// stored there as if typed.
TEST(CommandLineTest, AReadOnlyProgramDirectoryKeepsTheSettingsInTheConfigFolder) {
  QUAVERLY_POSIX_ONLY("a read-only folder (POSIX modes), fork and SIGTERM");
#ifndef _WIN32
  TempDir root, home;
  root.makeFolder("bin");
  const std::string program = root.native("bin/quaverly");
  // The copy has to come before the chmod, after which nothing can be created in bin.
  std::filesystem::copy_file(QUAVERLY_PROGRAM, program);
  ASSERT_EQ(::chmod(root.native("bin").c_str(), 0555), 0);
  std::vector<std::string> env = baseEnvironment(home);
  env.push_back("XDG_CONFIG_HOME=" + root.native("config"));

  const Outcome help = run({"--help"}, env, program);
  EXPECT_NE(help.out.find("Settings: " + root.native("config/quaverly/quaverly.ini")),
            std::string::npos)
      << help.out;

  env.push_back("QT_QPA_PLATFORM=offscreen");
  // The program is started with spawn because run would wait for an exit that does not come while
  // the window is open.
  const int devNull = ::open("/dev/null", O_WRONLY);
  const pid_t pid = spawn(program, {"/srv/music/new release"}, env, devNull, devNull);
  ::close(devNull);
  const std::string ini = root.native("config/quaverly/quaverly.ini");
  std::string contents;
  // The window starts and stays open; the setting is there once it has started.
  for (int i = 0; i < 600 && contents.find("edit1=") == std::string::npos; ++i) {
    // 600 rounds of 50 ms give the program about 30 seconds. Until the file exists the open fails
    // and the loop simply tries again.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (const int fd = ::open(ini.c_str(), O_RDONLY); fd >= 0) {
      contents = readAll(fd);
      ::close(fd);
    }
  }
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  ::chmod(root.native("bin").c_str(), 0755);
  // The whole file is compared: one section, one setting, "\r\n" line ends, and the blank in the
  // folder name stored without quotes.
  EXPECT_EQ(contents, "[options]\r\nedit1=/srv/music/new release\r\n");
  EXPECT_FALSE(root.exists("bin/quaverly.ini"));
#endif
}

}  // namespace
}  // namespace quaverly
