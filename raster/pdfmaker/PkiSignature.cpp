// The signature engine.
#include "PkiSignature.h"

#include <algorithm>

#include <windows.h>
#include <wincrypt.h>

#include "PkiCertificateDB.h"
#include "PkiHash.h"
#include "PkiP7Signed.h"

int32_t PkiSignature::init_sign(const char* issuer, const char* serial, int32_t* size) {
    if (!engine_init_sign(issuer, serial, size)) return 0;
    status_ = kSign;
    return 1;
}

bool PkiSignature::update(const std::vector<uint8_t>& bytes) {
    if (status_ == kSign || status_ == kReserved) return engine_update(bytes);
    message_ = "PkiSignature::update::NOT_INITALIZED";
    return false;
}

int32_t PkiSignature::sign(std::vector<uint8_t>& out) {
    if (status_ == kSign) return engine_sign(out);
    message_ = "PkiSignature::sign::NOT_INITALIZED";
    return -1;
}

bool PkiSignatureCAPI::convert_issuer(const char* issuer, pki::ByteArray& out) {
    try {
        pki::AllocationFailureHandler handler;
        const char* text = issuer != nullptr ? issuer : "";
        const DWORD type = CERT_OID_NAME_STR | CERT_NAME_STR_ENABLE_T61_UNICODE_FLAG | CERT_NAME_STR_REVERSE_FLAG;
        DWORD bytes = 0;
        if (!CertStrToNameA(pki::kEncoding, text, type, nullptr, nullptr, &bytes, nullptr)) {
            message_ = "PkiSignatureCAPI::convert_issuer CertStrToName error. ";
            return false;
        }
        if (bytes == 0) {
            message_ = "PkiSignatureCAPI::convert_issuer dwBytes illegal";
            return false;
        }
        pki::ByteArray buffer;
        buffer.resize(int32_t(bytes));
        if (!CertStrToNameA(pki::kEncoding, text, type, nullptr, buffer.data(), &bytes, nullptr)) {
            message_ = "PkiSignatureCAPI::convert_issuer CertStrToName error. ";
            return false;
        }
        out.assign(buffer.data(), int32_t(bytes));
        return true;
    } catch (const pki::bad_alloc&) {
        message_ = "PkiSignatureCAPI::convert_issuer MemoryError";
    } catch (...) {
        message_ = "PkiSignatureCAPI::convert_issuer UnknownError";
    }
    return false;
}

