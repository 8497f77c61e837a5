#pragma once

#include <functional>
#include <string>
#include <vector>

#include "console/files.h"

namespace vellicor {

// Runs a program directly, never through a shell: every argument reaches it as one literal
// argument, its working directory is the file system's directory, and the call waits for it.
// The program is a bare name of a file in that directory, never looked for elsewhere; a
// name without extension stands for NAME.exe. A path (a name that IsHostFileName refuses)
// is not run: a program is never taken from outside the directory. The program runs in a
// session of its own, without a controlling terminal. With discard_output, standard input,
// output and error go to the null device. A program that is not run or cannot be started
// leaves no output and is not an error; a name or argument holding a NUL, or failing to
// create the process, throws RunError ("Out of memory" or "Illegal function call").
// `await` is handed the wait for the program's end, so that the caller can do what signals
// ask for meanwhile (see Terminal::AwaitProgram); by default the call just waits.
// The program's exit status, or kNoExitStatus when it did not run or did not end by itself.
using ProgramWait = std::function<void(const std::function<bool()>& ended)>;
inline constexpr int kNoExitStatus = -1;
int RunProgram(FileSystem& files, const std::string& program,
               const std::vector<std::string>& arguments, bool discard_output,
               const ProgramWait& await = {});

// The same for a program installed with this one, named by its full path (never looked for
// along PATH): its working directory is still the file system's directory.
int RunInstalledProgram(FileSystem& files, const std::string& path,
                        const std::vector<std::string>& arguments, bool discard_output,
                        const ProgramWait& await = {});

// The folder that holds this program's own file, as the system tells it; empty where it
// cannot.
std::string OwnProgramFolder();

// The built-in copy: byte for byte, replacing `to` (a link planted under that name is
// replaced, never written through). Its outcome is not reported, like a command's; when no
// copy comes of it, `to` is gone, so an old file of that name never passes for the copy.
void CopyFile(FileSystem& files, const std::string& from, const std::string& to);

}  // namespace vellicor
