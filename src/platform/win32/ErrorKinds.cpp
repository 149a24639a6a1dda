/*
 * Translates Windows error codes to the program's error kinds and back, and puts a code into
 * words. Several codes share one kind, so the way back yields one representative code, which
 * errorKind maps to the same kind again.
 */
#include "platform/IoError.h"
#include "platform/Platform.h"

namespace quaverly {

ErrorKind errorKind(int code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_SUCCESS: return ErrorKind::none;
    // File::openExisting answers this kind with an empty result and RemoveFile ignores it, so a
    // code added to this group stops being reported there.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY: return ErrorKind::notFound;
    // MoveAside tries its next name on this kind and gives up on others.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY: return ErrorKind::exists;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_PRIVILEGE_NOT_HELD: return ErrorKind::accessDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ErrorKind::diskFull;
    case 336:  // ERROR_DIRECTORY_NOT_SUPPORTED
    case ERROR_CANT_ACCESS_FILE: return ErrorKind::notAFile;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_USER_MAPPED_FILE: return ErrorKind::sharing;
    default: return ErrorKind::other;
  }
}

int errorCode(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::none: return ERROR_SUCCESS;
    case ErrorKind::notFound: return ERROR_FILE_NOT_FOUND;
    case ErrorKind::exists: return ERROR_ALREADY_EXISTS;
    case ErrorKind::accessDenied: return ERROR_ACCESS_DENIED;
    case ErrorKind::diskFull: return ERROR_DISK_FULL;
    case ErrorKind::notAFile: return 336;
    case ErrorKind::sharing: return ERROR_SHARING_VIOLATION;
    case ErrorKind::other: break;
  }
  return ERROR_GEN_FAILURE;
}

IoError IoError::lastError() {
  // Must run right after the failed call, since another system call may overwrite the thread's
  // last error.
  return fromErrno(static_cast<int>(GetLastError()));
}

// The system's message in UTF-8, without the line break that ends it.
std::string errorText(int code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own buffer in `text`, hence the cast
  // of its address and the LocalFree below. IGNORE_INSERTS is needed because no arguments are
  // given for placeholders such as %1.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (length > 0 && text) {
    // The first call only measures. As the length is passed, no terminating NUL is counted.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    message.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), message.data(), size, nullptr,
                        nullptr);
  }
  if (text) LocalFree(text);
  // Trailing full stops and spaces go too: "Access is denied.\r\n" becomes "Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  if (message.empty()) message = "Windows error " + std::to_string(code);
  return message;
}

}  // namespace quaverly
