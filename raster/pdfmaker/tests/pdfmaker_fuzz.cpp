// Fuzz body over the PDF maker's parameter records, which come from callers' settings files:
// the first byte picks the record, the rest fills it. Security records go through the
// encryption layer's checks and key steps (a cheap service that answers every operation),
// signature records through the builder's checks with selections the bridge refuses without a
// store, signing times through the date conversion, any bytes through the string escaping, and
// any bytes as a caller's stamp picture through the signed path's probe of it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FmtLibPdfEnc.h"
#include "FmtLibPdfSecLib.h"
#include "FmtLibPdfSig.h"
#include "ByteArrayInputStorage.h"
#include "RstStatus.h"
#include "RstWritePDFFmtManager.h"
#include "fuzz_reader.h"

namespace {

// Every operation succeeds with bytes of no meaning: the layer's own steps are what is fuzzed.
int32_t okHash(int32_t algorithm) { return algorithm; }  // the session tells the digest's length
int32_t okHashData(int32_t, const uint8_t*, int32_t) { return 0; }
int32_t okHashEnd(int32_t session, uint8_t* out) {
    std::memset(out, 0x5A, session == FMTL_PDF_SEC_HASH_MD5 ? 16 : 20);
    return 0;
}
int32_t okCipher(int32_t, const uint8_t*, int32_t, const uint8_t*) { return 1; }
int32_t okCipherData(int32_t, const uint8_t* in, int32_t n, uint8_t* out) {
    std::memcpy(out, in, size_t(n));
    return n;
}
int32_t okCipherEnd(int32_t, uint8_t*) { return 0; }
int32_t okClose(int32_t) { return 0; }
int32_t noEnvelope(const FmtLibPdfSecRecipients*, int32_t, const uint8_t*, int32_t, const char*) { return -1; }
const FmtLibPdfSecLib kCheap = {okHash, okHashData, okHashEnd, okCipher, okCipherData, okCipherEnd, okClose, noEnvelope};

struct Reader : FuzzReader {
    std::string text(size_t most) {
        const size_t length = byte() % (most + 1);
        std::string s;
        for (size_t i = 0; i < length && n > 0; ++i) s += char(byte());
        return s;
    }
};

void security(Reader& r) {
    FmtLibPdfSecLibSet(&kCheap);
    FMTLIBPdfEncHdl* hdl = nullptr;
    if (FmtLibPdfEncCreate(&hdl) != 0) return;
    FmtLibPdfEncDiskInit(hdl, 1, "");
    uint8_t parray[kFmtLibPdfPermissions];
    for (uint8_t& p : parray) p = r.byte() % 3;
    const std::string user = r.text(40), owner = r.text(40);
    const uint8_t flags = r.byte();
    FmtLibPdfCertInfo cert{{0, 0}, 1, nullptr};
    FmtLibPdfRecipient recipient{&cert, parray};
    FmtLibPdfSecParam p{};
    p.security = r.byte() % 4;
    p.encrypt = r.byte() % 5;
    p.recipients = r.byte() % 2;
    p.parray = flags & 1 ? parray : nullptr;
    p.passwd_user = flags & 2 ? user.c_str() : nullptr;
    p.passwd_owner = flags & 4 ? owner.c_str() : nullptr;
    p.pki = flags & 8 ? &recipient : nullptr;
    const uint8_t version[2] = {uint8_t(r.byte() % 3), uint8_t(r.byte() % 8)};
    uint8_t id[16] = {};
    if (FmtLibPdfEncInitInfo(hdl, &p, version, flags & 16 ? id : nullptr, 0) == 0) {
        uint8_t out[300];
        FmtLibPdfOutBuf buf{int32_t(r.byte()) + 1, 0, out};
        int32_t got = 0;
        for (int i = 0; i < 400 && FmtLibPdfEncReadDic(hdl, &buf, &got) == FMTL_PDF_ENC_MORE; ++i) {
        }
        const FmtLibPdfObjRef ref{r.word(), r.word()};
        if (FmtLibPdfEncEncryptStart(hdl, &ref, r.byte() % 4) == 0) {
            const std::string data = r.text(100);
            FmtLibPdfOutBuf room{int32_t(r.byte()), 0, out};
            FmtLibPdfEncEncryptProceed(hdl, &room, reinterpret_cast<const uint8_t*>(data.data()), int32_t(data.size()));
            FmtLibPdfOutBuf rest{int32_t(sizeof out), 0, out};
            FmtLibPdfEncEncryptEnd(hdl, &rest);
        }
    }
    FmtLibPdfEncDestroy(hdl);
    FmtLibPdfSecLibSet(nullptr);
}

void signature(Reader& r) {
    FMTLIBPdfSignerParam_t* hdl = nullptr;
    if (FmtLibPdfSigCreate(&hdl) != 0) return;
    FmtLibPdfSigDiskInit(hdl, 1, "");
    const int32_t index[1] = {r.word()};
    FmtLibPdfCertSelect select{};
    select.type = 1;  // by index: refused by the bridge before any store is opened
    select.certNum = r.word();
    select.index = r.byte() & 1 ? index : nullptr;
    FmtLibPdfSigParam p{r.byte(), r.byte(), r.byte() & 1 ? &select : nullptr, 1, 0, 0, 0, 0, nullptr};
    FmtLibPdfSigTime t{};
    t.time = r.word();
    t.timezone = r.word();
    if (FmtLibPdfSigInitInfo(hdl, &p, r.word(), r.byte() & 1 ? &t : nullptr) == 0) {
        uint8_t out[256];
        FmtLibPdfSigBuf buf{uint32_t(r.byte()) + 1, out};
        uint32_t got = 0;
        const FmtLibPdfObjRef ref{r.word(), r.word()};
        for (int i = 0; i < 100 && FmtLibPdfSigReadFieldDic(hdl, &buf, &got, nullptr, &ref, nullptr) == 6; ++i) {
        }
    }
    FmtLibPdfSigCancel(hdl);
    FmtLibPdfSigDestroy(hdl);
}

void date(Reader& r) {
    FmtLibPdfSigTime t{};
    t.time = r.word();
    t.timezone = r.word();
    char out[kFmtLibPdfSigDate];
    FmtLibPdfSigConv2Date(&t, out);
}

void escape(const uint8_t* d, size_t n) {
    std::vector<uint8_t> out(2 * n + 1);
    FmtLibPdfEscape(d, int32_t(n), out.data());
}

// A damaged JPEG is reported by the header reader, which the raster library's default observer
// throws: that is an answer, not a fault.
void stamp(const uint8_t* d, size_t n) {
    ByteArrayInputStorage in(d, int(n));
    FmtLibPdfSigAppeaImage image{};
    try {
        if (rst_pdf_stamp_image(&in, image) == 1 && (image.length != int32_t(n) || image.width < 1 || image.height < 1))
            __builtin_trap();
    } catch (const RstStatus&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    Reader r{data + 1, size - 1};
    switch (data[0] % 5) {
    case 0: security(r); break;
    case 1: signature(r); break;
    case 2: date(r); break;
    case 3: escape(data + 1, size - 1); break;
    default: stamp(data + 1, size - 1); break;
    }
    return 0;
}
