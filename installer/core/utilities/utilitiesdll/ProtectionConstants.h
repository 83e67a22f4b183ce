// The installer's own values for data protection and the text scramble: one definition each,
// shared by every deliverable. Data protected with one set of them reads back only with the same.
#pragma once

#include "SetupSettings.h"

namespace ProtectionConstants {

// The entropy is made at run time from these pieces, in this order: word, byte, word, byte, word.
inline const WCHAR* const kEntropyFirstWord = WTEXT("Quill");    // 5 characters
inline const unsigned char kEntropyFirstByte = 0x5A;
inline const WCHAR* const kEntropySecondWord = WTEXT("Ember");   // 5 characters
inline const unsigned char kEntropySecondByte = 0xC3;
inline const WCHAR* const kEntropyThirdWord = WTEXT("Harbor");   // 6 characters
// Where a site may set its own entropy (REG_BINARY under HKEY_LOCAL_MACHINE); the pieces above
// are the default.
inline const WCHAR* const kEntropySettingKey = SetupSettings::kKey;
inline const WCHAR* const kEntropySettingValue = WTEXT("DataProtectionEntropy");
// The description protected data carries.
inline const WCHAR* const kDescription = WTEXT("ZSC");
// The scramble's position offset: character i is transformed with key i + this.
inline const int kObscurerOffset = 7;

}  // namespace ProtectionConstants
