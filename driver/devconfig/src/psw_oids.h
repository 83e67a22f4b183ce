// The standard MIB objects devoptions reads, named once for the option and information readers.
#pragma once

namespace psw::oid {

inline constexpr char kSysObjectId[] = "1.3.6.1.2.1.1.2";
inline constexpr char kSysName[] = "1.3.6.1.2.1.1.5";
inline constexpr char kHrMemorySize[] = "1.3.6.1.2.1.25.2.2";
inline constexpr char kHrStorage[] = "1.3.6.1.2.1.25.2.3.1";
inline constexpr char kHrDevice[] = "1.3.6.1.2.1.25.3.2.1";
inline constexpr char kHrPrinter[] = "1.3.6.1.2.1.25.3.5.1";
inline constexpr char kPrtInput[] = "1.3.6.1.2.1.43.8.2.1";
inline constexpr char kPrtOutput[] = "1.3.6.1.2.1.43.9.2.1";
inline constexpr char kPrtMediaPathType[] = "1.3.6.1.2.1.43.13.4.1.9";
inline constexpr char kPrtSupplies[] = "1.3.6.1.2.1.43.11.1.1";
inline constexpr char kPrtAlert[] = "1.3.6.1.2.1.43.18.1.1";
inline constexpr char kGeneralLocalization[] = "1.3.6.1.2.1.43.5.1.1.2";
inline constexpr char kLocalizationCharSet[] = "1.3.6.1.2.1.43.7.1.1.4";

}  // namespace psw::oid
