/*
 * Turns the program's arguments into the run of one command and an exit status. RunCommandLine
 * runs Dispatch inside RunToTheEnd, which puts out the remaining output and makes a complaint of
 * an escaped exception. Dispatch answers --version and a request for help itself, finds the first
 * argument in kCommands, has the rest parsed by that entry's rules, replaces wildcard operands
 * where the context can match files, and calls the entry's function. A wrong command line ends in
 * WrongCommandLine, whether Dispatch or a command finds it.
 */
#include "commands/command_line.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "commands/commands.h"

#ifndef VELLICOR_VERSION
#error "the build gives the version"
#endif

namespace vellicor {

namespace {

// The tests search this text. The --from list must give the names of BankForms() in table order
// and end its line, and the --to list those with a writer, with a blank after it. A form added to
// the table has to be added here too.
constexpr const char kUsage[] =
    "usage: vellicor                 the screens: write question files and convert them\n"
    "       vellicor COMMAND ...     the same work for a bank of questions or a script\n"
    "\n"
    "commands:\n"
    "  check FILE.TTF...             report every problem as FILE:LINE: message\n"
    "  convert [--force] FILE.TTF... make the game file of each (--force: replace one)\n"
    "  import BANK --title TITLE --author AUTHOR [--from FORM] [--encoding NAME]\n"
    "         [--sheet NAME] [--strict] [--shuffle] [--skip-faulty] [--force] NAME\n"
    "                                write NAME.TTF from a bank: a workbook (.xlsx,\n"
    "                                .ods) as it is, CSV (comma, semicolon or tab) or\n"
    "                                the text form (question, lettered answers,\n"
    "                                ANSWER: X); the form by BANK's ending (.csv,\n"
    "                                .xlsx, .ods, .gift, .json, .xml) or by what it\n"
    "                                holds unless --from names it; a question or\n"
    "                                comment longer than a line is wrapped at blanks\n"
    "                                onto the next lines\n"
    "    --from csv|text|gift|json|opentdb|xlsx|ods|moodle\n"
    "                                also GIFT (.gift), JSON for scripts, the Open\n"
    "                                Trivia Database's JSON (.json: either form), or\n"
    "                                Moodle XML (.xml), HTML texts made plain\n"
    "    --sheet NAME                the workbook's sheet to read (the first if none)\n"
    "    --encoding NAME             a bank in another encoding than UTF-8 and without\n"
    "                                a byte-order mark: utf-16le, utf-16be,\n"
    "                                windows-1252, latin-1, cp437, mac-roman\n"
    "    --strict                    refuse typographic punctuation instead of making\n"
    "                                it plain\n"
    "    --shuffle                   each question's answers in an order of their own,\n"
    "                                the same in every run (always for opentdb)\n"
    "    --skip-faulty               leave out each question that has a problem, tell\n"
    "                                why, and write the others\n"
    "    --force                     replace an existing NAME.TTF, keeping its mode and\n"
    "                                owner (written over in place, once whole, where\n"
    "                                the folder takes no new file); never one that\n"
    "                                you may not write\n"
    "  export FILE.TTF --to csv|text|gift|json|moodle [--bom|--no-bom]\n"
    "                                write the questions to standard output in that\n"
    "                                form; --bom puts a UTF-8 byte-order mark before\n"
    "                                the CSV (the default on Windows), --no-bom not\n"
    "\n"
    "A FILE.TTF or BANK of '-' is standard input (import needs --from then); a pipe or a\n"
    "link is read as a file, a folder or a device is refused. Each file's report shows\n"
    "its first 100 problems, then how many more there were.\n"
    "\n"
    "options:\n"
    "  -h, --help                    this text\n"
    "  --version                     the name and version\n"
    "\n"
    "Exit status: 0 done, 1 a problem in a file or a bank, or a file not written or not\n"
    "converted, 2 a wrong command line, a file that cannot be read or standard output\n"
    "that cannot be written.\n";

struct Command {
  const char* name;
  ArgumentRules rules;
  CommandStatus (*run)(const Arguments&, CommandContext&);
  // The last operand names a file to be made, not one that is there.
  bool makes_last = false;
};

// In the rules, the first braces hold options that stand alone and the second those that take a
// value, so 'export A.TTF --to' is refused. Names are compared exactly: 'CHECK' is an unknown
// command.
const Command kCommands[] = {
    {"check", {}, CheckCommand},
    {"convert", {{"--force"}, {}}, ConvertCommand},
    {"export", {{"--bom", "--no-bom"}, {"--to"}}, ExportCommand},
    {"import",
     {{"--force", "--shuffle", "--skip-faulty", "--strict"},
      {"--title", "--author", "--from", "--encoding", "--sheet"}},
     ImportCommand,
     true},
};

bool HasWildcard(const std::string& operand) {
  return operand.find_first_of("*?") != std::string::npos;
}

// Each file operand with a wildcard in place of the files it matches. One that matches
// nothing stays as it is, noted, so that it is that operand's problem alone.
void ExpandFileOperands(const Command& command, Arguments& arguments, CommandContext& context) {
  // A new list, because one pattern can become several operands, which shifts the places of those
  // after it.
  std::vector<std::string> operands;
  const std::size_t count = arguments.operands.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& operand = arguments.operands[i];
    // For 'import b*.csv quiz?' count is 2: operand 0 is matched against the folder, and operand
    // 1, the name to be made, is kept as typed.
    if ((command.makes_last && i + 1 == count) || !HasWildcard(operand)) {
      operands.push_back(operand);
      continue;
    }
    const std::vector<std::string> found = context.files_matching(operand);
    if (found.empty()) {
      // The size before the push is the index the pattern is about to get in the new list. If an
      // earlier pattern became three names, that is 3, although the pattern was typed second.
      arguments.matching_nothing.insert(operands.size());
      operands.push_back(operand);
      continue;
    }
    operands.insert(operands.end(), found.begin(), found.end());
  }
  // Replaced only after the loop, since operand refers into the old list.
  arguments.operands = std::move(operands);
}

// For arguments that no command's rules cover. After a known command ParseArguments looks for help
// instead, as it can tell an option from an option's value.
bool AsksForHelp(std::span<const std::string> arguments) {
  for (const std::string& argument : arguments) {
    if (argument == "--") return false;
    if (argument == "--help" || argument == "-h") return true;
  }
  return false;
}

}  // namespace

