// The program on the Windows console: its keyboard and screen, the files of the current
// folder, the dialogue; with arguments, the command line instead.

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/exit_status.h"
#include "commands/command_line.h"
#include "console/command_signals.h"
#include "console/console.h"
#include "console/files.h"
#include "console/run_error.h"
#include "console/win32_api.h"
#include "console/win32_console_end.h"
#include "console/win32_console_text.h"
#include "console/win32_names.h"
#include "console/win32_terminal.h"
#include "console/win32_wildcards.h"
#include "dialogue/run_loop.h"
#include "dialogue/settings.h"

namespace {

bool IsConsole(DWORD which) {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

// The arguments after the program's name as the system holds them, in UTF-16 (the
// run-time's wide arguments, split from GetCommandLineW), carried on in UTF-8: its narrow
// ones are in the ANSI code page, which loses what it lacks.
std::vector<std::string> Utf8Arguments(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(vellicor::Utf8FromWide(argv[i]));
  return arguments;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace vellicor;
  if (argc > 1) {
    InstallCommandSignalHandlers();
    // Exports are written byte for byte, their line ends included; every line ends as on
    // the other systems.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // A console window shows the text as its characters; a file or a pipe gets the bytes.
    const std::unique_ptr<TextSink> out = SinkFor(::GetStdHandle(STD_OUTPUT_HANDLE), stdout);
    const std::unique_ptr<TextSink> err = SinkFor(::GetStdHandle(STD_ERROR_HANDLE), stderr);
    CommandContext context{*out, *err, FilesMatching};
    // Standard output is checked and the last resort taken inside.
    return RunCommandLine(Utf8Arguments(argc, argv), context);
  }
  if (!IsConsole(STD_INPUT_HANDLE) || !IsConsole(STD_OUTPUT_HANDLE)) {
    std::fputs("vellicor: needs a console for keyboard and screen\n", stderr);
    return kNoTerminalStatus;
  }
  int status = 255;
  bool leaves_text = false;
  try {
    DirectoryFileSystem files(".");
    Win32Terminal terminal;
    Console console(terminal, files);
    status = RunDialogue(console, BuildSettings());
    terminal.Restore();
    leaves_text = terminal.LeftText();
  } catch (const RunError& error) {
    std::fprintf(stderr, "vellicor: cannot work in the current folder: %s\n",
                 std::string(ErrorText(static_cast<int>(error.code()))).c_str());
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "vellicor: the console cannot be taken over: %s\n", error.what());
    status = kNoTerminalStatus;
  } catch (const std::exception& error) {
    // The console is given back by then; the reason goes where the prompt shows it.
    std::fprintf(stderr, "vellicor: %s\n", error.what());
  }
  // A window of its own closes with the program: what it says stays until a key.
  if (WaitsForKeyAtEnd(status, leaves_text)) WaitForKeyPress();
  return status;
}
