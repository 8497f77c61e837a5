/*
 * Carries the commands' output and makes a status of every way a command can end. The first error
 * of standard output stays in the context's out_error, which stops later writes and is looked at
 * once more when the command is over, so a command may ignore what WriteOut and FlushOut return,
 * as convert does.
 */
#include "commands/command_output.h"

#include <exception>
#include <new>

#include "banks/shown_text.h"
#include "commands/folder_file.h"
#include "console/run_end.h"
#include "console/run_error.h"

namespace vellicor {

namespace {

CommandStatus LastResort(CommandContext& context, const std::string& reason) {
  Complain(context, reason);
  return CommandStatus::kCannotRun;
}

}  // namespace

bool WriteOut(CommandContext& context, std::string_view text) {
  if (context.out_error != 0) return false;
  context.out_error = context.out.Write(text);
  return context.out_error == 0;
}

bool FlushOut(CommandContext& context) {
  if (context.out_error != 0) return false;
  context.out_error = context.out.Flush();
  return context.out_error == 0;
}

void Complain(CommandContext& context, const std::string& complaint) {
  // Where standard error fails there is nowhere left to tell it.
  context.err.Write("vellicor: " + ShownUtf8(complaint) + "\n");
  context.err.Flush();
}

CommandStatus RunToTheEnd(CommandContext& context, const std::function<CommandStatus()>& command) {
  CommandStatus status = CommandStatus::kCannotRun;
  try {
    status = command();
  } catch (const RunError& error) {
    return LastResort(context, std::string(ErrorText(static_cast<int>(error.code()))));
  } catch (const RunEnd&) {
    // The console's end of a wait: asked to end before the work was done.
    return LastResort(context, "ended before the work was done");
  } catch (const std::bad_alloc&) {
    // std::bad_alloc is a std::exception, so its handler must stand before the general one.
    return LastResort(context, "out of memory");
  } catch (const std::exception& error) {
    return LastResort(context, error.what());
  } catch (...) {
    return LastResort(context, "an unforeseen failure");
  }
  // A write may fail only when held output is flushed, so this comes before the test. A failure
  // found then replaces the command's own status, even kDone.
  FlushOut(context);
  if (context.out_error != 0) {
    return LastResort(context,
                      "standard output: " + FileErrorText(context.out_error, FileAction::kWrite));
  }
  return status;
}

}  // namespace vellicor
