// The device option reader devoptions exports whole: CPSWDevCommOption reads the installed
// options of one networked device over SNMP through the device-probe library and answers them by
// option name; CPSWHalvoCorOption accepts only the supported model.
#pragma once

#include "sond_probe.h"

#include <windows.h>

#ifdef M714E_DEVOPTIONS_BUILD
#define PSWCLASS __declspec(dllexport)
#else
#define PSWCLASS
#endif

namespace psw {
// devoptions' own codes among the device-probe library's.
inline constexpr NSondResult::ECode kBadArgument = NSondResult::ECode(-2);
inline constexpr NSondResult::ECode kNoMemory = NSondResult::ECode(-3);
inline constexpr NSondResult::ECode kUnrecognised = NSondResult::ECode(-5);
inline constexpr NSondResult::ECode kNoDevice = NSondResult::ECode(-8);
inline constexpr NSondResult::ECode kOutOfRange = NSondResult::ECode(-11);
}  // namespace psw

// Where requests go and how: kept alike by the option reader and the information reader.
struct PswConnection {
    LONG protocol = 0;
    char address[64] = {};
    WORD port = 0;
    DWORD timeout = 0;
    DWORD retries = 0;
    DWORD third = 0;
    char community[256] = {};
    bool communitySet = false;

    // Copies the address (at most 63 characters) and the protocol, sets the port for it (-2 for a
    // protocol other than TCP/IP or IPX) and keeps the three numbers. No network traffic.
    NSondResult::ECode init(ISondNetworkAddress::EProtocol protocol, const char* address, DWORD timeout,
                            DWORD retries, DWORD third);
    // Copies the community (at most 255 characters) and marks it set.
    void setCommunity(const char* text);
};

struct PswHrDeviceRow {
    LONG index;
    LONG status;
    char description[64];
};

struct PswInputTrayRecord {
    LONG row;  // from 1
    LONG type;
    LONG mediumSize;
    LONG mediumDirection;
    LONG maxCapacitySheets;
    LONG levelPercent;
    LONG feedChosen;
    LONG crossFeedChosen;
    char name[64];
    char modelName[64];
    char description[256];
    char mediaType[256];
};

struct PswOutputTrayRecord {
    LONG row, type, offsetStacking;
};

class PSWCLASS CPSWDevCommOption {
public:
    static constexpr int kMaxDeviceRows = 50;
    static constexpr int kMaxTrays = 20;

    CPSWDevCommOption();
    CPSWDevCommOption(const CPSWDevCommOption&);
    CPSWDevCommOption& operator=(const CPSWDevCommOption&);

    virtual void destroy();
    virtual void SetCommunityStr(const char* community);
    [[nodiscard]] virtual NSondResult::ECode refresh_options();
    [[nodiscard]] virtual NSondResult::ECode Init(ISondNetworkAddress::EProtocol protocol, const char* address,
                                                  DWORD timeout, DWORD retries, DWORD third);
    virtual bool is_supported_OID(const char* prefix) = 0;
    // The getters: -2 for a null name or output, -5 for a name the getter does not know, -11 for
    // a tray index below 0 or above the number of trays (the index equal to it answers an empty
    // record). A text stays valid until the next refresh.
    [[nodiscard]] virtual NSondResult::ECode get_option(const char* name, const char** text, SHORT index);
    [[nodiscard]] virtual NSondResult::ECode get_option(const char* name, DWORD* value, SHORT index);
    [[nodiscard]] virtual NSondResult::ECode get_option(const char* name, LONG* value, SHORT index);
    [[nodiscard]] virtual NSondResult::ECode get_option(const char* name, bool* value, SHORT index);
    virtual ~CPSWDevCommOption();

protected:
    [[nodiscard]] NSondResult::ECode refresh_system_attributes();
    [[nodiscard]] NSondResult::ECode refresh_hrdevice_table();
    [[nodiscard]] NSondResult::ECode refresh_input_tray_table();
    [[nodiscard]] NSondResult::ECode refresh_output_tray_table();
    [[nodiscard]] NSondResult::ECode refresh_memory_size();
    [[nodiscard]] NSondResult::ECode refresh_storage_info();
    [[nodiscard]] NSondResult::ECode refresh_prt_media_table();
    [[nodiscard]] NSondResult::ECode refresh_netware_attributes();
    [[nodiscard]] NSondResult::ECode refresh_paper_size_group_setting();
    // Reads major, minor and patch from the controller version text; -1 (after a log line) when
    // it does not have the controller's form.
    LONG parse_version_value();
    bool has_device_index(LONG index) const;
    void initialize_data();
    static void MediaDimensionToMediumSize(LONG unit, LONG feed, LONG crossFeed, LONG* size, LONG* direction);
    static void ConvertMediumLevel(LONG unit, LONG maximum, LONG level, LONG* maximumOut, LONG* percent);

    PswConnection connection;
    char romVersion[64];
    char sysName[256];
    char netWareName[256];
    BYTE duplexModule;
    BYTE manualFeedTray;
    BYTE offsetStacking;
    BYTE device105Running;
    BYTE device108Running;
    BYTE ramDisk;
    LONG memorySizeKB;
    LONG version[3];
    LONG deviceRowCount;
    PswHrDeviceRow deviceRows[kMaxDeviceRows];
    LONG inputTrayCount;
    PswInputTrayRecord inputTrays[kMaxTrays];
    LONG outputTrayCount;
    PswOutputTrayRecord outputTrays[kMaxTrays];

private:
    const PswInputTrayRecord* tray(SHORT index, NSondResult::ECode& code) const;
};

class PSWCLASS CPSWHalvoCorOption : public CPSWDevCommOption {
public:
    CPSWHalvoCorOption();
    CPSWHalvoCorOption(const CPSWHalvoCorOption&);
    CPSWHalvoCorOption& operator=(const CPSWHalvoCorOption&);

    // The base Init, then the model check: -2 when the device's sysObjectID is not the supported
    // model's (the identifier read stays in the object).
    [[nodiscard]] NSondResult::ECode Init(ISondNetworkAddress::EProtocol protocol, const char* address, DWORD timeout,
                                          DWORD retries, DWORD third) override;
    // True for a null prefix or when the sysObjectID read starts with it.
    bool is_supported_OID(const char* prefix) override;
    [[nodiscard]] NSondResult::ECode get_option(const char* name, const char** text, SHORT index) override;
    [[nodiscard]] NSondResult::ECode get_option(const char* name, LONG* value, SHORT index) override;
    [[nodiscard]] NSondResult::ECode get_option(const char* name, bool* value, SHORT index) override;
    using CPSWDevCommOption::get_option;
    ~CPSWHalvoCorOption() override;

    const char* sysObjectID() const { return sysObjectId; }

private:
    [[nodiscard]] NSondResult::ECode is_supported_device();

    char sysObjectId[256];
};
