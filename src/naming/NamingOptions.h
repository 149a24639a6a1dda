/*
 * Settings for building a track's file name, with the cleanup switches declared in the order they
 * run.
 */
#pragma once
#include <string>

namespace quaverly {

struct NamingOptions {
  std::string namePattern = "%track%_%artist%_-_%title%__%remix%_%groupid%.mp3";
  std::string groupId;
  bool spaceToUnderscore = true, tripleToDouble = true, dropEmptyParens = true,
       doubleToSingle = false, lowerCase = true, tidyExtension = true;
};

}  // namespace quaverly
