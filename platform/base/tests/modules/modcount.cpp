// Counters for the test modules' DllMain calls.
#include "modcount.h"

extern "C" {
LONG modcount_attach = 0;
LONG modcount_detach = 0;
LONG modcount_fail_attach = 0;
LONG modcount_fail_detach = 0;
HINSTANCE modcount_instance = nullptr;
BOOL modcount_self_found = FALSE;
}
