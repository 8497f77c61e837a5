#include "commands/command_output.h"

#include <cerrno>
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
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), context.out) == text.size()) return true;
  context.out_error = errno != 0 ? errno : EIO;
  return false;
}

bool FlushOut(CommandContext& context) {
  if (context.out_error != 0) return false;
  errno = 0;
  if (std::fflush(context.out) == 0) return true;
  context.out_error = errno != 0 ? errno : EIO;
  return false;
}

void Complain(CommandContext& context, const std::string& complaint) {
  const std::string line = "vellicor: " + ShownUtf8(complaint) + "\n";
  std::fputs(line.c_str(), context.err);
  std::fflush(context.err);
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
    return LastResort(context, "out of memory");
  } catch (const std::exception& error) {
    return LastResort(context, error.what());
  } catch (...) {
    return LastResort(context, "an unforeseen failure");
  }
  if (FlushOut(context) && std::ferror(context.out)) context.out_error = EIO;
  if (context.out_error != 0) {
    return LastResort(context,
                      "standard output: " + FileErrorText(context.out_error, FileAction::kWrite));
  }
  return status;
}

}  // namespace vellicor
