/*
 * Builds the strace command line and parses the trace it leaves into a list of calls. The searches
 * work on indexes into that list, so the place one returns can serve as the start of the next,
 * even when it found nothing.
 */
#include "testing/system_call_trace.h"

#include <cstdlib>
#include <fstream>

namespace vellicor::testing {

std::vector<std::string> TracingCommand(const std::string& trace_path, const std::string& calls) {
  // The leak checker of a sanitizer build cannot work under a tracer; the rest of it can.
  return {"strace",
          "-f",
          "-qq",
          "-s",
          "65536",
          "-o",
          trace_path,
          "-E",
          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1",
          "-e",
          "trace=" + calls};
}

int SystemCall::Descriptor() const {
  // With no comma the whole text is taken, as in "fsync(3)"; a first argument such as AT_FDCWD is
  // no number and gives -1.
  const std::string first = arguments.substr(0, arguments.find(','));
  if (first.empty() || first.find_first_not_of("0123456789") != std::string::npos) return -1;
  return std::atoi(first.c_str());
}

std::vector<SystemCall> ReadSystemCalls(const std::string& trace_path) {
  std::vector<SystemCall> calls;
  std::ifstream in(trace_path);
  for (std::string line; std::getline(in, line);) {
    // "PID name(arguments) = result", the result aligned with blanks in front of "=".
    const std::size_t start = line.find_first_not_of("0123456789 ");
    const std::size_t open = line.find('(', start);
    // The last " = " is taken, since written text among the arguments may hold one as well.
    const std::size_t equals = line.rfind(" = ");
    if (start == std::string::npos || open == std::string::npos || equals == std::string::npos ||
        equals < open)
      continue;
    // Steps back over the aligning blanks to the closing parenthesis: "12 close(3)   = 0" gives
    // "close", "3" and "0".
    const std::size_t close = line.find_last_not_of(' ', equals);
    if (line[close] != ')') continue;
    calls.push_back({line.substr(start, open - start), line.substr(open + 1, close - open - 1),
                     line.substr(equals + 3)});
  }
  return calls;
}

std::size_t FindCall(const std::vector<SystemCall>& trace, std::size_t from,
                     const std::function<bool(const SystemCall&)>& matches) {
  for (std::size_t i = from; i < trace.size(); ++i) {
    if (matches(trace[i])) return i;
  }
  return trace.size();
}

std::size_t FindFolderSync(const std::vector<SystemCall>& trace, std::size_t from) {
  for (std::size_t at = from; at < trace.size(); ++at) {
    if (trace[at].name != "fsync" || trace[at].result != "0") continue;
    const std::string fd = std::to_string(trace[at].Descriptor());
    // Descriptor numbers are reused, so the nearest earlier open that returned this one decides,
    // and the break keeps older ones out. This walk may go back past `from`: the folder can have
    // been opened before it.
    for (std::size_t i = at; i-- > 0;) {
      if (!trace[i].name.starts_with("open") || trace[i].result != fd) continue;
      if (trace[i].Names("O_DIRECTORY")) return at;
      break;
    }
  }
  return trace.size();
}

}  // namespace vellicor::testing
