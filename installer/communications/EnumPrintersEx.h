// CEnumPrintersEx: the spooler's queues and the user's printer connections as printer records,
// keyed by port, name or share name, for the installers that look for a queue already made.
#pragma once

#include "PrinterLists.h"

class NETCOMM_API CEnumPrintersEx {
public:
    CEnumPrintersEx() = default;
    virtual ~CEnumPrintersEx() = default;

    // The queues of `server` (null: this PC) listed with the spooler's enumeration flags, each
    // inserted keyed by `key` (a second record of one key is not stored). The number of queues
    // the spooler listed, stored or not; 0 when it lists none or cannot list them.
    int FindLocalPrinters(CEnumListOfPrinters* list, unsigned long flags, WCHAR* server, KEY_TYPE key);
    // The same for the user's printer connections, keyed as the last local search was.
    int FindNetworkPrinters(CEnumListOfPrinters* list);

private:
    KEY_TYPE m_key = KEY_NAME;
};
