// devconfig's machine settings: the SNMP community sent when none is in effect, a setting under
// the suite's machine key whose default is the model's.
#pragma once

#include "adc_device.h"

namespace adc {

// HKEY_LOCAL_MACHINE\SOFTWARE\Corvane\M714e\devconfig, value DefaultCommunity (text).
inline constexpr char kSettingsKey[] = "SOFTWARE\\Corvane\\M714e\\devconfig";
inline constexpr char kDefaultCommunityValue[] = "DefaultCommunity";

// The setting, or the model's default when it is missing, not a text, or longer than 32
// characters (a cut community would be another credential).
void defaultCommunity(char (&community)[kMaxCommunity + 1]);

}  // namespace adc
