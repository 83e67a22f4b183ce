// A crypto service for the encryption layer's tests over OpenSSL: MD5, SHA-1, RC4, AES-128 in
// CBC mode and PKCS#7 enveloped data for the recipients' certificates. The system itself ships
// only the failing stubs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FmtLibPdfSecLib.h"

namespace pdfenc_test {

// The service's operations.
const FmtLibPdfSecLib& opensslService();

// Puts the service in while it lives and the stubs back after; the sessions it left open are
// counted, none should be.
class WithService {
public:
    WithService();
    ~WithService();
    WithService(const WithService&) = delete;
    WithService& operator=(const WithService&) = delete;
    static int openSessions();
};

// A certificate reference of the envelope operation: the DER bytes of the recipient's
// certificate, kept while the process runs; its number is what the reference points to.
const int32_t* certificateReference(const std::vector<unsigned char>& der);

}  // namespace pdfenc_test
