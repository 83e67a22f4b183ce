// The information reader of an opened device: its storage, device, tray, supply, alert and job
// tables read anew on each count, the printer status and the character sets in use.
#pragma once

#include "devoptions.h"
#include "psw_request.h"

#include <vector>

namespace psw {

class CPSWDeviceInfo {
public:
    [[nodiscard]] NSondResult::ECode Init(ISondNetworkAddress::EProtocol protocol, const char* address,
                                          DWORD timeout, DWORD retries, DWORD third) {
        return connection.init(protocol, address, timeout, retries, third);
    }
    void SetCommunityStr(const char* text) { connection.setCommunity(text); }

    [[nodiscard]] NSondResult::ECode readStorage();
    [[nodiscard]] NSondResult::ECode readDevices();
    [[nodiscard]] NSondResult::ECode readInputTrays();
    [[nodiscard]] NSondResult::ECode readOutputTrays();
    [[nodiscard]] NSondResult::ECode readSupplies();
    [[nodiscard]] NSondResult::ECode readAlerts();
    // selection: 0 all, 1 not in state 17, 2 in state 17.
    [[nodiscard]] NSondResult::ECode readJobs(LONG selection);
    [[nodiscard]] NSondResult::ECode readPrinter(BYTE info[8]);
    // 0 the standard character set, 1 the maker's.
    [[nodiscard]] NSondResult::ECode readCharacterSet(LONG selection, LONG& number);

    std::vector<PswStorageInfo> storage;
    std::vector<PswDeviceInfo> devices;
    std::vector<PswInputTrayInfo> inputTrays;
    std::vector<PswOutputTrayInfo> outputTrays;
    std::vector<PswTonerInfo> supplies;
    std::vector<PswAlertInfo> alerts;
    std::vector<PswJobInfo> jobs;

private:
    PswConnection connection;
    LONG printerStatus = 0;
    BYTE errorState[4] = {};
    LONG characterSets[2] = {};
};

// The type code an identifier names, by exact comparison with the known types (0 for others).
LONG storageTypeCode(const std::string& oid);
LONG deviceTypeCode(const std::string& oid);
LONG jobTypeCode(const std::string& oid);
// Six 16-bit values from date-time octets (year high octet first); missing octets read as 0.
PswDateTime dateTimeFromOctets(const std::string& octets);

}  // namespace psw
