#pragma once

#include <cstdint>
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
// that fail throw RunError; the ends of the run throw RunEnd.
class Console {
 public:
  Console(Terminal& terminal, FileSystem& files);

  // Screen.
  std::uint8_t ReadCellAttribute(int row, int column);
  void SetColours(int foreground, int background);
  void ClearScreen();
  void MoveCursor(int row, int column);
  void WriteMessage(std::string_view text, bool line_end);
  void WriteNumber(float value, bool line_end);
  void WriteBlanks(int count);
  void WriteScreenText(std::string_view text);

  // Keyboard. PollKey never waits. WaitKey draws the screen, shows the cursor in the given
  // shape and blocks until a key comes; when the keyboard is gone it ends the run like a
  // break (channels closed, exit status 0).
  std::string PollKey();
  std::string WaitKey(CursorShape cursor = CursorShape::kHidden);
  void DiscardKeys();
  void Bell();

  // Directory search. FindFirst takes a pattern with "*" and "?"; FindExact asks whether
  // that exact name is a file and answers with the name or the empty text.
  std::string FindFirst(std::string_view pattern);
  std::string FindNext();
  // With Links::kFollowed the name may be a link to a file; a rename then moves the link.
  std::string FindExact(std::string_view name, Links links = Links::kRefused);
  void RenameFile(const std::string& from, const std::string& to, Links links = Links::kRefused);
  // Deletes exactly the named file; "*" and "?" are characters of the name.
  void DeleteFile(const std::string& name);
  // Runs in one folder take turns at the fixed names: waits while another run holds the
  // folder (the screen stays as it is; a terminating signal ends the run). Nested locks are
  // one. A folder that cannot be locked is worked in without the lock.
  FolderLock LockFolder();

  // Channels.
  void OpenForOutput(int channel, const std::string& name);
  void OpenForAppend(int channel, const std::string& name);
  void WriteLine(int channel, std::string_view text);
  void CloseFile(int channel);
  void CloseAll();

  // "copy FROM TO" is done by the console itself; any other program is run directly.
  void RunCommand(const std::string& program, const std::vector<std::string>& arguments,
                  bool discard_output);

  // The ends of the run; all close every channel first.
  [[noreturn]] void EndProgram();
  [[noreturn]] void RestartProgram();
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
  FileSystem& files() { return files_; }

 private:
  friend class FolderLock;
  void UnlockFolder();

  // Text at the cursor by the message road, whether or not channel 1 is open.
  void ConsoleText(std::string_view text);
  // The next name of the search that matches its pattern, or the empty text at its end.
  std::string NextMatch();
  // The "Hit any key to return to system" step, on a terminal only.
  void HitAnyKey();

  Terminal& terminal_;
  FileSystem& files_;
  Channels channels_;
  Screen screen_;
  std::uint8_t attribute_ = kConsoleAttribute;
  // The directory search, read as it goes; active while the listing is held.
  std::string search_pattern_;
  std::unique_ptr<DirectoryListing> search_;
  int folder_locks_ = 0;
  bool folder_locked_ = false;
};

}  // namespace vellicor
