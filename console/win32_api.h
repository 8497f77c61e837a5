#pragma once

// The Win32 API without the macros that would rename the console's own operations
// (CopyFile, DeleteFile) to their ANSI forms wherever both are seen.

#include <windows.h>

#undef CopyFile
#undef DeleteFile
