// The program on a real terminal: the keyboard and screen of this process, the files of the
// current directory, the dialogue; with arguments, the command line instead.

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include "app/exit_status.h"
#include "commands/command_line.h"
#include "console/command_signals.h"
#include "console/console.h"
#include "console/files.h"
#include "console/formatted.h"
#include "console/run_error.h"
#include "console/text_sink.h"
#include "console/unix_terminal.h"
#include "dialogue/run_loop.h"
#include "dialogue/settings.h"

int main(int argc, char** argv) {
  using namespace vellicor;
  if (argc > 1) {
    InstallCommandSignalHandlers();
    StreamSink out(stdout);
    StreamSink err(stderr);
    CommandContext context{out, err};
    // Standard output is checked and the last resort taken inside.
    return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), context);
  }
  if (const char* reason = UnfitTerminalReason(STDIN_FILENO, STDOUT_FILENO)) {
    SayOnTerminal(std::string("vellicor: ") + reason + "\n");
    return kNoTerminalStatus;
  }
  int status = 255;
  try {
    InstallSignalHandlers();
    const PresenterOptions options = TerminalOptionsFromEnvironment();
    DirectoryFileSystem files(".");
    UnixTerminal terminal(STDIN_FILENO, STDOUT_FILENO, options);
    Console console(terminal, files);
    status = RunDialogue(console, BuildSettings());
    terminal.Restore();
  } catch (const RunError& error) {
    PrintTo(stderr, "vellicor: cannot work in the current directory: %s\n",
            std::string(ErrorText(static_cast<int>(error.code()))).c_str());
  } catch (const std::system_error& error) {
    PrintTo(stderr, "vellicor: the terminal cannot be taken over: %s\n", error.what());
    status = kNoTerminalStatus;
  } catch (const std::exception& error) {
    // The terminal is given back by then; the reason goes where the shell shows it.
    PrintTo(stderr, "vellicor: %s\n", error.what());
  }
  if (const int signal = TerminatingSignal()) RaiseWithDefaultAction(signal);
  return status;
}
