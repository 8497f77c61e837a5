#include "tests/e2e/program_run.h"

#include <cstdlib>

namespace vellicor::e2e {

ProgramRun::ProgramRun() : pane_(work_.path(), sockets_.path()) {}

void ProgramRun::Start() {
  // The status file appears only once the modes after the run are written.
  const std::string o = "'" + results_.path() + "'";
  results_.Write("run.sh", "stty -a >" + o + "/before\n'" + std::string(VELLICOR_PROGRAM_PATH) +
                               "'\necho $? >" + o + "/status.new\nstty -a >" + o + "/after\nmv " +
                               o + "/status.new " + o + "/status\n");
  pane_.Type("sh '" + results_.PathOf("run.sh") + "'");
  pane_.Press("Enter");
}

bool ProgramRun::Play(const Reply& reply) {
  if (!pane_.WaitForText(reply.prompt)) return false;
  for (const std::string& line : reply.lines) {
    if (!line.empty()) pane_.Type(line);
    pane_.Press("Enter");
  }
  if (!reply.key.empty()) pane_.Press(reply.key);
  return true;
}

std::optional<int> ProgramRun::WaitForEnd() {
  if (!WaitForFile(results_.PathOf("status"))) return std::nullopt;
  return std::atoi(results_.Read("status").c_str());
}

}  // namespace vellicor::e2e
