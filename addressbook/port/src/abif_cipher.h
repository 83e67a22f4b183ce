// Blowfish in ECB over the library's buffers: little-endian halves for the exports, big-endian
// halves for the backup file. The cipher itself is OpenSSL's.
#pragma once

#include <windows.h>

namespace abif {

enum class BlockOrder { LittleEndian, BigEndian };

// Enciphers length bytes, the last partial block completed with zeros; returns the rounded-up
// length written to out (0 for a length or key length of 0 or less). Keys beyond 72 bytes act
// as their first 72, as Blowfish's key schedule has room for no more.
LONG blowfishEncrypt(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in, LONG length, BlockOrder order);
// Deciphers ceil(length / 8) whole blocks; removes nothing.
void blowfishDecrypt(const BYTE* key, LONG keyLength, BYTE* out, const BYTE* in, LONG length, BlockOrder order);

}  // namespace abif
