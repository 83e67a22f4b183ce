// Certificate and CRL contexts over OpenSSL's parsed forms: creation from DER, duplication and
// freeing, issuer-and-serial comparison, properties, subject-against-issuer verification, CRL
// time validity and revocation, and the decoding of the key-usage and basic-constraints values.
#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include <cstring>
#include <ctime>

#include "crypt_objects.h"

namespace platcrypt {

bool validEncoding(DWORD type) { return (type & X509_ASN_ENCODING) != 0; }

void Extensions::fill(const STACK_OF(X509_EXTENSION) * stack) {
    const int n = sk_X509_EXTENSION_num(stack);
    oids.resize(size_t(n > 0 ? n : 0));
    values.resize(oids.size());
    list.resize(oids.size());
    for (int i = 0; i < n; ++i) {
        X509_EXTENSION* e = sk_X509_EXTENSION_value(stack, i);
        char oid[128] = {0};
        OBJ_obj2txt(oid, sizeof oid, X509_EXTENSION_get_object(e), 1);
        oids[size_t(i)] = oid;
        const ASN1_OCTET_STRING* data = X509_EXTENSION_get_data(e);
        values[size_t(i)].assign(data->data, data->data + data->length);
    }
    for (size_t i = 0; i < list.size(); ++i) {
        list[i].pszObjId = oids[i].data();
        list[i].fCritical = X509_EXTENSION_get_critical(sk_X509_EXTENSION_value(stack, int(i))) ? TRUE : FALSE;
        list[i].Value.cbData = DWORD(values[i].size());
        list[i].Value.pbData = values[i].data();
    }
}

Bytes serialBytes(const ASN1_INTEGER* serial) {
    unsigned char* der = nullptr;
    const int n = i2d_ASN1_INTEGER(serial, &der);
    Bytes out;
    if (n > 2) {
        // Skip the tag and the length octets; what is left is the content, most significant first.
        size_t at = 1;
        const unsigned char first = der[at++];
        if (first & 0x80) at += first & 0x7F;
        for (size_t i = size_t(n); i > at; --i) out.push_back(der[i - 1]);
    }
    OPENSSL_free(der);
    return out;
}

FILETIME fileTime(const ASN1_TIME* t) {
    FILETIME f{};
    struct tm tm{};
    if (t == nullptr || ASN1_TIME_to_tm(t, &tm) != 1) return f;
    const long long seconds = static_cast<long long>(timegm(&tm)) + 11644473600LL;
    const ULONGLONG value = ULONGLONG(seconds) * 10000000ULL;
    f.dwLowDateTime = DWORD(value);
    f.dwHighDateTime = DWORD(value >> 32);
    return f;
}

FILETIME now() {
    FILETIME f;
    GetSystemTimeAsFileTime(&f);
    return f;
}

namespace {

void algorithm(const X509_ALGOR* alg, std::string& oid, Bytes& params, CRYPT_ALGORITHM_IDENTIFIER& out) {
    const ASN1_OBJECT* obj = nullptr;
    int ptype = 0;
    const void* pval = nullptr;
    X509_ALGOR_get0(&obj, &ptype, &pval, alg);
    char text[128] = {0};
    if (obj != nullptr) OBJ_obj2txt(text, sizeof text, obj, 1);
    oid = text;
    params.clear();
    if (ptype != V_ASN1_UNDEF) {
        ASN1_TYPE* type = ASN1_TYPE_new();
        if (type != nullptr && ASN1_TYPE_set1(type, ptype, pval) == 1) {
            unsigned char* der = nullptr;
            const int n = i2d_ASN1_TYPE(type, &der);
            if (n > 0) params.assign(der, der + n);
            OPENSSL_free(der);
        }
        ASN1_TYPE_free(type);
    }
    out.pszObjId = oid.data();
    out.Parameters.cbData = DWORD(params.size());
    out.Parameters.pbData = params.empty() ? nullptr : params.data();
}

Bytes nameDer(const X509_NAME* name) {
    const unsigned char* der = nullptr;
    size_t n = 0;
    if (X509_NAME_get0_der(name, &der, &n) != 1) return {};
    return Bytes(der, der + n);
}

void blob(Bytes& b, CRYPT_INTEGER_BLOB& out) {
    out.cbData = DWORD(b.size());
    out.pbData = b.empty() ? nullptr : b.data();
}

}  // namespace

CertObj::~CertObj() { X509_free(x509); }
CrlObj::~CrlObj() { X509_CRL_free(crl); }

CertObj* newCert(const BYTE* der, DWORD n) {
    if (der == nullptr || n == 0) {
        SetLastError(DWORD(CRYPT_E_ASN1_BADTAG));
        return nullptr;
    }
    const unsigned char* p = der;
    X509* x = d2i_X509(nullptr, &p, long(n));
    if (x == nullptr || p != der + n) {
        X509_free(x);
        ERR_clear_error();  // the parser's complaints would stand in a later caller's way
        SetLastError(DWORD(CRYPT_E_ASN1_BADTAG));
        return nullptr;
    }
    auto* c = new CertObj;
    c->x509 = x;
    c->der.assign(der, der + n);
    c->serial = serialBytes(X509_get0_serialNumber(x));
    c->issuer = nameDer(X509_get_issuer_name(x));
    c->subject = nameDer(X509_get_subject_name(x));
    CERT_INFO& info = c->info;
    info.dwVersion = DWORD(X509_get_version(x));
    blob(c->serial, info.SerialNumber);
    algorithm(X509_get0_tbs_sigalg(x), c->sigAlgOid, c->sigAlgParams, info.SignatureAlgorithm);
    blob(c->issuer, info.Issuer);
    blob(c->subject, info.Subject);
    info.NotBefore = fileTime(X509_get0_notBefore(x));
    info.NotAfter = fileTime(X509_get0_notAfter(x));
    X509_PUBKEY* pub = X509_get_X509_PUBKEY(x);
    const unsigned char* keyBytes = nullptr;
    int keyLength = 0;
    X509_ALGOR* keyAlg = nullptr;
    if (pub != nullptr && X509_PUBKEY_get0_param(nullptr, &keyBytes, &keyLength, &keyAlg, pub) == 1) {
        c->publicKey.assign(keyBytes, keyBytes + keyLength);
        algorithm(keyAlg, c->keyAlgOid, c->keyAlgParams, info.SubjectPublicKeyInfo.Algorithm);
        info.SubjectPublicKeyInfo.PublicKey.cbData = DWORD(c->publicKey.size());
        info.SubjectPublicKeyInfo.PublicKey.pbData = c->publicKey.empty() ? nullptr : c->publicKey.data();
    }
    c->exts.fill(X509_get0_extensions(x));
    info.cExtension = DWORD(c->exts.list.size());
    info.rgExtension = c->exts.list.empty() ? nullptr : c->exts.list.data();
    c->ctx.dwCertEncodingType = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    c->ctx.pbCertEncoded = c->der.data();
    c->ctx.cbCertEncoded = n;
    c->ctx.pCertInfo = &c->info;
    return c;
}

CrlObj* newCrl(const BYTE* der, DWORD n) {
    if (der == nullptr || n == 0) {
        SetLastError(DWORD(CRYPT_E_ASN1_BADTAG));
        return nullptr;
    }
    const unsigned char* p = der;
    X509_CRL* x = d2i_X509_CRL(nullptr, &p, long(n));
    if (x == nullptr || p != der + n) {
        X509_CRL_free(x);
        ERR_clear_error();
        SetLastError(DWORD(CRYPT_E_ASN1_BADTAG));
        return nullptr;
    }
    auto* c = new CrlObj;
    c->crl = x;
    c->der.assign(der, der + n);
    c->issuer = nameDer(X509_CRL_get_issuer(x));
    CRL_INFO& info = c->info;
    info.dwVersion = DWORD(X509_CRL_get_version(x));
    const X509_ALGOR* alg = nullptr;
    X509_CRL_get0_signature(x, nullptr, &alg);
    algorithm(alg, c->sigAlgOid, c->sigAlgParams, info.SignatureAlgorithm);
    blob(c->issuer, info.Issuer);
    info.ThisUpdate = fileTime(X509_CRL_get0_lastUpdate(x));
    info.NextUpdate = fileTime(X509_CRL_get0_nextUpdate(x));
    STACK_OF(X509_REVOKED)* revoked = X509_CRL_get_REVOKED(x);
    const int count = sk_X509_REVOKED_num(revoked);
    c->serials.resize(size_t(count > 0 ? count : 0));
    c->entries.resize(c->serials.size());
    for (size_t i = 0; i < c->entries.size(); ++i) {
        const X509_REVOKED* r = sk_X509_REVOKED_value(revoked, int(i));
        c->serials[i] = serialBytes(X509_REVOKED_get0_serialNumber(r));
        blob(c->serials[i], c->entries[i].SerialNumber);
        c->entries[i].RevocationDate = fileTime(X509_REVOKED_get0_revocationDate(r));
    }
    info.cCRLEntry = DWORD(c->entries.size());
    info.rgCRLEntry = c->entries.empty() ? nullptr : c->entries.data();
    c->exts.fill(X509_CRL_get0_extensions(x));
    info.cExtension = DWORD(c->exts.list.size());
    info.rgExtension = c->exts.list.empty() ? nullptr : c->exts.list.data();
    c->ctx.dwCertEncodingType = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
    c->ctx.pbCrlEncoded = c->der.data();
    c->ctx.cbCrlEncoded = n;
    c->ctx.pCrlInfo = &c->info;
    return c;
}

void releaseCert(CertObj* c) {
    if (c != nullptr && --c->refs == 0) delete c;
}

void releaseCrl(CrlObj* c) {
    if (c != nullptr && --c->refs == 0) delete c;
}

}  // namespace platcrypt

