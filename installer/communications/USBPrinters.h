// CUSB: supported printers attached by USB as printer records with the spooler port Windows
// made for each. CUSB_2000 is the form the factory hands out.
#pragma once

#include "PrinterLists.h"

class NETCOMM_API CUSB {
public:
    CUSB() = default;
    virtual ~CUSB();
    CUSB(const CUSB&) = delete;
    CUSB& operator=(const CUSB&) = delete;

protected:
    CPrinterCollection m_found;
};

class NETCOMM_API CUSB_2000 : public CUSB {
public:
    ~CUSB_2000() override;
};
