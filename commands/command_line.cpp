#include "commands/command_line.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"
#include "console/formatted.h"

#ifndef VELLICOR_VERSION
#error "the build gives the version"
#endif

namespace vellicor {

namespace {

constexpr const char kUsage[] =
    "usage: vellicor                 the screens: write question files and convert them\n"
    "       vellicor COMMAND ...     the same work for a bank of questions or a script\n"
    "\n"
    "commands:\n"
    "  check FILE.TTF...             report every problem as FILE:LINE: message\n"
    "  convert [--force] FILE.TTF... make the game file of each (--force: replace one)\n"
    "  import BANK --title TITLE --author AUTHOR [--force] NAME\n"
    "                                write NAME.TTF from a bank: CSV or the text form\n"
    "                                (question, lettered answers, ANSWER: X)\n"
    "  export FILE.TTF --to csv|text write the questions to standard output in that form\n"
    "\n"
    "options:\n"
    "  -h, --help                    this text\n"
    "  --version                     the name and version\n"
    "\n"
    "Exit status: 0 done, 1 a problem in a file or a conversion that failed, 2 a wrong\n"
    "command line or a file that cannot be read.\n";

struct Command {
  const char* name;
  ArgumentRules rules;
  int (*run)(const Arguments&, CommandContext&);
  // The last operand names a file to be made, not one that is there.
  bool makes_last = false;
};

const Command kCommands[] = {
    {"check", {}, CheckCommand},
    {"convert", {{"--force"}, {}}, ConvertCommand},
    {"export", {{}, {"--to"}}, ExportCommand},
    {"import", {{"--force"}, {"--title", "--author", "--from"}}, ImportCommand, true},
};

bool HasWildcard(const std::string& operand) {
  return operand.find_first_of("*?") != std::string::npos;
}

// Each file operand with a wildcard in place of the files it matches; false, with the
// complaint given, when one matches nothing.
bool ExpandFileOperands(const Command& command, Arguments& arguments, CommandContext& context) {
  std::vector<std::string> operands;
  const std::size_t count = arguments.operands.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& operand = arguments.operands[i];
    if ((command.makes_last && i + 1 == count) || !HasWildcard(operand)) {
      operands.push_back(operand);
      continue;
    }
    const std::vector<std::string> found = context.files_matching(operand);
    if (found.empty()) {
      Complain(context, std::string(command.name) + ": no file matches " + operand);
      return false;
    }
    operands.insert(operands.end(), found.begin(), found.end());
  }
  arguments.operands = std::move(operands);
  return true;
}

bool AsksForHelp(std::span<const std::string> arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

int WrongCommandLine(CommandContext& context, const std::string& complaint) {
  Complain(context, complaint + "; see 'vellicor --help'");
  return kCannotRun;
}

}  // namespace

void Complain(CommandContext& context, const std::string& complaint) {
  PrintTo(context.err, "vellicor: %s\n", complaint.c_str());
}

void PrintProblem(std::FILE* stream, const std::string& file, int line,
                  const std::string& message) {
  PrintTo(stream, "%s:%d: %s\n", file.c_str(), line, message.c_str());
}

int RunCommandLine(const std::vector<std::string>& arguments, CommandContext& context) {
  const std::span<const std::string> all(arguments);
  if (all.empty()) return kCommandDone;
  const std::string& first = all.front();
  if (first == "--version") {
    std::fputs("vellicor " VELLICOR_VERSION "\n", context.out);
    return kCommandDone;
  }
  if (AsksForHelp(all.first(1)) || (first[0] != '-' && AsksForHelp(all))) {
    std::fputs(kUsage, context.out);
    return kCommandDone;
  }
  if (first[0] == '-') return WrongCommandLine(context, "unknown option '" + first + "'");
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& c) { return first == c.name; });
  if (command == std::end(kCommands))
    return WrongCommandLine(context, "unknown command '" + first + "'");
  const ParsedArguments parsed = ParseArguments(all.subspan(1), command->rules);
  if (!parsed.complaint.empty())
    return WrongCommandLine(context, std::string(command->name) + ": " + parsed.complaint);
  Arguments taken = parsed.arguments;
  if (context.files_matching && !ExpandFileOperands(*command, taken, context)) return kCannotRun;
  return command->run(taken, context);
}

}  // namespace vellicor
