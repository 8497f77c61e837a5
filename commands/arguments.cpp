/*
 * Sorts a command's arguments into operands, flags and options with values, in one pass from left
 * to right. A problem does not stop the pass: the first one is kept in the result, so a caller has
 * to look at the complaint and the help mark before it uses the rest.
 */
#include "commands/arguments.h"

namespace vellicor {

std::optional<std::string> Arguments::Value(const std::string& option) const {
  const auto found = values.find(option);
  if (found == values.end()) return std::nullopt;
  return found->second;
}

ParsedArguments ParseArguments(std::span<const std::string> arguments, const ArgumentRules& rules) {
  ParsedArguments parsed;
  Arguments& taken = parsed.arguments;
  // The first complaint is kept; the arguments are read on for a request for help.
  auto complain = [&](std::string complaint) {
    if (parsed.complaint.empty()) parsed.complaint = std::move(complaint);
  };
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      taken.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      parsed.help = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Without "=" the search gives npos and substr takes the whole argument; "--to=csv" gives the
    // name "--to".
    const std::string name = argument.substr(0, equals);
    const bool given = taken.flags.count(name) != 0 || taken.values.count(name) != 0;
    // A flag written with a value, as "--force=x", is not taken as a flag.
    if (rules.flags.count(name) != 0 && equals == std::string::npos) {
      if (given) complain("option '" + name + "' given twice");
      taken.flags.insert(name);
    } else if (rules.valued.count(name) != 0) {
      if (given) complain("option '" + name + "' given twice");
      if (equals != std::string::npos) {
        taken.values.emplace(name, argument.substr(equals + 1));
      } else if (i + 1 < arguments.size()) {
        // Moving i on takes the next argument as the value whatever it looks like: "--to --help"
        // sets "--to" to "--help" and asks for no help.
        taken.values.emplace(name, arguments[++i]);
      } else {
        complain("option '" + name + "' needs a value");
      }
    } else {
      complain("unknown option '" + argument + "'");
    }
  }
  return parsed;
}

}  // namespace vellicor
