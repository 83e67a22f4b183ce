// The PKCS#7 signature engine of a signed PDF: PkiSignature (the engine's state and error
// text), PkiSignatureCAPI (issuer and serial texts to the interface's binary forms) and
// PkiSignaturePKCS7_CI, which finds the signer with its key in "MY" by issuer and serial,
// prepares a signed-data message with the chain, hashes what it is fed with SHA-1, and signs
// the 20-byte digest as the message's content. No exception leaves an engine: each operation
// sets the error text and returns false or -1.
#pragma once

#include <string>
#include <vector>

#include "PkiByteArray.h"

namespace pki {
class Hash;
class P7Signed;
}  // namespace pki

class PkiSignature {
public:
    enum : int32_t { kNotInitialised = 0, kSign = 1, kReserved = 2 };
    virtual ~PkiSignature() = default;
    virtual bool engine_init_sign(const char* issuer, const char* serial, int32_t* size) = 0;
    virtual bool engine_update(const std::vector<uint8_t>& bytes) = 0;
    virtual int32_t engine_sign(std::vector<uint8_t>& out) = 0;
    virtual void release() = 0;

    int32_t init_sign(const char* issuer, const char* serial, int32_t* size);
    bool update(const std::vector<uint8_t>& bytes);
    int32_t sign(std::vector<uint8_t>& out);
    std::string getMessage() const { return message_; }
    void setMessage(const std::string& text) { message_ = text; }

protected:
    int32_t status_ = kNotInitialised;
    std::string message_ = "PkiSignature::STATUS_UNKNOWN";
};

class PkiSignatureCAPI : public PkiSignature {
public:
    // The DER-encoded name of the text (an absent text counts as empty).
    bool convert_issuer(const char* issuer, pki::ByteArray& out);
    // Hex digits, most significant first, to the serial bytes least significant first.
    bool convert_serial(const char* serial, pki::ByteArray& out);
};

class PkiSignaturePKCS7_CI : public PkiSignatureCAPI {
public:
    // The engine with its parts, or null when they cannot be made.
    static PkiSignaturePKCS7_CI* create();
    bool engine_init_sign(const char* issuer, const char* serial, int32_t* size) override;
    bool engine_update(const std::vector<uint8_t>& bytes) override;
    int32_t engine_sign(std::vector<uint8_t>& out) override;
    void release() override;

private:
    PkiSignaturePKCS7_CI(pki::P7Signed* builder, pki::Hash* hash, pki::ByteArray* signedData)
        : builder_(builder), hash_(hash), signedData_(signedData) {}
    ~PkiSignaturePKCS7_CI() override = default;
    pki::P7Signed* builder_;
    pki::Hash* hash_;
    pki::ByteArray* signedData_;
    int32_t reservedSize_ = 0;
};
