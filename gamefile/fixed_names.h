#pragma once

#include <cstddef>
#include <string>

#include "console/files.h"

namespace vellicor {

// The files of fixed name that the run uses beside the question files in its folder.

// The outside archiver, kept under a neutral name and given its working name only for the
// length of one archiver run.
inline const std::string kArchiverDataFile = "quorbelt.dat";
inline const std::string kArchiverWorkingName = "zip.exe";
// The stand-in archiver's exit status when there was no room for the game file (a full disk
// or quota, a file-size limit); any other archiver's statuses mean nothing here.
inline constexpr int kArchiverNoRoomStatus = 3;
// Under either name it may be a link to the archiver installed with the program, so that no
// folder needs a copy of its own.
inline constexpr Links kArchiverLinks = Links::kFollowed;
// The copy of the question file that the archiver packs; it exists only while a conversion
// runs.
inline const std::string kTransferFile = "trivia.q&a";
// Deleted at the end of the run when present; nothing here creates it.
inline const std::string kLeftoverTemporary = "trivia.tmp";

// A new game file is packed beside the one it replaces under the old one's name and this
// ending ("QUIZ.TRV.new"), or, where that name would be longer than a folder holds, under the
// fixed name; only a run that ended before the replacing leaves either.
inline const std::string kNewGameFileEnding = ".new";
inline const std::string kNewGameFileOfLongName = "trivia.trv";
// The longest name, in bytes, that every folder the program works in can hold.
inline constexpr std::size_t kLongestName = 255;

}  // namespace vellicor
