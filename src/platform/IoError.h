#pragma once
#include <stdexcept>
#include <string>

namespace quaverly {

// What a failure of the system means to the program, whatever the platform's own
// number for it. Engine code asks these, never a raw code.
enum class ErrorKind { none, notFound, exists, accessDenied, diskFull, notAFile, sharing, other };

// The kind of a code of the platform's own: GetLastError's on Windows, errno's on POSIX.
ErrorKind errorKind(int code);

// The platform's own code for a failure of that kind, for a failure that the program
// finds itself (a file gone since it was looked at, a full disk seen as a short write).
int errorCode(ErrorKind kind);

// The system's own message for one of its codes.
std::string errorText(int code);

// The program's own codes, which it uses on every platform with their Windows meaning.
inline constexpr int kErrorInvalidData = 13,  // ERROR_INVALID_DATA
    kErrorHandleEof = 38,                     // ERROR_HANDLE_EOF
    kErrorSharingViolation = 32,              // ERROR_SHARING_VIOLATION
    kErrorInvalidParameter = 87,              // ERROR_INVALID_PARAMETER
    kErrorInvalidName = 123;                  // ERROR_INVALID_NAME

// A failed file operation, carrying the system's error code. It is thrown where the
// failure happens and caught once, by the window's guard around each event.
class IoError : public std::runtime_error {
public:
  IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }
  ErrorKind kind() const { return errorKind(code_); }

  // The error of a failed system call, with the system's text: an errno value on
  // POSIX, a GetLastError value on Windows.
  static IoError fromErrno(int code);
  // The error of the platform call that failed last on this thread (errno, GetLastError).
  static IoError lastError();
  // A failure of that kind that the program found itself, with the system's text.
  static IoError ofKind(ErrorKind kind) { return fromErrno(errorCode(kind)); }

private:
  int code_;
};

}  // namespace quaverly
