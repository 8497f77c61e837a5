#include <string>
#include <utility>

#include "console/ascii_case.h"
#include "dialogue/name_order.h"
#include "dialogue/screens.h"
#include "gamefile/fixed_names.h"
#include "gamefile/game_file.h"
#include "qafile/file_name.h"

namespace vellicor {

namespace {

constexpr std::string_view kTitleLine = " Vellicor     By Ardenvale";
constexpr std::string_view kChecking =
    " checking directory for question and answer files please wait";

// Takes over the colours of the cell at row 1, column 1. The only failure the program
// catches: a console that cannot read the cell back keeps its colours, silently.
void CaptureColours(Dialogue& dialogue) {
  try {
    const int attribute = dialogue.console.ReadCellAttribute(1, 1);
    const int foreground = (attribute & 128) / 8 + (attribute & 15);
    const int background = (attribute & 112) / 16;
    dialogue.state.captured_foreground = static_cast<float>(foreground);
    dialogue.state.captured_background = static_cast<float>(background);
    dialogue.console.SetColours(static_cast<int>(dialogue.state.captured_foreground),
                                static_cast<int>(dialogue.state.captured_background));
  } catch (const RunError&) {
  }
}

}  // namespace

Next StartUp(Dialogue& dialogue) {
  CaptureColours(dialogue);
  Console& console = dialogue.console;
  console.ClearScreen();
  console.OpenForOutput(kMessageChannel, std::string(kConsoleDevice));
  console.MoveCursor(1, 20);
  console.WriteMessage(kTitleLine, true);
  FolderLock lock = console.LockFolder();
  // The archiver under its working name alone is what a dead run's conversion leaves, not a
  // missing archiver: it gets its stored name back, and the start goes on.
  PutLeftArchiverBack(console);
  // So does a new game file that a dead run's conversion had not yet put in its place.
  ClearLeftNewGameFiles(console, kGameFileEnding);
  if (LowerAscii(console.FindExact(kArchiverDataFile, kArchiverLinks)).empty()) {
    dialogue.state.folder_lock = std::move(lock);
    return {ArchiverMissingScreen};
  }
  console.MoveCursor(3, 1);
  console.WriteMessage(kChecking, true);
  ScanSavedFiles(dialogue);
  if (dialogue.state.saved_file_count == 0) return {NewFileEntry};
  return {MainMenu};
}

void ScanSavedFiles(Dialogue& dialogue) {
  auto& slots = dialogue.state.saved_files;
  int count = 0;
  int unlisted = 0;
  // One pass that keeps the list sorted as the names come: straight insertion, moving a
  // name down only past names strictly greater, so equal names keep their order. A full list
  // keeps the first names in that order, so a folder of any size is listed the same way
  // whatever order it gives, and holds no more names than the list.
  for (std::string name = dialogue.console.FindFirst(QaFilePattern()); !name.empty();
       name = dialogue.console.FindNext()) {
    if (count == kMaxSavedFiles) {
      ++unlisted;  // this name or the last of the list stays out
      if (!ByteCodeLess(name, slots[count])) continue;
    }
    int j = count < kMaxSavedFiles ? ++count : count;
    slots[j] = std::move(name);
    for (; j > 1 && ByteCodeLess(slots[j], slots[j - 1]); --j) std::swap(slots[j], slots[j - 1]);
  }
  slots[count + 1].clear();  // the empty text that ended the search
  dialogue.state.saved_file_count = static_cast<float>(count);
  dialogue.state.unlisted_file_count = static_cast<float>(unlisted);
  dialogue.state.unshown_file_count = static_cast<float>(dialogue.console.UnshownMatches());
}

}  // namespace vellicor
