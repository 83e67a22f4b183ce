// The crypto service: the stubs this system ships, and the one a caller put in.
#include "FmtLibPdfSecLib.h"

#include <atomic>

namespace {

int32_t noHash(int32_t) { return -1; }
int32_t noHashData(int32_t, const uint8_t*, int32_t) { return -1; }
int32_t noHashEnd(int32_t, uint8_t*) { return -1; }
int32_t noCipher(int32_t, const uint8_t*, int32_t, const uint8_t*) { return -1; }
int32_t noCipherData(int32_t, const uint8_t*, int32_t, uint8_t*) { return -1; }
int32_t noCipherEnd(int32_t, uint8_t*) { return -1; }
int32_t noCipherClose(int32_t) { return -1; }
int32_t noEnvelope(const FmtLibPdfSecRecipients*, int32_t, const uint8_t*, int32_t, const char*) { return -1; }

const FmtLibPdfSecLib kStubs = {noHash, noHashData, noHashEnd, noCipher, noCipherData, noCipherEnd, noCipherClose,
                                noEnvelope};

std::atomic<const FmtLibPdfSecLib*> g_service{&kStubs};

}  // namespace

const FmtLibPdfSecLib& FmtLibPdfSecLibGet() { return *g_service.load(); }

void FmtLibPdfSecLibSet(const FmtLibPdfSecLib* service) { g_service.store(service != nullptr ? service : &kStubs); }
