// pki::CRL: owns one CRL context, never shared; every construction and assignment makes a
// fresh one from the source's encoded bytes. Failures are CRLExceptions (CRL identifiers).
#pragma once

#include <windows.h>
#include <wincrypt.h>

#include "PkiError.h"

namespace pki {

class CRL {
public:
    CRL() : context_(nullptr) {}
    explicit CRL(PCCRL_CONTEXT context);  // CRL-0201, CRL-0202
    CRL(const CRL& other);                // CRL-0601, CRL-0602
    CRL& operator=(const CRL& other);     // CRL-0701; an empty source empties
    ~CRL();

    BOOL isEmpty() const { return context_ == nullptr ? TRUE : FALSE; }
    PCCRL_CONTEXT getContext() const { return context_; }

private:
    PCCRL_CONTEXT context_;
};

}  // namespace pki
