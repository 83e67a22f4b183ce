// Check values of byte ranges: a 16-bit one's-complement sum, the standard CRC-32 and a 32-bit
// hash with its 16-bit fold; protection of bytes for the current user; and a reversible text
// scramble. The scramble hides nothing: no secret is stored with it.
#pragma once

#include "ByteBuffer.h"

struct _devicemodeW;
struct _CRYPTOAPI_BLOB;

class SETUPCORE_API Checksum {
public:
    static unsigned short GetChecksum(unsigned char* const data, DWORD length);
};

class SETUPCORE_API Crc32 {
public:
    // The CRC-32 of zlib and PNG.
    static DWORD GetCrc(unsigned char* const data, DWORD length);
    // The loop started from a register value, complemented at the end: GetCrc(b, m, ~GetCrc(a, n))
    // is the CRC-32 of a followed by b.
    static DWORD GetCrc(unsigned char* const data, DWORD length, DWORD crcRegister);
};

class SETUPCORE_API Hash32 {
public:
    // 0 for no bytes (or a null pointer), never 0 otherwise.
    static DWORD GetHash32(unsigned char* const data, DWORD length);
    static DWORD GetHash32(const ByteBuffer& bytes);
    static DWORD GetHash32(const CXString& text);
    // The public and private part of the device mode; 0 for null.
    static DWORD GetHash32(_devicemodeW* const devmode);
    static unsigned short GetHash16(unsigned char* const data, DWORD length);
    static unsigned short Hash16FromHash32(DWORD hash);
};

// Protects bytes so that only the same user, on the same machine, with the same entropy reads
// them back; every failure is ExceptionDataEncrypterFailure.
class SETUPCORE_API DataEncrypter {
public:
    DataEncrypter();
    virtual ~DataEncrypter();
    static ByteBuffer EncryptBytes(const ByteBuffer& plain);
    static ByteBuffer DecryptBytes(const ByteBuffer& sealed);
    static ByteBuffer EncryptString(const CXString& text);
    static CXString DecryptString(const ByteBuffer& sealed);

private:
    ByteBuffer m_entropy;
    // What the static calls hand the system; empty until an object has been built.
    static _CRYPTOAPI_BLOB m_dbEntropy;
};

class SETUPCORE_API DataObscurer {
public:
    virtual ~DataObscurer();
    // Its own inverse for the same key; zero and the double quote stay as they are.
    static char ObscureUnobscureChar(char ch, int key);
    static WCHAR ObscureUnobscureWchar(WCHAR ch, int key);
    static CXString ObscureUnobscureCXString(CXString text);
};
