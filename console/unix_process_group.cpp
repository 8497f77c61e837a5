/*
 * Climbs from this process through its ancestors, as /proc lists them, to the first one outside
 * the process group, whose session decides the answer.
 */
#include "console/unix_process_group.h"

#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace vellicor {

namespace {

// A process's family as /proc tells it.
struct ProcessPlace {
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

std::optional<ProcessPlace> PlaceOf(pid_t pid) {
  if (pid <= 0) return std::nullopt;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces or a ")", as in "7 (a) b) S 1 7 7", so
  // the fields start after the last one.
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(end + 1));
  std::string state;
  ProcessPlace place;
  if (!(fields >> state >> place.parent >> place.group >> place.session)) {
    return std::nullopt;
  }
  return place;
}

}  // namespace

bool StopCanBeContinued() {
  const pid_t group = getpgrp();
  const pid_t session = getsid(0);
  pid_t pid = getpid();
  for (int depth = 0; depth < 64; ++depth) {
    const std::optional<ProcessPlace> own = PlaceOf(pid);
    if (!own) return depth == 0;  // no /proc to tell: as at a shell
    const std::optional<ProcessPlace> parent = PlaceOf(own->parent);
    // A parent pid of 0, above the topmost process, also ends here.
    if (!parent) return false;
    // With group 70, a parent in group 50 gives true in the same session and false in another.
    if (parent->group != group) return parent->session == session;
    pid = own->parent;
  }
  return false;
}

}  // namespace vellicor
