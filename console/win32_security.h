#pragma once

// What a file's security says about this run, and what a file that replaces another takes of
// it: its owner and primary group, its discretionary access list and the attributes that hide
// it. Used by the Windows file system (win32_files.cpp) alone.

#include "console/win32_api.h"

namespace vellicor {

// 1 when the security of the open file (a handle with READ_CONTROL) grants this run's user
// writing its data, 0 when it does not, -errno when that cannot be told (a volume that keeps
// no security among them).
int SecurityGrantsWriting(HANDLE file);

// Gives the new file (`to`, opened by this run with read and write access) what the old one
// (`from`, with READ_CONTROL and FILE_READ_ATTRIBUTES) has: its owner and group where this
// run may set them, its own access entries with the folder's inherited ones (or its whole
// list where it inherits none), and its hidden, system and not-indexed attributes. 0, -EPERM
// when this run may not read the old file's security or give the new one its owner, group or
// access list, another -errno on a failure.
int KeepSecurityAndAttributes(HANDLE from, HANDLE to);

}  // namespace vellicor
