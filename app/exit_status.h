#pragma once

// The status of a run that never began because it found no terminal (or console) that it
// could take: not one at all, one that cannot place the cursor, or one whose modes cannot
// be set. The run loop owns every other status.
inline constexpr int kNoTerminalStatus = 1;
