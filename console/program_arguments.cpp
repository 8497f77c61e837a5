/*
 * Checks the program's name, then each argument, and throws kIllegalFunctionCall, the code EINVAL
 * gets for kRunProgram, at the first NUL found; empty texts pass.
 */
#include "console/program_arguments.h"

#include <cerrno>
#include <string_view>

#include "console/run_error.h"

namespace vellicor {

namespace {

bool HoldsNul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

}  // namespace

void RefuseCutArguments(const std::string& program, const std::vector<std::string>& arguments) {
  if (HoldsNul(program)) ThrowErrno(EINVAL, FileAction::kRunProgram);
  for (const auto& argument : arguments) {
    if (HoldsNul(argument)) ThrowErrno(EINVAL, FileAction::kRunProgram);
  }
}

}  // namespace vellicor