using namespace platcrypt;

extern "C" PCCERT_CONTEXT WINAPI CertCreateCertificateContext(DWORD type, const BYTE* der, DWORD n) {
    if (!validEncoding(type)) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    CertObj* c = newCert(der, n);
    return c != nullptr ? &c->ctx : nullptr;
}

extern "C" PCCERT_CONTEXT WINAPI CertDuplicateCertificateContext(PCCERT_CONTEXT context) {
    if (context != nullptr) ++certObj(context)->refs;
    return context;
}

extern "C" BOOL WINAPI CertFreeCertificateContext(PCCERT_CONTEXT context) {
    releaseCert(certObj(context));
    return TRUE;
}

extern "C" PCCRL_CONTEXT WINAPI CertCreateCRLContext(DWORD type, const BYTE* der, DWORD n) {
    if (!validEncoding(type)) {
        SetLastError(DWORD(E_INVALIDARG));
        return nullptr;
    }
    CrlObj* c = newCrl(der, n);
    return c != nullptr ? &c->ctx : nullptr;
}

extern "C" PCCRL_CONTEXT WINAPI CertDuplicateCRLContext(PCCRL_CONTEXT context) {
    if (context != nullptr) ++crlObj(context)->refs;
    return context;
}

extern "C" BOOL WINAPI CertFreeCRLContext(PCCRL_CONTEXT context) {
    releaseCrl(crlObj(context));
    return TRUE;
}