// Outside the unnamed namespace because the commands call it through commands.h. It returns the
// status, so that a caller can complain and leave in one statement.
CommandStatus WrongCommandLine(CommandContext& context, const std::string& complaint) {
  Complain(context, complaint + "; see 'vellicor --help'");
  return kCannotRun;
}

namespace {

CommandStatus Dispatch(std::span<const std::string> all, CommandContext& context) {
  // Nothing to run counts as done, and front() below needs at least one argument.
  if (all.empty()) return kCommandDone;
  const std::string& first = all.front();
  if (first == "--version") {
    WriteOut(context, "vellicor " VELLICOR_VERSION "\n");
    return kCommandDone;
  }
  // An empty first argument is no trouble here: index 0 of an empty std::string reads as a null
  // character, so it goes on to the lookup and becomes an unknown command.
  if (first[0] == '-') {
    // Only this one argument is looked at, so '-x --help' complains of -x.
    if (AsksForHelp(all.first(1))) {
      WriteOut(context, kUsage);
      return kCommandDone;
    }
    return WrongCommandLine(context, "unknown option '" + first + "'");
  }
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& c) { return first == c.name; });
  if (command == std::end(kCommands)) {
    // Here the whole line is searched: 'frob --help' prints the usage, 'frob' alone or 'frob --
    // --help' is an unknown command.
    if (AsksForHelp(all)) {
      WriteOut(context, kUsage);
      return kCommandDone;
    }
    return WrongCommandLine(context, "unknown command '" + first + "'");
  }
  const ParsedArguments parsed = ParseArguments(all.subspan(1), command->rules);
  // Help comes before the complaint and before the command can miss its operands, so 'import -h x'
  // prints the usage with status 0.
  if (parsed.help) {
    WriteOut(context, kUsage);
    return kCommandDone;
  }
  if (!parsed.complaint.empty())
    return WrongCommandLine(context, std::string(command->name) + ": " + parsed.complaint);
  // A copy, since parsed is const and the expansion rewrites the operands.
  Arguments taken = parsed.arguments;
  // An unset std::function tests false, and calling it would throw.
  if (context.files_matching) ExpandFileOperands(*command, taken, context);
  return command->run(taken, context);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, CommandContext& context) {
  return static_cast<int>(RunToTheEnd(
      context, [&] { return Dispatch(std::span<const std::string>(arguments), context); }));
}

}  // namespace vellicor
