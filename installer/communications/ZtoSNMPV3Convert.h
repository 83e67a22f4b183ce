// A variable that net-snmp returned, as a SimpleOID record: the OID as dotted text, text values
// widened (the hardware address byte for byte, others from the ANSI code page), NULL and the
// exception values as NULL, every other type as a 32-bit integer. False when it does not fit
// the record (a cut would change what it says).
#pragma once

// net-snmp's records take their socket types from Winsock 2 on Windows, which must come before
// windows.h; its POSIX build brings its own socket headers.
#if defined(_WIN32)
#include <winsock2.h>
#endif
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "CommRecords.h"

NETCOMM_API bool StoreV3Variable(const netsnmp_variable_list* variable, SimpleOID& item);
