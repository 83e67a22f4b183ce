// CADClassFactory: the local search objects that suit the running Windows. The objects
// handed out are the caller's to delete.
#pragma once

#include "EnumPrintersEx.h"
#include "ParallelPrinters.h"
#include "USBPrinters.h"

class NETCOMM_API CADClassFactory {
public:
    // A USB search on Windows 2000 and later; null otherwise.
    CUSB* GetUSBObject();
    // A parallel-port search on any NT-family Windows; null otherwise.
    CParallel* GetParallelObject();
    CEnumPrintersEx* GetEnumerationObject();
    // 1 when Windows recorded a USB 2.0 root hub (a USB device key whose name holds "HUB20"),
    // else 0.
    int IsUSB20();
};
