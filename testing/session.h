#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/files.h"
#include "console/screen.h"
#include "dialogue/settings.h"
#include "testing/fake_terminal.h"
#include "testing/key_script.h"
#include "testing/screen_rows.h"
#include "testing/temp_dir.h"

namespace vellicor::testing {

// The settings the tests run with, so that messages showing them can be checked.
Settings TestSettings();

struct SessionOptions {
  KeyScript keys;
  // Files laid into the directory before the run, name to content.
  std::map<std::string, std::string> files;
  // Put the real stand-in archiver into the directory as "quorbelt.dat".
  bool archiver = true;
  // The attribute of every cell of the screen before the run (the console's colours).
  std::optional<std::uint8_t> initial_attribute;
  bool readable_attributes = true;
  bool interactive = true;
  // Wraps the real file system, for fault injection; receives the real one.
  std::function<std::unique_ptr<FileSystem>(FileSystem&)> wrap_files;
  // Runs in the directory before the session starts (extra set-up).
  std::function<void(TempDir&)> prepare;
};

struct SessionResult {
  int status = -1;
  Screen screen;                     // the screen model at the end
  std::vector<Screen> wait_screens;  // as presented at each key wait
  std::vector<Screen> presented;     // every screen presented, in order
  int bells = 0;
  std::size_t strokes_left = 0;  // keys the run never asked for
  std::unique_ptr<TempDir> dir;  // the directory, kept for inspection

  // The final screen as text, for failure messages.
  std::string Dump() const { return screen.Dump(); }
  std::string Row(int row) const;  // row text, trailing blanks removed
};

// Runs the whole dialogue in-process against the in-memory terminal, in a fresh temporary
// directory.
SessionResult RunSession(SessionOptions options);

// The path of the built stand-in archiver, or of the one that VELLICOR_ARCHIVER names.
std::string ArchiverPath();

// The error report on a screen: the text in front of " in line ...", which starts a row, and
// the address, where the report may run on into the next row. Both empty when there is none.
struct ErrorReport {
  std::string text;
  std::string address;
};
ErrorReport ErrorReportOn(const Screen& screen);

}  // namespace vellicor::testing
