/*
 * Maps a NamingFinding::Kind to the spelling of its enumerator through one switch, returning
 * string literals that stay valid for the whole run.
 */
#pragma once
// The name of each kind of finding, so that a failing test shows findings as words.

#include "naming/NamingCheck.h"

namespace quaverly::test {

inline const char* kindName(NamingFinding::Kind kind) {
  using Kind = NamingFinding::Kind;
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a kind added without a name here.
  switch (kind) {
    case Kind::nameTaken: return "nameTaken";
    case Kind::oldNameMissing: return "oldNameMissing";
    case Kind::nameInvalid: return "nameInvalid";
    case Kind::tagValueCut: return "tagValueCut";
    case Kind::notAFile: return "notAFile";
    case Kind::notWritable: return "notWritable";
    case Kind::tooShortForTag: return "tooShortForTag";
    case Kind::noTag: return "noTag";
    case Kind::tagTextChanged: return "tagTextChanged";
    case Kind::outputTaken: return "outputTaken";
    case Kind::sfvTaken: return "sfvTaken";
    case Kind::id3v2Kept: return "id3v2Kept";
    case Kind::audioUnknown: return "audioUnknown";
    case Kind::hardLinked: return "hardLinked";
    case Kind::folderMissing: return "folderMissing";
    case Kind::folderEmpty: return "folderEmpty";
    case Kind::templateInvalid: return "templateInvalid";
  }
  // Reached only by a value that no case names.
  return "?";
}

}  // namespace quaverly::test
