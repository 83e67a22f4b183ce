// Which SNMP version and authentication a device answers, as the transaction records it.
#pragma once

enum SNMP_VERSION_SUPPORTED : unsigned {
    SNMP_V1 = 0,
    SNMP_V3_SHA = 1,
    SNMP_V3_MD5 = 2,
    SNMP_VERSION_NONE = 3,
};
