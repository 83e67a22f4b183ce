// The supported model's SNMP identity and the community sent when none is set: one definition
// each, shared by devoptions, devconfig, the model description and the simulated device's agent.
#pragma once

namespace m714e::model {

// The equipment maker's private MIB (the enterprise number reserved for documentation).
inline constexpr char kMakerMibRoot[] = "1.3.6.1.4.1.32473";
// sysObjectID of the supported model.
inline constexpr char kSupportedModelOid[] = "1.3.6.1.4.1.32473.1.714";
static_assert(sizeof kSupportedModelOid - 1 == 23, "the model identifier is 23 characters");
inline constexpr char kSupportedModelName[] = "Corvane M714e";
// The four-digit model numbers of the device family, in the order a model text is searched for
// them; the supported model's own (in its hrDeviceDescr) is the first.
inline constexpr const char* kFamilyModelNumbers[14] = {"7140", "7141", "7142", "7143", "7144", "7145", "7146",
                                                        "7147", "7148", "7149", "7150", "7151", "7152", "7153"};
// The object a device answers only when it has a scanner unit (with the unit's name); the
// installer asks it before it installs scan drivers for a network device.
inline constexpr char kScannerPresenceOid[] = "1.3.6.1.4.1.32473.8.52.3.1.0";
// The default of the community setting.
inline constexpr char kDefaultCommunity[] = "public";

}  // namespace m714e::model
