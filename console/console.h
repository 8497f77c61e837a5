#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/channels.h"
#include "console/files.h"
#include "console/run_error.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace vellicor {

// The command interpreter's copy command, which RunCommand does itself.
inline constexpr std::string_view kCopyCommand = "copy";

inline constexpr int kMessageChannel = 1;

class Console;

// Holds the folder lock of Console::LockFolder until it goes.
class FolderLock {
 public:
  explicit FolderLock(Console& console) : console_(&console) {}
  ~FolderLock();
  FolderLock(FolderLock&& other) noexcept : console_(std::exchange(other.console_, nullptr)) {}
  FolderLock& operator=(FolderLock&& other) noexcept;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  Console* console_;
};

// The facade: every screen, key, file and command service the dialogue uses. Operations
// that fail throw RunError; the ends of the run throw RunEnd. Every operation that can fail
// takes the place of its call (filled in at the caller), which the error report shows.
class Console {
 public:
  Console(Terminal& terminal, FileSystem& files);

  // Screen.
  std::uint8_t ReadCellAttribute(int row, int column, SourcePlace where = SourcePlace::Here());
  void SetColours(int foreground, int background, SourcePlace where = SourcePlace::Here());
  void ClearScreen();
  void MoveCursor(int row, int column, SourcePlace where = SourcePlace::Here());
  void WriteMessage(std::string_view text, bool line_end, SourcePlace where = SourcePlace::Here());
  void WriteNumber(float value, bool line_end, SourcePlace where = SourcePlace::Here());
  void WriteBlanks(int count);
  void WriteScreenText(std::string_view text);

  // Keyboard. WaitKey draws the screen, shows the cursor in the given shape and blocks until
  // a key comes; when the keyboard is gone it ends the run like a break (channels closed,
  // exit status 0).
  std::string WaitKey(CursorShape cursor = CursorShape::kHidden,
                      SourcePlace where = SourcePlace::Here());
  void DiscardKeys();
  void Bell();

  // Directory search. FindFirst takes a pattern with "*" and "?"; FindExact asks whether
  // that exact name is a file and answers with the name or the empty text.
  std::string FindFirst(std::string_view pattern, SourcePlace where = SourcePlace::Here());
  std::string FindNext(SourcePlace where = SourcePlace::Here());
  // How many files of the pattern the search since FindFirst passed over because their
  // names cannot be shown (on Windows, characters outside the PC character set).
  std::size_t UnshownMatches() const { return unshown_matches_; }
  // What a dead run may have left under a visible name of its own (a conversion's new game
  // file), besides the hidden temporaries: deleted in the same pass, by the next search of a
  // folder this run holds, so that a start reads the folder once. One that cannot be deleted
  // stays for a later run.
  void AlsoClearLeftFiles(std::function<bool(std::string_view)> is_left) {
    is_left_ = std::move(is_left);
  }
  // With Links::kFollowed the name may be a link to a file; a rename then moves the link.
  std::string FindExact(std::string_view name, Links links = Links::kRefused,
                        SourcePlace where = SourcePlace::Here());
  // The name as the folder spells it (the case of its letters may differ where the system
  // finds a name in any case); the name itself where nothing has it.
  std::string NameOnDisk(const std::string& name) { return files_.NameOnDisk(name); }
  // Whether anything at all has that exact name, also what the search never shows and the
  // program never writes (a link, a folder, a pipe, a device).
  bool IsNameTaken(std::string_view name, SourcePlace where = SourcePlace::Here());
  void RenameFile(const std::string& from, const std::string& to, Links links = Links::kRefused,
                  SourcePlace where = SourcePlace::Here());
  // Puts the file `from` in the place of the file `to` in one step, so that the name never
  // stands for neither; a write-protected `to` is refused, as its deletion would be.
  void ReplaceFile(const std::string& from, const std::string& to,
                   SourcePlace where = SourcePlace::Here());
  // Deletes exactly the named file; "*" and "?" are characters of the name.
  void DeleteFile(const std::string& name, SourcePlace where = SourcePlace::Here());
  // Puts the names made, renamed or deleted in the folder before it on the disk, so that a
  // power cut after it keeps them; a failure counts as a failed write.
  void SyncFolder(SourcePlace where = SourcePlace::Here());
  // Runs in one folder take turns at the fixed names: waits while another run holds the
  // folder, with a line of its own on the bottom row, which goes when the wait is over; Esc
  // then y ends the run from the wait, and so does a terminating signal. Nested locks are
  // one. A folder that cannot be locked is worked in without the lock.
  FolderLock LockFolder(SourcePlace where = SourcePlace::Here());
  // Whether this run has the folder to itself now (a lock is held and the folder could be
  // locked), so that what a dead run left there is nobody's.
  bool HoldsFolder() const { return folder_locked_; }

