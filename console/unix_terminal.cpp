#include "console/unix_terminal.h"
