// Capability negotiation: the 25 capabilities the source answers, each described to one generic
// routine (item type, containers, supported operations, allowed values, default, current), and
// the side effects a set or reset has on the TransferSettings.
#pragma once

#include <twain.h>

#include "transfer_settings.h"

namespace twainsource {

// The ids MSG_GET of CAP_SUPPORTEDCAPS answers, in its order.
extern const TW_UINT16 kSupportedCaps[25];

// Asks the device whether its feeder holds originals (CAP_FEEDERLOADED asks on every call).
using FeederQuery = bool (*)();

// Answers one capability message (the state check is the caller's). Returns the return code and
// leaves the condition code to report in `condition` (TWCC_SUCCESS when there is none).
[[nodiscard]] TW_UINT16 NegotiateCapability(TW_CAPABILITY* cap, TW_UINT16 msg, TransferSettings& s,
                                            TW_UINT16& condition, FeederQuery feederLoaded);

}  // namespace twainsource
