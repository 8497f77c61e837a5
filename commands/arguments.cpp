/*
 * Sorts a command's words into flags, valued options and operands in one pass from left to right,
 * and stops with a complaint at the first word that the rules do not allow.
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
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is too short for an option and counts as an operand, as does every word after
    // "--".
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      parsed.arguments.operands.push_back(argument);
      continue;
    }
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    if (rules.flags.count(name) != 0 && equals == std::string::npos) {
      parsed.arguments.flags.insert(name);
    } else if (rules.valued.count(name) != 0) {
      // Only the first "=" splits: "--to=a=b" gives "a=b", and "--to=" an empty value. Without "="
      // the next word is taken even if it begins with a dash. A repeated option keeps its last
      // value.
      if (equals != std::string::npos) {
        parsed.arguments.values[name] = argument.substr(equals + 1);
      } else if (i + 1 < arguments.size()) {
        parsed.arguments.values[name] = arguments[++i];
      } else {
        parsed.complaint = "option '" + name + "' needs a value";
        return parsed;
      }
    } else {
      parsed.complaint = "unknown option '" + argument + "'";
      return parsed;
    }
  }
  return parsed;
}

}  // namespace vellicor
