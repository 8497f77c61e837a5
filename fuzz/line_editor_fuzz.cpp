// The line editor driven by any keys, from any place on the screen, with keys typed ahead
// or not: a line never exceeds 255 characters, the cursor never leaves the 25x80 screen,
// and a finished line leaves the cursor at column 1 of a row of the scrolling area.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/files.h"
#include "console/line_editor.h"
#include "console/run_end.h"
#include "fuzz/fuzz_keys.h"
#include "testing/fake_terminal.h"
#include "testing/temp_dir.h"

namespace {

using vellicor::Console;
using vellicor::Screen;
using vellicor::testing::FakeTerminal;
using vellicor::testing::Stroke;

constexpr std::size_t kMaxKeys = 600;

[[noreturn]] void Fail(const char* what, const Screen& screen) {
  std::fprintf(stderr, "%s\n%s\n", what, screen.Dump().c_str());
  std::abort();
}

bool CursorOnScreen(const Screen& screen) {
  return screen.CursorRow() >= 1 && screen.CursorRow() <= vellicor::kRows &&
         screen.CursorColumn() >= 1 && screen.CursorColumn() <= vellicor::kColumns;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static vellicor::testing::TempDir dir;
  static vellicor::DirectoryFileSystem files(dir.path());
  const int row = 1 + data[0] % vellicor::kRows;
  const int column = 1 + data[1] % vellicor::kColumns;
  FakeTerminal terminal(vellicor::fuzz::StrokesOf(data + 2, size - 2, kMaxKeys));
  Console console(terminal, files);
  try {
    for (int line = 0;; ++line) {
      // The first line where the input says, the next ones where the last one left off.
      if (line == 0) console.MoveCursor(row, column);
      const std::string text = vellicor::ReadLine(console);
      const Screen& screen = console.screen();
      if (text.size() > vellicor::kMaxLineLength) Fail("line longer than 255", screen);
      if (screen.CursorColumn() != 1 || screen.CursorRow() > vellicor::kScrollBottom)
        Fail("finished line does not leave the cursor at column 1 of rows 1 to 24", screen);
    }
  } catch (const vellicor::RunEnd&) {
    // The keys ran out, or Ctrl+C broke the run.
  }
  for (const Screen& shown : terminal.wait_screens()) {
    if (!CursorOnScreen(shown)) Fail("cursor off the screen at a key wait", shown);
  }
  if (!CursorOnScreen(console.screen())) Fail("cursor off the screen at the end", console.screen());
  return 0;
}
