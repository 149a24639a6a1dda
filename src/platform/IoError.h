#pragma once
#include <stdexcept>
#include <string>

namespace quaverly {

// The program's own error codes, with the numbers Windows gives them.
inline constexpr int kErrorInvalidData = 13, kErrorHandleEof = 38, kErrorSharingViolation = 32,
                     kErrorInvalidParameter = 87, kErrorInvalidName = 123;

// A failed file operation, carrying the system's error code. It is thrown where the
// failure happens and caught once, by the window's guard around each event.
class IoError : public std::runtime_error {
public:
  IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

  // The error of the last failed system call: errno and its text.
  static IoError fromErrno(int code);

private:
  int code_;
};

}  // namespace quaverly
