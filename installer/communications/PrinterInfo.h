// Printer identification over SNMP (CQuerySNMPPrinterInfo): an answering address becomes a
// filled printer record, with the model and network objects of its device family chosen from
// its sysObjectID; and the beacon destination (CSetSNMPPrinterInfo): the PC's subnet broadcast
// address written into the printer's beacon destination table.
#pragma once

#include <string>

#include "SNMPTransaction.h"

// The device families, by sysObjectID.
enum PrinterGroup { kGroupA, kGroupB, kGroupC, kGroupD };

class NETCOMM_API CQuerySNMPPrinterInfo : public CSNMPTransaction {
public:
    CQuerySNMPPrinterInfo();
    explicit CQuerySNMPPrinterInfo(CSNMPMediator* transport);
    CQuerySNMPPrinterInfo(const char* readCommunity, const char* writeCommunity);
    ~CQuerySNMPPrinterInfo() override;

    void setCommunityNames(const char* readCommunity, const char* writeCommunity);
    // 1 when own names were set and handed to the transaction, else 0.
    int initialize();
    // Fills SysObjectID, Name, Model, MACAddress, then SubnetMask, DNSName and DefaultGateway;
    // true when a model name was read.
    bool GetIdentification(const char* address, CommunicationsLibrary::Printer* printer);
    // Sets HasHardDrive to 1 when the device has a sixth host-resources device.
    bool HasHardDrive(const char* address, CommunicationsLibrary::Printer* printer);

    static PrinterGroup GroupOf(const std::string& sysObjectID);
    // A model text cut at its first ',' and its first ';'.
    static std::string CutModel(const std::string& model);

private:
    char m_ownRead[snmp::kCommunityBytes];
    char m_ownWrite[snmp::kCommunityBytes];
    bool m_ownSet;
};

class NETCOMM_API CSetSNMPPrinterInfo : public CSNMPTransaction {
public:
    CSetSNMPPrinterInfo();
    explicit CSetSNMPPrinterInfo(CSNMPMediator* transport);
    ~CSetSNMPPrinterInfo() override;
    void setCommunityNames(const char* readCommunity, const char* writeCommunity);
    // `broadcast` in network byte order; 1 success, 0 failure.
    int UpdateBroadcastTable(const char* address, const char* sysObjectID, uint32_t broadcast);
};
