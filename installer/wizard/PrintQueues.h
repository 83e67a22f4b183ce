// The queue step: the print queue of one printer once its driver and port are there. Kind 0
// adds it through the spooler (level 2, "WinPrint"/"RAW", the "IP=" parameters of a network
// printer); the PCL class has printui install it from the driver's INF file (/if). Both apply the
// driver's time-outs, make it the default when asked (or when the machine has none) and register
// a USB or parallel device with Plug and Play.
#pragma once

#include <wingdi.h>

#include "DriverLists.h"
#include "ErrorMap.h"

inline constexpr DWORD kQueueAttributes = 0x840;  // local, bidirectional

class QUEUEWIZARD_API CZantoPrinter : public CErrorBase {
public:
    ~CZantoPrinter() override = default;
    virtual int CreateQueue(Printer* printer, DriverInfo* info) = 0;
    // 1 when the machine has no default printer.
    virtual int ShouldBeDefault();

protected:
    // The record's time-outs (seconds, -1 none) written into the queue's level 5 in milliseconds.
    static void applyTimeouts(HANDLE queue, const DriverInfo& info);
    static void makeDefault(const WCHAR* queue);

    EnvironmentForInstall* m_environment = nullptr;
    Printer* m_printer = nullptr;
    DriverInfo m_info;
};

class QUEUEWIZARD_API CZantoPrinter_NT : public CZantoPrinter {};

class QUEUEWIZARD_API CZantoPrinter_2000 : public CZantoPrinter_NT {
public:
    int CreateQueue(Printer* printer, DriverInfo* info) override;
    virtual int ApplyDeviceMode(HANDLE printer, DEVMODEW* devmode);
};

class QUEUEWIZARD_API CZantoPrinter_2000_PCL : public CZantoPrinter_2000 {
public:
    int CreateQueue(Printer* printer, DriverInfo* info) override;
    // The printui command line of the queue; empty without a "WIN2K" environment.
    WString CommandLine(const Printer& printer, const DriverInfo& info) const;
};

// The share name of a queue: its second word (cut to 10 characters from 12 on, blanks removed)
// or the whole name; when a local queue has it already (ignoring case), cut to 8 characters
// with a number of the C run time's generator appended, at most 12 characters.
QUEUEWIZARD_API WString MakeShareName(const WCHAR* queueName);
