#pragma once

// The built program's command line, run as a real process, and question files as the screens
// write them, for the tests of the commands.

#include <string>
#include <vector>

#include "testing/entry_keys.h"
#include "testing/program_run.h"
#include "testing/temp_dir.h"

namespace vellicor::testing {

// `vellicor ARGUMENTS...` in the folder.
inline ProgramResult Vellicor(const TempDir& dir, const std::vector<std::string>& arguments,
                              const ProgramStreams& streams = {}) {
  std::vector<std::string> all = {VellicorPath(VELLICOR_PROGRAM_PATH)};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunProgramIn(dir.path(), all, streams);
}

// A shell command line in the folder, the built program as "$0": for pipes and the like.
inline ProgramResult VellicorInShell(const TempDir& dir, const std::string& script) {
  return RunProgramIn(dir.path(), {"/bin/sh", "-c", script, VellicorPath(VELLICOR_PROGRAM_PATH)});
}

// The arguments of `import BANK --title T --author A MORE... quiz`.
inline std::vector<std::string> Import(const std::string& bank,
                                       const std::vector<std::string>& more = {}) {
  std::vector<std::string> arguments = {"import", bank, "--title", "T", "--author", "A"};
  arguments.insert(arguments.end(), more.begin(), more.end());
  arguments.emplace_back("quiz");
  return arguments;
}

// The file QUIZ.TTF that typing these questions through the screens writes, each saved.
inline std::string TypedFile(const std::vector<TypedQuestion>& questions,
                             const std::string& title = "T", const std::string& author = "A") {
  KeyScript keys;
  NewFile(keys, "quiz", title, author);
  for (std::size_t i = 0; i < questions.size(); ++i) {
    Enter(keys, questions[i]);
    Review(keys, "y").Keys(i + 1 < questions.size() ? "a" : "e");
  }
  const SessionResult result = RunKeys(keys);
  return result.dir->Read("QUIZ.TTF");
}

}  // namespace vellicor::testing
