/*
 * Builds an exception from a system code and its errorText message.
 */
#include "platform/IoError.h"

namespace quaverly {

IoError IoError::fromErrno(int code) {
  return IoError(code, errorText(code));
}

}  // namespace quaverly
