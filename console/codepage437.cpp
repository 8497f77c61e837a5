#include "console/codepage437.h"
