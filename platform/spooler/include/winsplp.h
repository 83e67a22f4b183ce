// The print providers' side of the spooler interface: what code the spooler runs for a client
// calls to act as the spooler itself.
#pragma once

#include "winspool.h"

#ifdef __cplusplus
extern "C" {
#endif

// Ends the spooler client's impersonation on the calling thread and answers its token, or null
// (ERROR_NO_TOKEN) when the thread does not impersonate.
WINBASEAPI HANDLE WINAPI RevertToPrinterSelf(void);
// Puts the token back on the calling thread and closes it; FALSE, the token left open, when the
// thread cannot take it.
WINBASEAPI BOOL WINAPI ImpersonatePrinterClient(HANDLE hToken);

#ifdef __cplusplus
}
#endif
