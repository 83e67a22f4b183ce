// The broadcast search of devoptions: the found devices of the last search (newest first), the
// filter slots and the supported-model table.
#pragma once

#include "psw_request.h"

#include <windows.h>

#include <vector>

namespace psw {

struct FoundDevice {
    char sysObjectID[64];
    char modelName[64];
    char address[32];
};

struct SupportedModel {
    const char* oid;
    const char* name;
};

class CPSWFindDevice {
public:
    static constexpr int kFilterSlots = 50;

    CPSWFindDevice();
    // Searches anew; the number of supported devices found, or the failing step's code.
    [[nodiscard]] NSondResult::ECode search(const char* address, LONG protocol, DWORD timeout, DWORD retries,
                                            LONG& count);
    // -2 for a prefix longer than a slot holds, -11 when every slot is taken.
    [[nodiscard]] LONG addFilter(const char* prefix);
    void clearFilters();
    void resetPosition() { cursor = 0; }
    const FoundDevice* next();
    void setCommunity(const char* text);

private:
    void consider(const std::string& address, const std::string& sysObjectID);

    SondOwner<ISondFindDeviceSnmp> probe;  // of the last search
    std::vector<FoundDevice> found;
    LONG cursor = 0;
    char filters[kFilterSlots][64];
    const SupportedModel* models;
    char community[256];
};

}  // namespace psw
