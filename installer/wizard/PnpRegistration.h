// Ties a new queue of a USB or parallel printer and its driver to the device Plug and Play has
// enumerated: a driver entry under the printer class key (named by the driver's INF file), the
// device's enumeration entry pointed at it, and the hardware ID recorded with the queue. Every
// failure stops where it occurs and nothing written is taken back; the queue step ignores it.
#pragma once

#include <vector>

#include "DriverLists.h"

class QUEUEWIZARD_API CPnPRegistration {
public:
    CPnPRegistration(const Printer& printer, const DriverInfo& info);
    // 1 when the device was pointed at the new driver entry.
    int Register(const WCHAR* infPath);

    // The smallest number not below the count of the subkey numbers that none of them has.
    static int NextInstanceNumber(const std::vector<int>& taken);

    int Mode() const { return m_mode; }
    const WCHAR* ClassInstance() const { return m_classInstance; }

private:
    bool readInf(const WCHAR* infPath);
    bool addDriverEntry();
    bool findDevice(std::vector<WString>& instances);
    void recordWithQueue();
    bool pointDevice(const std::vector<WString>& instances);

    Printer m_printer;
    DriverInfo m_info;
    int m_mode;
    WCHAR m_classGuid[64] = {};
    WCHAR m_driverVersion[32] = {};
    WCHAR m_installSection[64] = {};
    WCHAR m_hardwareId[64] = {};
    WCHAR m_firstExtraId[64] = {};
    WCHAR m_secondExtraId[64] = {};
    WCHAR m_classInstance[32] = {};
};
