#include <algorithm>

#include "console/ascii_case.h"
#include "dialogue/screens.h"

namespace vellicor {

namespace {

constexpr std::string_view kTitleLine = " Vellicor     By Ardenvale";
constexpr std::string_view kChecking =
    " checking directory for question and answer files please wait";
constexpr std::string_view kArchiverDataFile = "quorbelt.dat";

// Takes over the colours of the cell at row 1, column 1. The only failure the program
// catches: a console that cannot read the cell back keeps its colours, silently.
void CaptureColours(Run& run) {
  try {
    const int attribute = run.console.ReadCellAttribute(1, 1);
    const int foreground = (attribute & 128) / 8 + (attribute & 15);
    const int background = (attribute & 112) / 16;
    run.state.captured_foreground = static_cast<float>(foreground);
    run.state.captured_background = static_cast<float>(background);
    run.console.SetColours(static_cast<int>(run.state.captured_foreground),
                           static_cast<int>(run.state.captured_background));
  } catch (const RunError&) {
  }
}

}  // namespace

Next StartUp(Run& run) {
  CaptureColours(run);
  Console& con = run.console;
  con.ClearScreen();
  con.OpenForOutput(kMessageChannel, "con");
  con.MoveCursor(1, 20);
  con.WriteMessage(kTitleLine, true);
  FolderLock lock = con.LockFolder();
  if (LowerAscii(con.FindExact(kArchiverDataFile)).empty()) {
    run.state.folder_lock = std::move(lock);
    return {ArchiverMissingScreen};
  }
  con.MoveCursor(3, 1);
  con.WriteMessage(kChecking, true);
  ScanSavedFiles(run);
  if (run.state.saved_file_count == 0) return {NewFileEntry};
  return {MainMenu};
}

void ScanSavedFiles(Run& run) {
  auto& slots = run.state.saved_files;
  int count = 0;
  std::string name = run.console.FindFirst("*.ttf");
  while (!name.empty()) {
    slots[count + 1] = name;
    ++count;
    // The list holds 118 names and the empty text behind the last; the scan stops there.
    if (count == kMaxSavedFiles) break;
    name = run.console.FindNext();
  }
  run.state.saved_file_count = static_cast<float>(count);
  // Straight insertion on character codes; swaps only when strictly less, so it is stable.
  for (int i = 1; i <= count - 1; ++i) {
    for (int j = i; j >= 1; --j) {
      if (!std::lexicographical_compare(slots[j + 1].begin(), slots[j + 1].end(), slots[j].begin(),
                                        slots[j].end(), [](char x, char y) {
                                          return static_cast<unsigned char>(x) <
                                                 static_cast<unsigned char>(y);
                                        }))
        break;
      std::swap(slots[j], slots[j + 1]);
    }
  }
}

}  // namespace vellicor
