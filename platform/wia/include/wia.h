// The WIA interface's records as a driver sees them: the format information, over the
// service's definitions.
#pragma once

#include "wiadef.h"

typedef struct _WIA_FORMAT_INFO {
    GUID guidFormatID;
    LONG lTymed;
} WIA_FORMAT_INFO, *PWIA_FORMAT_INFO;

