/*
 * Plays a whole dialogue against a fake terminal and a real temporary directory. RunSession fills
 * the directory, builds terminal, file system and console on top of it, runs the dialogue, and
 * then copies what they recorded into the result, because they end with the function while the
 * directory lives on in the result.
 */
#include "testing/session.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "console/console.h"
#include "dialogue/run_loop.h"

namespace vellicor::testing {

Settings TestSettings() {
  return Settings{"quiz@example.org", "555-0199", "https://example.org/quiz"};
}

std::string ArchiverPath() {
  // Another build's archiver, for the whole sessions of that build's program.
  const char* other = std::getenv("VELLICOR_ARCHIVER");
  // A variable that is set but empty counts as not set.
  return other != nullptr && *other != '\0' ? other : VELLICOR_ARCHIVER_PATH;
}

std::string SessionResult::Row(int row) const { return RowOf(screen, row); }

ErrorReport ErrorReportOn(const Screen& screen) {
  static const std::regex kReport(
      "([^ ].*?) in line No line number in module QUORBELT at address "
      "([0-9A-F]{4}:[0-9A-F]{4}) *");
  for (int row = 1; row < kRows; ++row) {
    std::smatch match;
    // The upper row keeps its full width, so that a report cut at the screen's edge joins up
    // exactly. The pattern must match both rows together: a report that fits in one row needs a
    // blank row below it.
    const std::string text = screen.RowText(row) + RowOf(screen, row + 1);
    if (std::regex_match(text, match, kReport)) return {match[1], match[2]};
  }
  return {};
}

SessionResult RunSession(SessionOptions options) {
  SessionResult result;
  result.dir = std::make_unique<TempDir>();
  TempDir& dir = *result.dir;
  for (const auto& [name, content] : options.files) dir.Write(name, content);
  if (options.archiver) {
    if (std::filesystem::exists(ArchiverPath())) {
      // copy_file throws if the name is taken, so a test that lays out its own "quorbelt.dat" must
      // turn `archiver` off.
      std::filesystem::copy_file(ArchiverPath(), dir.PathOf("quorbelt.dat"));
      ::chmod(dir.PathOf("quorbelt.dat").c_str(), 0755);
    } else {
      dir.Write("quorbelt.dat", "");
    }
  }
  // Comes last in the set-up, so it can change or remove what the steps above put there.
  if (options.prepare) options.prepare(dir);

  FakeTerminal terminal(options.keys.strokes());
  terminal.set_interactive(options.interactive);
  terminal.set_readable_attributes(options.readable_attributes);
  DirectoryFileSystem real_files(dir.path());
  // Declared after real_files and so destroyed before it, as a wrapper may hold a reference to it.
  std::unique_ptr<FileSystem> wrapped;
  if (options.wrap_files) wrapped = options.wrap_files(real_files);
  FileSystem& files = wrapped ? *wrapped : real_files;

  Console console(terminal, files);
  if (options.initial_attribute) console.screen().Clear(*options.initial_attribute);
  result.status = RunDialogue(console, TestSettings());
  result.screen = console.screen();
  result.wait_screens = terminal.wait_screens();
  result.presented = terminal.presented();
  result.bells = terminal.bells();
  result.strokes_left = terminal.strokes_left();
  return result;
}

}  // namespace vellicor::testing
