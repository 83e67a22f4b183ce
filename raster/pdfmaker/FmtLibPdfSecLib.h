// The crypto service the PDF maker's encryption layer calls for every hash, cipher and
// enveloped-data operation. In this system the service is a set of stubs that fail at once;
// a caller may put in a service of its own.
#pragma once

#include <cstdint>

enum : int32_t {
    FMTL_PDF_SEC_HASH_SHA1 = 33,
    FMTL_PDF_SEC_HASH_MD5 = 35,
    FMTL_PDF_SEC_CIPHER_AES128_CBC = 18,
    FMTL_PDF_SEC_CIPHER_RC4_40 = 19,
    FMTL_PDF_SEC_CIPHER_RC4_128 = 20,
    FMTL_PDF_SEC_CONTENT_CIPHER = 21,  // of the enveloped data's content
};

// Who the enveloped data is for: the caller's recipient values as the layer got them.
struct FmtLibPdfSecRecipients {
    uint8_t version;  // 1
    uint32_t count;
    int32_t firstValue;              // the first recipient's certificate-info value
    const int32_t* const* certificates;  // count certificate references
    intptr_t tib;
};

// Each operation returns a negative value on failure. Sessions are the service's numbers.
struct FmtLibPdfSecLib {
    int32_t (*startHash)(int32_t algorithm);
    int32_t (*proceedHash)(int32_t session, const uint8_t* data, int32_t length);
    int32_t (*endHash)(int32_t session, uint8_t* digest);  // 16 or 20 bytes; ends the session
    // iv: 16 bytes for AES, read when the session starts.
    int32_t (*startEncryption)(int32_t cipher, const uint8_t* key, int32_t keyLength, const uint8_t* iv);
    // The output holds at least length + 16 bytes; returns the bytes written.
    int32_t (*proceedEncryption)(int32_t session, const uint8_t* in, int32_t length, uint8_t* out);
    // The final bytes (AES: the padded last block, at most 16); ends the session.
    int32_t (*endEncryption)(int32_t session, uint8_t* out);
    // Closes a session left open.
    int32_t (*closeEncryption)(int32_t session);
    // Writes a PKCS#7 enveloped-data object with the content for the recipients to the file.
    int32_t (*envelopeToFile)(const FmtLibPdfSecRecipients* recipients, int32_t contentCipher, const uint8_t* content,
                              int32_t length, const char* path);
};

// The service in use: the stubs unless one was put in.
const FmtLibPdfSecLib& FmtLibPdfSecLibGet();
// Puts a service in for every task that starts afterwards; nullptr puts the stubs back.
void FmtLibPdfSecLibSet(const FmtLibPdfSecLib* service);
