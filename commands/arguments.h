#pragma once

// The options and operands of one command, checked against what the command takes.

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vellicor {

struct ArgumentRules {
  std::set<std::string> flags;   // options without a value, as "--force"
  std::set<std::string> valued;  // options with a value, as "--to"
};

struct Arguments {
  std::vector<std::string> operands;
  std::set<std::string> flags;
  std::map<std::string, std::string> values;
  // Where the program matches wildcards itself: the places of the operands that are patterns
  // matching no file, each standing for a file that is not there.
  std::set<std::size_t> matching_nothing;

  bool Has(const std::string& flag) const { return flags.count(flag) != 0; }
  bool MatchesNothing(std::size_t operand) const { return matching_nothing.count(operand) != 0; }
  std::optional<std::string> Value(const std::string& option) const;
};

// The arguments read by the rules, or the complaint about the first that does not fit.
struct ParsedArguments {
  Arguments arguments;
  std::string complaint;  // empty when they fit
  bool help = false;      // "--help" or "-h" given as an option, not as a value
};

// "--" ends the options; an option's value follows it or stands behind "=", whatever it is.
// An option given twice is refused. Help asked for wins over a complaint.
ParsedArguments ParseArguments(std::span<const std::string> arguments, const ArgumentRules& rules);

}  // namespace vellicor
