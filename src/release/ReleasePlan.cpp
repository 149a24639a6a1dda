#include "release/ReleasePlan.h"

#include <algorithm>

namespace quaverly {

namespace {

constexpr size_t blockingLinesShown = 10;

}  // namespace

bool ReleasePlan::blocked() const {
  return std::any_of(findings.begin(), findings.end(),
                     [](const NamingFinding& finding) { return finding.blocks; });
}

std::string cannotStartMessage(const ReleasePlan& plan) {
  std::string message = "Make Release cannot start:";
  size_t blocking = 0;
  for (const NamingFinding& finding : plan.findings) {
    if (!finding.blocks) continue;
    if (++blocking <= blockingLinesShown) message += "\n" + finding.message;
  }
  if (blocking > blockingLinesShown)
    message += "\nand " + std::to_string(blocking - blockingLinesShown) + " more";
  // The error box ends the text with a full stop of its own.
  if (!message.empty() && message.back() == '.') message.pop_back();
  return message;
}

}  // namespace quaverly
