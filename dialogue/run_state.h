#pragma once

#include <array>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/key_prompt.h"
#include "qafile/entry_buffers.h"

namespace vellicor {

inline constexpr int kSavedFileSlots = 120;  // slots 0 to 119; slot 0 holds no name
inline constexpr int kMaxSavedFiles = 118;

// Everything the dialogue keeps for the run. A restart replaces it with a fresh one: texts
// empty, numbers 0.
struct RunState {
  float captured_foreground = 0;
  float captured_background = 0;
  std::array<std::string, kSavedFileSlots> saved_files;
  float saved_file_count = 0;
  // Question files found beyond what the list holds, which the picker says are not listed.
  float unlisted_file_count = 0;
  // Question files whose names the PC character set cannot show, which the picker says it
  // left out.
  float unshown_file_count = 0;
  float picker_mode = 0;
  float chosen_file_number = 0;
  std::string current_file_name;
  // The user answered y at the found-file screen for the current file name: the file of that
  // name is replaced. Without it the new file never replaces one.
  bool replace_current_file = false;
  LastKey last_key;
  EntryBuffers entry;
  // The folder lock taken for the archiver data file test, kept when the file is missing
  // until the clean-up has put the archiver's name right.
  std::optional<FolderLock> folder_lock;
};

}  // namespace vellicor
