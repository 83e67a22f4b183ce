// CParallel: supported printers on the parallel ports, found by their IEEE 1284 device
// identifiers. CParallel_NT_2000 is the form the factory hands out.
#pragma once

#include "NetCommApi.h"

class NETCOMM_API CParallel {
public:
    CParallel() = default;
    virtual ~CParallel();
    CParallel(const CParallel&) = delete;
    CParallel& operator=(const CParallel&) = delete;
};

class NETCOMM_API CParallel_NT_2000 : public CParallel {
public:
    ~CParallel_NT_2000() override;
};
