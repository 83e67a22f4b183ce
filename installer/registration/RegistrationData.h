// The facts of one registration run: the device record of the queue, the computer's system and
// language, and the run's local date, filled step by step and read into the request.
#pragma once

#include "CommRecords.h"

inline constexpr size_t kRegistrationTextUnits = 32;

// The device record keeps the model text in its ninth field (the PDL name, Manufacturer here) and
// the address SNMP goes to in its first.
struct RegistrationData {
    WCHAR SerialNumber[kRegistrationTextUnits] = {};
    CommunicationsLibrary::Printer Device;
    WCHAR OsName[kRegistrationTextUnits] = {};
    WCHAR LanguageCode[kRegistrationTextUnits] = {};
    WCHAR PageLanguage[kRegistrationTextUnits] = {};
    int32_t Day = 0, Month = 0, Year = 0;
};
