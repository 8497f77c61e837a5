#pragma once

// The conversion's steps, which the screens and the convert command share.

#include <string>

#include "console/console.h"

namespace vellicor {

bool GameFileExists(Console& console, const std::string& game,
                    SourcePlace where = SourcePlace::Here());

// An archiver left under its working name by a run that ended meanwhile given its stored
// name back; the question file copied to the transfer file, packed by the archiver under its
// working name into the game file, then the archiver's stored name back and the transfer
// file gone; with the folder held throughout. Only the game file's existence afterwards tells
// whether it worked: the commands' outcomes are not read.
void PackGameFile(Console& console, const std::string& source, const std::string& game);

}  // namespace vellicor
