// The Windows runtime's sharing flags for _fsopen.
#pragma once

#include "win/files.h"

#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