namespace {

// 0-15 for a hex digit, -1 for anything else.
int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool PkiSignatureCAPI::convert_serial(const char* serial, pki::ByteArray& out) {
    try {
        pki::AllocationFailureHandler handler;
        const std::string text = serial != nullptr ? serial : "";
        const int32_t count = int32_t(text.size() / 2);  // an odd last digit is ignored
        pki::ByteArray bytes;
        bytes.resize(count);
        for (int32_t i = 0; i < count; ++i) {
            const int high = digit(text[size_t(2 * i)]), low = digit(text[size_t(2 * i + 1)]);
            // A bad first digit counts as 0; a bad second one makes the whole byte 0.
            bytes.data()[count - 1 - i] = low < 0 ? 0 : uint8_t(((high < 0 ? 0 : high) << 4) | low);
        }
        out = bytes;
        return true;
    } catch (const pki::bad_alloc&) {
        message_ = "PkiSignatureCAPI::convert_serial MemoryError";
    } catch (...) {
        message_ = "PkiSignatureCAPI::convert_serial UnknownError";
    }
    return false;
}

PkiSignaturePKCS7_CI* PkiSignaturePKCS7_CI::create() {
    pki::ByteArray* signedData = nullptr;
    pki::P7Signed* builder = nullptr;
    pki::Hash* hash = nullptr;
    try {
        pki::AllocationFailureHandler handler;
        signedData = new pki::ByteArray;
        builder = new pki::P7Signed;
        hash = new pki::Hash;
        return new PkiSignaturePKCS7_CI(builder, hash, signedData);
    } catch (...) {
        // A part that cannot be made (memory, or its provider or store) means no engine.
        try {
            delete hash;
            delete builder;
        } catch (...) {
        }
        delete signedData;
        return nullptr;
    }
}

bool PkiSignaturePKCS7_CI::engine_init_sign(const char* issuer, const char* serial, int32_t* size) {
    pki::AllocationFailureHandler handler;
    pki::ByteArray issuerBytes, serialBytes;
    if (!convert_issuer(issuer, issuerBytes) || !convert_serial(serial, serialBytes)) return false;
    const std::string id = "ErrorID = PkiSignaturePKCS7_CI::engine_init_sign\r\nMessage = ";
    try {
        pki::CertificateDB db;
        pki::Certificate certificate;
        if (db.getCertificateFromMY(issuerBytes, serialBytes, certificate) != 0) {
            message_ = "PkiSignaturePKCS7_CI::engine_init_sign MY Certificate not found.";
            return false;
        }
        std::vector<pki::Certificate> chain;
        const int32_t found = db.getChainCertList(certificate, nullptr, chain, 1);
        builder_->setSignerCert(certificate);
        if (found == 0 && chain.size() > 1) {
            chain.erase(chain.begin());  // the signer itself
            builder_->setChainCertList(chain);
        }
        builder_->setHashAlgorithm(pki::kDigestSHA1);
        const int32_t digestLength = 20, flags = 0;
        if (size != nullptr) {
            reservedSize_ = int32_t(builder_->getSignedDataSize(nullptr, digestLength, flags));
            *size = reservedSize_;
        } else {
            reservedSize_ = int32_t(builder_->getSignedDataSize(signedData_, digestLength, flags));
            hash_->createHashData(pki::kHashSHA1);
        }
        return true;
    } catch (const pki::CertificateDBException& e) {
        message_ = id + e.getMessage();
    } catch (const pki::HashException& e) {
        message_ = id + e.getMessage();
    } catch (const pki::P7SignedException& e) {
        message_ = id + e.getMessage();
        if (e.getErrorCode() == 3 || e.getErrorCode() == 12)
            message_ = "PkiSignaturePKCS7_CI::engine_init_sign NOT_USE_PRIVATE_KEY";
    } catch (...) {
        message_ = "PkiSignaturePKCS7_CI::engine_init_sign Unknown error";
    }
    return false;
}

bool PkiSignaturePKCS7_CI::engine_update(const std::vector<uint8_t>& bytes) {
    pki::AllocationFailureHandler handler;
    if (status_ != kSign) {
        message_ = "PkiSignaturePKCS7_CI::engine_update not state SIGN";
        return false;
    }
    try {
        const int32_t length = int32_t(bytes.size());
        hash_->updateHashData(bytes.data(), length);
        return true;
    } catch (const pki::HashException& e) {
        message_ = "PkiSignaturePKCS7_CI::engine_update\r\nMessage = " + e.getMessage();
    } catch (...) {
        message_ = "PkiSignaturePKCS7_CI::engine_update Unknown error";
    }
    return false;
}

int32_t PkiSignaturePKCS7_CI::engine_sign(std::vector<uint8_t>& out) {
    pki::AllocationFailureHandler handler;
    if (status_ != kSign) {
        message_ = "PkiSignaturePKCS7_CI::engine_sign not state SIGN";
        return -1;
    }
    try {
        pki::ByteArray digest;
        hash_->getHashData(digest);
        const int32_t length = 20, final = 1;
        builder_->encodeSignedData(digest.data(), length, final);
        hash_->closeHashData();
        const int32_t n = std::min(reservedSize_, signedData_->length());
        out.assign(signedData_->data(), signedData_->data() + (n > 0 ? n : 0));
        return int32_t(out.size());
    } catch (const pki::bad_alloc&) {
        message_ = "PkiSignaturePKCS7_CI::engine_sign MemoryError";
    } catch (const pki::HashException& e) {
        message_ = "PkiSignaturePKCS7_CI::engine_sign\r\nMessage = " + e.getMessage();
    } catch (const pki::P7SignedException& e) {
        message_ = "PkiSignaturePKCS7_CI::engine_sign\r\nMessage = " + e.getMessage();
    } catch (...) {
        message_ = "PkiSignaturePKCS7_CI::engine_sign Unknown error";
    }
    return -1;
}

void PkiSignaturePKCS7_CI::release() {
    // Each part ends what it holds; a release failure ends here too, not in the caller.
    try {
        delete hash_;
    } catch (...) {
    }
    try {
        delete builder_;
    } catch (...) {
    }
    delete signedData_;
    delete this;
}
