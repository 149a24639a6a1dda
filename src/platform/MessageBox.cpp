/*
 * Shows a message through the installed handler, or writes it to standard error when none is set.
 */
#include <cstdio>
#include <mutex>

#include "platform/Platform.h"

namespace quaverly::platform {

namespace {

std::mutex handlerMutex;
MessageBoxHandler installedHandler;

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(handlerMutex);
  installedHandler = std::move(handler);
}

MessageBoxHandler InstalledMessageBoxHandler() {
  std::lock_guard lock(handlerMutex);
  return installedHandler;
}

int MessageBoxA(const std::string& text, const std::string& caption, unsigned flags) {
  MessageBoxHandler handler;
  {
    // The handler is copied out and called after the lock is released, so it may itself show a box
    // or install another handler.
    std::lock_guard lock(handlerMutex);
    handler = installedHandler;
  }
  if (handler) return handler(text, caption, flags);
  std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  // The low four bits choose the buttons: 0x24, Yes/No with the question icon, masks to 4 and
  // answers IDNO.
  return (flags & 0x0F) == MB_YESNO ? IDNO : IDOK;
}

}  // namespace quaverly::platform
