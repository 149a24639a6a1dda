/*
 * Turns an errno value into an exception with its text.
 */
#include "platform/IoError.h"

#include <cstring>

namespace quaverly {

IoError IoError::fromErrno(int code) {
  return IoError(code, std::strerror(code));
}

}  // namespace quaverly
