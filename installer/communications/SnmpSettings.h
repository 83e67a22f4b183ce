// The SNMP secrets and names netcomm uses, as settings with their shipped defaults: the
// community names of SNMPv1 and the SNMPv3 security name with its two pass phrases. Each
// default has this one definition, which the test agents' configuration shares. None of them is
// ever logged, traced or put in an error text.
#pragma once

#include <string>

#include "NetCommApi.h"
#include "device_model.h"

namespace snmpsettings {

inline constexpr const char* kDefaultReadCommunity = m714e::model::kDefaultCommunity;
inline constexpr char kDefaultWriteCommunity[] = "private";
inline constexpr char kDefaultSecurityName[] = "ztoinstall";
inline constexpr char kDefaultAuthPassphrase[] = "q8VelorKwibatu5Fe2xo";
inline constexpr char kDefaultPrivPassphrase[] = "Hobnez41DrappiLuvo7a";

// HKEY_LOCAL_MACHINE key of the settings; values "SecurityName", "AuthPassphrase",
// "PrivPassphrase" (REG_SZ). A missing value gives the default.
inline constexpr WCHAR kSettingsKey[] = WTEXT("Software\\Zanto\\utility\\snmpv3");

// The setting, or its default. The caller wipes the text when done (WipeSecret).
NETCOMM_API std::string SecurityName();
NETCOMM_API std::string AuthPassphrase();
NETCOMM_API std::string PrivPassphrase();

// The enterprise prefixes of the devices' private objects: the maker's (value "MakerPrefix") and
// that of the older printer line (value "OlderLinePrefix", by default the maker's arc 2).
NETCOMM_API std::string MakerPrefix();
NETCOMM_API std::string OlderLinePrefix();

}  // namespace snmpsettings
