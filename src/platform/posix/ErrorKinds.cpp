/*
 * Sorts errno values into the program's error kinds, and gives each kind one errno value to stand
 * for it.
 */
#include <cerrno>
#include <cstring>

#include "platform/IoError.h"

namespace quaverly {

ErrorKind errorKind(int code) {
  switch (code) {
    case 0: return ErrorKind::none;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return ErrorKind::notFound;
    case EEXIST:
    case ENOTEMPTY: return ErrorKind::exists;
    case EACCES:
    case EPERM:
    case EROFS: return ErrorKind::accessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ErrorKind::diskFull;
    case EISDIR:
    case ELOOP:
    case ENODEV:  // a FIFO, a device or a socket where a regular file is wanted
    case ENXIO: return ErrorKind::notAFile;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK: return ErrorKind::sharing;
    default: return ErrorKind::other;
  }
}

// Several codes share a kind, so ENOTDIR becomes notFound and comes back as ENOENT: the kind
// survives the round trip, the exact code may not.
int errorCode(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::none: return 0;
    case ErrorKind::notFound: return ENOENT;
    case ErrorKind::exists: return EEXIST;
    case ErrorKind::accessDenied: return EACCES;
    case ErrorKind::diskFull: return ENOSPC;
    case ErrorKind::notAFile: return EISDIR;
    case ErrorKind::sharing: return EWOULDBLOCK;
    case ErrorKind::other: break;
  }
  return EIO;
}

// Must run straight after the failed call, before another call can change errno.
IoError IoError::lastError() {
  return fromErrno(errno);
}

std::string errorText(int code) {
  return std::strerror(code);
}

}  // namespace quaverly
