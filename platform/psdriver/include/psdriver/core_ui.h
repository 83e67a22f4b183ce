// The core PostScript driver's interface for its plug-ins' sheets (IPrintCoreUI2) over a read
// description: its features and the driver's own "%" features, their options and current
// selections, the description's constraints and attributes. Platform-internal: the driver's
// user-interface half hands it to its plug-ins; plug-ins know only the interface.
#pragma once

#include <prcomoem.h>

#include <string>
#include <utility>
#include <vector>

#include "psdriver/ppd_reader.h"

namespace plat::ppd {

// The attribute data types the interface answers.
enum AttributeType : DWORD {
    kAttrBool = 1,
    kAttrAscii = 5,
    kAttrUnicode = 6,
    kAttrBinary = 7,
    kAttrSize = 8,
    kAttrRect = 9,
};

// SetOptions' flag and results.
inline constexpr DWORD kSetOptionsResolveConflicts = 2;
inline constexpr DWORD kSetOptionsNoConflict = 0, kSetOptionsConflictRemained = 2;

// A new interface (one reference) over a copy of the description, every feature at its default;
// `landscape` starts the driver's orientation so.
IPrintCoreUI2* createCoreUi(const PpdFile& ppd, bool landscape = false);

// The current feature/option pairs of an interface made here, in feature order; empty for any
// other interface.
std::vector<std::pair<std::string, std::string>> currentOptions(IPrintCoreUI2* core);

}  // namespace plat::ppd
