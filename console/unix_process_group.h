#pragma once

namespace vellicor {

// Whether a stop of this process group can be continued. The system drops a stop signal to
// an orphaned group, one in which no process has a parent in the session outside the group:
// no shell of the session would continue it (the program started as a terminal window's own,
// or by a session recorder's -c). Such a program is not stopped at all; a stop signal that
// cannot be dropped would leave it stopped for good, or (a recorder that stops with its
// child) continued behind a terminal that the recorder no longer has in its own modes.
bool StopCanBeContinued();

}  // namespace vellicor
