// The ZoviRuv bridge over PkiSignaturePKCS7_CI.
#include "FmtLibPdfZoviRuv.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "PkiSignature.h"

namespace {

struct Slot {
    int32_t format = 0;  // kZoviRuvFormat while in use
    FmtLibPdfCertSelect select{};
    PkiSignaturePKCS7_CI* engine = nullptr;
};

std::mutex& bridgeLock() {
    static std::mutex* lock = new std::mutex;  // engines may still be released during exit
    return *lock;
}

Slot* slots() {
    static Slot* table = new Slot[kZoviRuvSessions];
    return table;
}

bool acceptable(const FmtLibPdfCertSelect* s, int32_t format, int32_t flag) {
    return s != nullptr && format == kZoviRuvFormat && s->certNum == 1 && s->type == 2 &&
           s->issuerAndSerial != nullptr && s->issuerAndSerial->issuer != nullptr &&
           s->issuerAndSerial->serial != nullptr && flag == 1;
}

// A prepared engine for the selection, or null.
PkiSignaturePKCS7_CI* prepared(const FmtLibPdfCertSelect* s, int32_t* size) {
    const std::string issuer = s->issuerAndSerial->issuer, serial = s->issuerAndSerial->serial;
    PkiSignaturePKCS7_CI* engine = PkiSignaturePKCS7_CI::create();
    if (engine == nullptr) return nullptr;
    if (engine->init_sign(issuer.c_str(), serial.c_str(), size) != 1) {
        (void)engine->getMessage();
        engine->release();
        return nullptr;
    }
    return engine;
}

Slot* inUse(int32_t session) {
    if (session < 0 || session >= kZoviRuvSessions) return nullptr;
    Slot* s = &slots()[session];
    return s->format == kZoviRuvFormat && s->engine != nullptr ? s : nullptr;
}

void freeSlot(Slot* s) {
    if (s->engine != nullptr) s->engine->release();
    *s = Slot{};
}

}  // namespace

int32_t SecFmtGetPKCS7SignedDataSize(const FmtLibPdfCertSelect* select, int32_t format, int32_t flag, int32_t,
                                     int32_t) {
    if (!acceptable(select, format, flag)) return -1;
    std::lock_guard g(bridgeLock());
    int32_t size = 0;
    PkiSignaturePKCS7_CI* engine = prepared(select, &size);
    if (engine == nullptr) return -1;
    engine->release();
    return size;
}

int32_t SecFmtStartPKCS7SignedData(const FmtLibPdfCertSelect* select, int32_t format, int32_t flag) {
    if (!acceptable(select, format, flag)) return -1;
    std::lock_guard g(bridgeLock());
    PkiSignaturePKCS7_CI* engine = prepared(select, nullptr);
    if (engine == nullptr) return -1;
    for (int i = 0; i < kZoviRuvSessions; ++i) {
        Slot& s = slots()[i];
        if (s.format != 0) continue;
        s.format = kZoviRuvFormat;
        s.select = *select;
        s.engine = engine;
        return i;
    }
    engine->release();
    return -1;
}

int32_t SecFmtProceedPKCS7SignedData(int32_t session, const FmtLibPdfZoviRuvData* data) {
    if (data == nullptr || data->length < 0 || (data->data == nullptr && data->length > 0)) return -1;
    std::lock_guard g(bridgeLock());
    Slot* s = inUse(session);
    if (s == nullptr) return -1;
    if (!s->engine->update(std::vector<uint8_t>(data->data, data->data + data->length))) {
        freeSlot(s);
        return -1;
    }
    return 0;
}

int32_t SecFmtEndPKCS7SignedData(int32_t session, uint8_t* destination, int32_t* length) {
    if (destination == nullptr) return -1;
    std::lock_guard g(bridgeLock());
    Slot* s = inUse(session);
    if (s == nullptr) return -1;
    std::vector<uint8_t> out;
    const int32_t n = s->engine->sign(out);
    freeSlot(s);
    if (n <= 0 || n > kZoviRuvMaxSignedData || size_t(n) > out.size()) return -1;
    std::memcpy(destination, out.data(), size_t(n));
    if (length != nullptr) *length = n;
    return 0;
}

int32_t SecFmtAbandonPKCS7SignedData(int32_t session) {
    std::lock_guard g(bridgeLock());
    Slot* s = inUse(session);
    if (s == nullptr) return -1;
    freeSlot(s);
    return 0;
}
