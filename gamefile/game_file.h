#pragma once

// The conversion's steps, which the screens and the convert command share.

#include <string>

#include "console/console.h"

namespace vellicor {

// A run that ended while its archiver worked leaves the archiver under its working name; it
// gets its stored name back, on the disk. The caller holds the folder, so no run of its own
// uses the name. (The next conversion's copy replaces the transfer file such a run leaves.)
void PutLeftArchiverBack(Console& console);

bool GameFileExists(Console& console, const std::string& game,
                    SourcePlace where = SourcePlace::Here());

// An archiver left under its working name by a run that ended meanwhile given its stored
// name back; the question file copied to the transfer file, packed by the archiver under its
// working name into the game file, then the archiver's stored name back and the transfer
// file gone, and the folder synced; with the folder held throughout. Only the game file's existence
// afterwards tells whether it worked: the commands' outcomes are not read. With an
// INSTALLED archiver (its full path), for a folder that has none of its own, that one packs
// under its own name, and no name of the folder's archiver is touched.
void PackGameFile(Console& console, const std::string& source, const std::string& game,
                  const std::string& installed = {});

// The same for a game file that exists already: the new one is packed under a name of its own
// beside it (the game file's and ".new") and put in the old one's place only once it is
// whole, so that a failed or interrupted conversion leaves the old game file as it was.
// Whether the new one took its place. A write-protected old game file is not replaced: the
// new one goes again and the RunError of the refusal is thrown on.
bool ReplaceGameFile(Console& console, const std::string& source, const std::string& game,
                     const std::string& installed = {});

}  // namespace vellicor
