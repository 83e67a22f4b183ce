// The Windows runtime's low-level file header: _access.
#pragma once

#include "win/files.h"