extern "C" BOOL WINAPI CertCompareCertificateName(DWORD, PCERT_NAME_BLOB a, PCERT_NAME_BLOB b) {
    if (a == nullptr || b == nullptr) return FALSE;
    return a->cbData == b->cbData && (a->cbData == 0 || std::memcmp(a->pbData, b->pbData, a->cbData) == 0);
}

namespace {

// Serial numbers compare as integers: leading zero bytes (trailing in this order) do not count.
bool sameSerial(const CRYPT_INTEGER_BLOB& a, const CRYPT_INTEGER_BLOB& b) {
    DWORD na = a.cbData, nb = b.cbData;
    while (na > 1 && a.pbData[na - 1] == 0) --na;
    while (nb > 1 && b.pbData[nb - 1] == 0) --nb;
    return na == nb && (na == 0 || std::memcmp(a.pbData, b.pbData, na) == 0);
}

}  // namespace

extern "C" BOOL WINAPI CertCompareCertificate(DWORD type, PCERT_INFO a, PCERT_INFO b) {
    if (a == nullptr || b == nullptr) return FALSE;
    return sameSerial(a->SerialNumber, b->SerialNumber) && CertCompareCertificateName(type, &a->Issuer, &b->Issuer);
}

extern "C" BOOL WINAPI CertGetCertificateContextProperty(PCCERT_CONTEXT context, DWORD id, void* data, DWORD* size) {
    if (context == nullptr || size == nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    CertObj* c = certObj(context);
    auto answer = [&](const void* bytes, DWORD n) -> BOOL {
        if (data == nullptr) {
            *size = n;
            return TRUE;
        }
        if (*size < n) {
            *size = n;
            SetLastError(ERROR_MORE_DATA);
            return FALSE;
        }
        std::memcpy(data, bytes, n);
        *size = n;
        return TRUE;
    };
    if (id == CERT_SHA1_HASH_PROP_ID) {
        unsigned char digest[20];
        unsigned int n = 0;
        EVP_Digest(c->der.data(), c->der.size(), digest, &n, EVP_sha1(), nullptr);
        return answer(digest, 20);
    }
    if (id == CERT_KEY_PROV_INFO_PROP_ID && !c->container.empty()) {
        // One block: the record, then both names, as Windows hands it out.
        const size_t names = (c->container.size() + 1 + c->provider.size() + 1) * sizeof(WCHAR);
        std::vector<BYTE> block(sizeof(CRYPT_KEY_PROV_INFO) + names);
        if (data == nullptr || *size < block.size()) return answer(block.data(), DWORD(block.size()));
        auto* info = static_cast<CRYPT_KEY_PROV_INFO*>(data);
        auto* text = reinterpret_cast<WCHAR*>(static_cast<BYTE*>(data) + sizeof(CRYPT_KEY_PROV_INFO));
        std::memset(info, 0, sizeof *info);
        std::memcpy(text, c->container.c_str(), (c->container.size() + 1) * sizeof(WCHAR));
        info->pwszContainerName = text;
        text += c->container.size() + 1;
        std::memcpy(text, c->provider.c_str(), (c->provider.size() + 1) * sizeof(WCHAR));
        info->pwszProvName = text;
        info->dwProvType = PROV_RSA_FULL;
        info->dwKeySpec = AT_KEYEXCHANGE;
        *size = DWORD(block.size());
        return TRUE;
    }
    SetLastError(DWORD(CRYPT_E_NOT_FOUND));
    return FALSE;
}

extern "C" BOOL WINAPI CertVerifySubjectCertificateContext(PCCERT_CONTEXT subject, PCCERT_CONTEXT issuer,
                                                           DWORD* flags) {
    const DWORD known = CERT_STORE_SIGNATURE_FLAG | CERT_STORE_TIME_VALIDITY_FLAG;
    if (subject == nullptr || flags == nullptr || (*flags & ~known) != 0 ||
        ((*flags & CERT_STORE_SIGNATURE_FLAG) && issuer == nullptr)) {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    if (*flags & CERT_STORE_SIGNATURE_FLAG) {
        EVP_PKEY* key = X509_get0_pubkey(certObj(issuer)->x509);
        if (key != nullptr && X509_verify(certObj(subject)->x509, key) == 1) *flags &= ~DWORD(CERT_STORE_SIGNATURE_FLAG);
    }
    if (*flags & CERT_STORE_TIME_VALIDITY_FLAG) {
        const ULONGLONG t = ticks(now());
        const CERT_INFO& info = *subject->pCertInfo;
        if (ticks(info.NotBefore) <= t && t <= ticks(info.NotAfter)) *flags &= ~DWORD(CERT_STORE_TIME_VALIDITY_FLAG);
    }
    return TRUE;
}

extern "C" LONG WINAPI CertVerifyCRLTimeValidity(LPFILETIME at, PCRL_INFO info) {
    if (info == nullptr) return 1;
    const ULONGLONG t = at != nullptr ? ticks(*at) : ticks(now());
    if (t < ticks(info->ThisUpdate)) return -1;
    const ULONGLONG next = ticks(info->NextUpdate);
    if (next != 0 && t > next) return 1;
    return 0;
}

extern "C" BOOL WINAPI CertVerifyCRLRevocation(DWORD, PCERT_INFO cert, DWORD count, PCRL_INFO crls[]) {
    if (cert == nullptr) return TRUE;
    for (DWORD i = 0; i < count; ++i) {
        const CRL_INFO* crl = crls[i];
        if (crl == nullptr) continue;
        for (DWORD e = 0; e < crl->cCRLEntry; ++e)
            if (sameSerial(crl->rgCRLEntry[e].SerialNumber, cert->SerialNumber)) {
                SetLastError(DWORD(CRYPT_E_REVOKED));
                return FALSE;
            }
    }
    return TRUE;
}

// --- Decoding ---

namespace {

// One DER element: its tag, its content, and where the next one begins. False for anything that
// runs past the end or uses an indefinite or over-long length.
struct Tlv {
    BYTE tag = 0;
    const BYTE* content = nullptr;
    size_t length = 0;
    const BYTE* next = nullptr;
};

bool readTlv(const BYTE* p, const BYTE* end, Tlv& out) {
    if (p == nullptr || end - p < 2) return false;
    out.tag = *p++;
    size_t length = *p++;
    if (length & 0x80) {
        const size_t octets = length & 0x7F;
        if (octets == 0 || octets > 4 || size_t(end - p) < octets) return false;
        length = 0;
        for (size_t i = 0; i < octets; ++i) length = (length << 8) | *p++;
    }
    if (size_t(end - p) < length) return false;
    out.content = p;
    out.length = length;
    out.next = p + length;
    return true;
}

// A BIT STRING's bytes and unused-bit count.
bool readBits(const Tlv& t, const BYTE*& bytes, DWORD& count, DWORD& unused) {
    if (t.tag != 0x03 || t.length < 1 || t.content[0] > 7 || (t.length == 1 && t.content[0] != 0)) return false;
    unused = t.content[0];
    bytes = t.content + 1;
    count = DWORD(t.length - 1);
    return true;
}

enum class Structure { None, KeyUsage, BasicConstraints, BasicConstraints2 };

Structure structureOf(LPCSTR type) {
    const ULONG_PTR value = reinterpret_cast<ULONG_PTR>(type);
    if (value == 14) return Structure::KeyUsage;
    if (value == 13) return Structure::BasicConstraints;
    if (value == 15) return Structure::BasicConstraints2;
    if (value <= 0xFFFF) return Structure::None;
    if (std::strcmp(type, szOID_KEY_USAGE) == 0) return Structure::KeyUsage;
    if (std::strcmp(type, szOID_BASIC_CONSTRAINTS) == 0) return Structure::BasicConstraints;
    if (std::strcmp(type, szOID_BASIC_CONSTRAINTS2) == 0) return Structure::BasicConstraints2;
    return Structure::None;
}

BOOL badData() {
    SetLastError(DWORD(CRYPT_E_ASN1_BADTAG));
    return FALSE;
}

BOOL room(void* out, DWORD* size, DWORD needed) {
    if (out == nullptr) {
        *size = needed;
        return TRUE;
    }
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    *size = needed;
    return TRUE;
}

}  // namespace

extern "C" BOOL WINAPI CryptDecodeObject(DWORD type, LPCSTR structType, const BYTE* der, DWORD n, DWORD,
                                         void* out, DWORD* size) {
    if (!validEncoding(type) || structType == nullptr || size == nullptr) {
        SetLastError(DWORD(E_INVALIDARG));
        return FALSE;
    }
    const BYTE* end = der + n;
    Tlv top;
    if (der == nullptr || !readTlv(der, end, top) || top.next != end) return badData();
    switch (structureOf(structType)) {
    case Structure::KeyUsage: {
        const BYTE* bytes = nullptr;
        DWORD count = 0, unused = 0;
        if (!readBits(top, bytes, count, unused)) return badData();
        const DWORD needed = DWORD(sizeof(CRYPT_BIT_BLOB) + count);
        if (!room(out, size, needed) || out == nullptr) return out == nullptr ? TRUE : FALSE;
        auto* bits = static_cast<CRYPT_BIT_BLOB*>(out);
        BYTE* copy = static_cast<BYTE*>(out) + sizeof(CRYPT_BIT_BLOB);
        if (count > 0) std::memcpy(copy, bytes, count);
        bits->cbData = count;
        bits->pbData = count > 0 ? copy : nullptr;
        bits->cUnusedBits = unused;
        return TRUE;
    }
    case Structure::BasicConstraints2: {
        if (top.tag != 0x30) return badData();
        CERT_BASIC_CONSTRAINTS2_INFO info{};
        const BYTE* p = top.content;
        const BYTE* stop = top.next;
        Tlv t;
        if (p < stop && readTlv(p, stop, t) && t.tag == 0x01) {
            if (t.length != 1) return badData();
            info.fCA = t.content[0] != 0 ? TRUE : FALSE;
            p = t.next;
        }
        if (p < stop) {
            if (!readTlv(p, stop, t) || t.tag != 0x02 || t.length < 1 || t.length > 4 || t.next != stop)
                return badData();
            DWORD value = 0;
            for (size_t i = 0; i < t.length; ++i) value = (value << 8) | t.content[i];
            info.fPathLenConstraint = TRUE;
            info.dwPathLenConstraint = value;
        }
        if (!room(out, size, sizeof info) || out == nullptr) return out == nullptr ? TRUE : FALSE;
        std::memcpy(out, &info, sizeof info);
        return TRUE;
    }
    case Structure::BasicConstraints: {
        if (top.tag != 0x30) return badData();
        Tlv t;
        const BYTE* bytes = nullptr;
        DWORD count = 0, unused = 0;
        if (!readTlv(top.content, top.next, t) || !readBits(t, bytes, count, unused)) return badData();
        CERT_BASIC_CONSTRAINTS_INFO info{};
        const BYTE* p = t.next;
        if (p < top.next) {
            Tlv length;
            if (!readTlv(p, top.next, length)) return badData();
            if (length.tag == 0x02) {
                if (length.length < 1 || length.length > 4) return badData();
                DWORD value = 0;
                for (size_t i = 0; i < length.length; ++i) value = (value << 8) | length.content[i];
                info.fPathLenConstraint = TRUE;
                info.dwPathLenConstraint = value;
            }
        }
        // Subtree constraints are not handed out: no caller reads them.
        const DWORD needed = DWORD(sizeof info + count);
        if (!room(out, size, needed) || out == nullptr) return out == nullptr ? TRUE : FALSE;
        BYTE* copy = static_cast<BYTE*>(out) + sizeof info;
        if (count > 0) std::memcpy(copy, bytes, count);
        info.SubjectType.cbData = count;
        info.SubjectType.pbData = count > 0 ? copy : nullptr;
        info.SubjectType.cUnusedBits = unused;
        std::memcpy(out, &info, sizeof info);
        return TRUE;
    }
    case Structure::None:
        break;
    }
    SetLastError(DWORD(CRYPT_E_UNKNOWN_ALGO));
    return FALSE;
}
