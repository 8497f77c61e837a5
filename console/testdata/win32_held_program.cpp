// A program that a test holds: it sets the event named first and ends only once the event
// named second is set.
#include "console/win32_api.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) return 2;
  HANDLE started = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[1]);
  HANDLE release = ::OpenEventW(SYNCHRONIZE, FALSE, argv[2]);
  if (started == nullptr || release == nullptr) return 2;
  ::SetEvent(started);
  return ::WaitForSingleObject(release, INFINITE) == WAIT_OBJECT_0 ? 0 : 2;
}
