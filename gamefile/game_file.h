#pragma once

// The conversion's steps, which the screens and the convert command share.

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"

namespace vellicor {

// A run that ended while its archiver worked leaves the archiver under its working name; it
// gets its stored name back, on the disk. The caller holds the folder, so no run of its own
// uses the name. (The next conversion's copy replaces the transfer file such a run leaves.)
void PutLeftArchiverBack(Console& console);

// A new game file that a dead run left: "NAME.<ending>.new" with a name before the dot, in
// exactly these letters, or the fixed name.
bool IsLeftNewGameFile(std::string_view name, std::string_view game_file_ending);

// A run that ended between its archiver and the replacing of the old game file leaves the new
// one under its name of its own (see ReplaceGameFile): such files are deleted, on the disk,
// while this run has the folder to itself. Only names of exactly that form go: a name of
// that run's game files (`game_file_ending` after the dot) with the ending for a new one, and
// the fixed name for a long name's. A file that cannot be deleted now stays for a later run.
void ClearLeftNewGameFiles(Console& console, std::string_view game_file_ending,
                           SourcePlace where = SourcePlace::Here());

bool GameFileExists(Console& console, const std::string& game,
                    SourcePlace where = SourcePlace::Here());

// An archiver left under its working name by a run that ended meanwhile given its stored
// name back; the question file copied to the transfer file, packed by the archiver under its
// working name into the game file, then the archiver's stored name back and the transfer
// file gone, and the folder synced; with the folder held throughout. Only the game file's existence
// afterwards tells whether it worked: the commands' outcomes are not read.
void PackGameFile(Console& console, const std::string& source, const std::string& game);

// The same from a transfer file that the caller has made already; the archiver's exit status
// (kNoExitStatus when it did not run or did not end by itself), which only names a cause.
// With an INSTALLED archiver (its full path), for a folder that has none of its own, that one
// packs under its own name, and no name of the folder's archiver is touched.
int PackTransferFile(Console& console, const std::string& game, const std::string& installed = {});

// The name of its own under which a new game file is packed while the old one keeps its name:
// the game file's and ".new", or a fixed name where that would be too long for the folder.
std::string NewGameFileName(const std::string& game);

// For a game file that exists already: `pack` makes the new one under the name it is given
// (NewGameFileName), beside the old one, which the new one replaces in one step only once it
// is whole, so that a failed or interrupted conversion leaves the old game file as it was.
// Whether the new one took its place. A write-protected old game file is not replaced: the
// new one goes again and the RunError of the refusal is thrown on.
bool ReplaceGameFile(Console& console, const std::string& game,
                     const std::function<void(const std::string& made)>& pack);

}  // namespace vellicor
