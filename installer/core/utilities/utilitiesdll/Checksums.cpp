// Checksum, Crc32, Hash32, DataEncrypter and DataObscurer.
#include "Checksums.h"

#include <dpapi.h>
#include <wingdi.h>

#include "ProtectionConstants.h"
#include "RegistryKey.h"
#include "ZantoException.h"

unsigned short Checksum::GetChecksum(unsigned char* const data, DWORD length) {
    DWORD sum = 0;
    DWORD i = 0;
    for (; i + 1 < length; i += 2) sum += DWORD(data[i]) | (DWORD(data[i + 1]) << 8);
    if (i < length) sum += data[i];
    sum += length;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<unsigned short>(~sum);
}

namespace {

struct CrcTable {
    DWORD entries[256];
    CrcTable() {
        for (DWORD n = 0; n < 256; ++n) {
            DWORD c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
    }
};

const CrcTable& crcTable() {
    static const CrcTable table;
    return table;
}

}  // namespace

DWORD Crc32::GetCrc(unsigned char* const data, DWORD length) { return GetCrc(data, length, 0xFFFFFFFFu); }

DWORD Crc32::GetCrc(unsigned char* const data, DWORD length, DWORD crcRegister) {
    const CrcTable& table = crcTable();
    DWORD c = crcRegister;
    for (DWORD i = 0; i < length; ++i) c = table.entries[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return ~c;
}

DWORD Hash32::GetHash32(unsigned char* const data, DWORD length) {
    if (data == nullptr || length == 0) return 0;
    const DWORD crc = Crc32::GetCrc(data, length);
    DWORD h = 0;
    for (DWORD i = 0; i < length; ++i) {
        h = (h << 4) + data[i];
        const DWORD g = h & 0xF0000000u;
        if (g != 0) h ^= g >> 24;
        h &= ~g;
    }
    const DWORD result = crc ^ h;
    return result == 0 ? 1 : result;
}

DWORD Hash32::GetHash32(const ByteBuffer& bytes) {
    return GetHash32(const_cast<unsigned char*>(bytes.getLpbyte()), bytes.getDword());
}

DWORD Hash32::GetHash32(const CXString& text) {
    ByteBuffer units(text);
    return GetHash32(units);
}

DWORD Hash32::GetHash32(_devicemodeW* const devmode) {
    if (devmode == nullptr) return 0;
    return GetHash32(reinterpret_cast<unsigned char*>(devmode), DWORD(devmode->dmSize) + devmode->dmDriverExtra);
}

unsigned short Hash32::GetHash16(unsigned char* const data, DWORD length) {
    return Hash16FromHash32(GetHash32(data, length));
}

unsigned short Hash32::Hash16FromHash32(DWORD hash) { return static_cast<unsigned short>(hash + (hash >> 16)); }

DATA_BLOB DataEncrypter::m_dbEntropy = {0, nullptr};

namespace {

// The entropy the static calls point at: storage of the class, not of one object.
ByteBuffer& entropyStorage() {
    static ByteBuffer storage;
    return storage;
}

ByteBuffer defaultEntropy() {
    using namespace ProtectionConstants;
    ByteBuffer e;
    e.append(CXString(kEntropyFirstWord));
    e.push_back(kEntropyFirstByte);
    e.append(CXString(kEntropySecondWord));
    e.push_back(kEntropySecondByte);
    e.append(CXString(kEntropyThirdWord));
    return e;
}

// The site's own entropy where one is set, else the default.
ByteBuffer configuredEntropy() {
    try {
        RegistryKey machine(HKEY_LOCAL_MACHINE, false);
        std::unique_ptr<RegistryKey> key =
            RegistryKey::OpenRegistryKey(machine, ProtectionConstants::kEntropySettingKey, KEY_READ);
        if (key) {
            const ByteBuffer set = key->GetBytesValue(ProtectionConstants::kEntropySettingValue, ByteBuffer());
            if (!set.empty()) return set;
        }
    } catch (const ZantoException&) {
        // An unreadable setting is no setting.
    }
    return defaultEntropy();
}

ByteBuffer blobBytes(const DATA_BLOB& blob) {
    ByteBuffer out(blob.pbData, blob.cbData);
    (void)LocalFree(blob.pbData);
    return out;
}

}  // namespace

DataEncrypter::DataEncrypter() : m_entropy(configuredEntropy()) {
    ByteBuffer& storage = entropyStorage();
    storage = m_entropy;
    m_dbEntropy.cbData = storage.getDword();
    m_dbEntropy.pbData = storage.getLpbyte();
}

DataEncrypter::~DataEncrypter() = default;

ByteBuffer DataEncrypter::EncryptBytes(const ByteBuffer& plain) {
    DATA_BLOB in = {plain.getDword(), const_cast<BYTE*>(plain.getLpbyte())};
    DATA_BLOB out = {0, nullptr};
    if (!CryptProtectData(&in, ProtectionConstants::kDescription, &m_dbEntropy, nullptr, nullptr, 0, &out))
        ZANTO_THROW(ExceptionDataEncrypterFailure, "DataEncrypter::EncryptBytes", CXString());
    return blobBytes(out);
}

ByteBuffer DataEncrypter::DecryptBytes(const ByteBuffer& sealed) {
    DATA_BLOB in = {sealed.getDword(), const_cast<BYTE*>(sealed.getLpbyte())};
    DATA_BLOB out = {0, nullptr};
    if (!CryptUnprotectData(&in, nullptr, &m_dbEntropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out))
        ZANTO_THROW(ExceptionDataEncrypterFailure, "DataEncrypter::DecryptBytes", CXString());
    return blobBytes(out);
}

ByteBuffer DataEncrypter::EncryptString(const CXString& text) { return EncryptBytes(ByteBuffer(text)); }
CXString DataEncrypter::DecryptString(const ByteBuffer& sealed) { return DecryptBytes(sealed).getAsStringValue(); }

DataObscurer::~DataObscurer() = default;

namespace {

// Swaps the halves of every byte and mixes the key's low 4 bits into every 4-bit group.
unsigned scramble(unsigned value, int bytes, int key) {
    unsigned out = 0;
    const unsigned nibble = unsigned(key) & 0xF;
    for (int b = 0; b < bytes; ++b) {
        const unsigned byte = (value >> (8 * b)) & 0xFF;
        const unsigned swapped = ((byte << 4) | (byte >> 4)) & 0xFF;
        out |= (swapped ^ (nibble | (nibble << 4))) << (8 * b);
    }
    return out;
}

}  // namespace

char DataObscurer::ObscureUnobscureChar(char ch, int key) {
    if (ch == 0 || ch == '"') return ch;
    const char out = char(scramble(static_cast<unsigned char>(ch), 1, key));
    return out == 0 || out == '"' ? ch : out;
}

WCHAR DataObscurer::ObscureUnobscureWchar(WCHAR ch, int key) {
    if (ch == 0 || ch == WCHAR('"')) return ch;
    const WCHAR out = WCHAR(scramble(ch, 2, key));
    return out == 0 || out == WCHAR('"') ? ch : out;
}

CXString DataObscurer::ObscureUnobscureCXString(CXString text) {
    CXString out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += ObscureUnobscureWchar(text[i], i + ProtectionConstants::kObscurerOffset);
    return out;
}