  // A file of exactly these bytes under the name, made in one step: what stood under the name
  // stays whole until the new file replaces it (keeping its mode, owner and group), and the
  // name is on the disk before this returns. Without `replace` nothing of the name is ever
  // replaced: false when the name is taken (nothing is written then). A file that this run
  // may not write is refused ("Path/File access error"), whoever runs the program. Where the
  // file's owner cannot be kept, or no file can be made beside it (a folder this user may not
  // write), a file that this run may write is written over in place.
  bool WriteWholeFile(const std::string& name, std::string_view bytes, bool replace,
                      SourcePlace where = SourcePlace::Here());

  // Channels.
  void OpenForOutput(int channel, const std::string& name, SourcePlace where = SourcePlace::Here());
  void OpenForAppend(int channel, const std::string& name, SourcePlace where = SourcePlace::Here());
  void WriteLine(int channel, std::string_view text, SourcePlace where = SourcePlace::Here());
  void CloseFile(int channel, SourcePlace where = SourcePlace::Here());
  void CloseAll(SourcePlace where = SourcePlace::Here());

  // kCopyCommand FROM TO is done by the console itself; any other program is run directly.
  // The program's exit status (see RunProgram), which the screens never read; the copy
  // has none.
  int RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                 bool discard_output, SourcePlace where = SourcePlace::Here());
  // A program installed with this one, by its full path, run in the folder; its exit status.
  int RunInstalledCommand(const std::string& path, const std::vector<std::string>& arguments,
                          bool discard_output, SourcePlace where = SourcePlace::Here());

  // The ends of the run; all close every channel first.
  [[noreturn]] void EndProgram(SourcePlace where = SourcePlace::Here());
  [[noreturn]] void RestartProgram(SourcePlace where = SourcePlace::Here());
  // Ctrl+C in the line editor: "*Break*" at the cursor, then the end with status 0.
  [[noreturn]] void Break();
  // Writes the error report for `error` and closes every channel; the caller ends the run
  // with status 255.
  void ReportError(const RunError& error);

  // Draws the screen now (before a program runs, before the run ends).
  void Present(CursorShape cursor = CursorShape::kHidden);

  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  std::uint8_t CurrentAttribute() const { return attribute_; }

 private:
  friend class FolderLock;
  void UnlockFolder();
  int WaitForFolder(SourcePlace where);
  void ShowWaitingLine();

  // Text at the cursor by the message road, whether or not channel 1 is open.
  void ConsoleText(std::string_view text);
  // The next name of the search that matches its pattern, or the empty text at its end.
  std::string NextMatch(SourcePlace where);
  void DeleteLeftFiles(SourcePlace where);
  // The "Hit any key to return to system" step, on a terminal only.
  void HitAnyKey();

  Terminal& terminal_;
  FileSystem& files_;
  Channels channels_;
  Screen screen_;
  std::uint8_t attribute_ = kConsoleAttribute;
  // The directory search, read as it goes; active while the listing is held.
  std::string search_pattern_;
  std::size_t unshown_matches_ = 0;
  std::unique_ptr<DirectoryListing> search_;
  int folder_locks_ = 0;
  bool folder_locked_ = false;
  // The clearing of dead runs' files that holding the folder asks for, not yet done, and
  // whether the search under way does it.
  bool clearing_owed_ = false;
  bool clearing_search_ = false;
  std::function<bool(std::string_view)> is_left_;
  std::vector<std::string> left_found_;
};

}  // namespace vellicor
