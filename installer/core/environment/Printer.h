// Printer: one print queue of the spooler behind a printer handle it owns or borrows, with typed
// access to its information records, its printer-data values and its print processor.
//
// Most operations come three ways: for a handle, for a printer name and for the object's own
// handle. A name form opens the queue in a temporary object (default access to read, all access
// to write), runs the handle form of this object on that handle and turns a failed opening into
// its failure result, so it never throws ExceptionPrinterFailure. Records and values read come
// back as pointers into this object's buffers, valid until the next read of their kind. A handle
// is valid when it is neither null nor INVALID_HANDLE_VALUE; nothing asks the spooler about an
// invalid one.
#pragma once

#include <winspool.h>

#include <vector>

#include "ByteBuffer.h"

class SETUPCORE_API Printer {
public:
    // The key of the driver's own printer data.
    static const WCHAR* const kDriverDataKey;

    Printer();
    // Uses an outside handle, held: the object never closes it.
    explicit Printer(HANDLE printer);
    // Opens the queue with all access when administer is set; ExceptionPrinterFailure when it
    // cannot be opened.
    Printer(const WCHAR* name, bool administer);
    virtual ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    static bool IsValidHandle(HANDLE printer);
    bool IsValidHandle() const;
    // The own handle (INVALID_HANDLE_VALUE when it is not valid); hold keeps the object from
    // closing it until ReleasePrinterHandle.
    HANDLE GetPrinterHandle(bool hold);
    void ReleasePrinterHandle();
    // Closes the own handle unless it is held, then takes the new one (held when held != 0);
    // ExceptionPrinterFailure, keeping the old handle, while a hold is outstanding.
    void SetPrinterHandle(HANDLE printer, int held);
    void ClosePrinterHandle(HANDLE printer);
    void ClosePrinterHandle();

    // Each opened handle becomes the own handle and is returned; ExceptionPrinterFailure when the
    // queue cannot be opened.
    HANDLE CreateHandle(const WCHAR* name, PRINTER_DEFAULTSW* defaults);
    HANDLE CreateHandle(const WCHAR* name);
    HANDLE CreateAllAccessHandle(const WCHAR* name);
    HANDLE CreateGreatestAccessHandleAllowed(const WCHAR* name);
    // A second handle on the queue of a given one. Given the own handle, the new handle is the
    // caller's to close and the own handle stays; given another, the new one becomes the own.
    HANDLE CreateHandle(HANDLE printer, PRINTER_DEFAULTSW* defaults);
    HANDLE CreateHandle(PRINTER_DEFAULTSW* defaults);
    HANDLE CreateHandle(HANDLE printer);
    HANDLE CreateHandle();
    HANDLE CreateAllAccessHandle(HANDLE printer);
    HANDLE CreateAllAccessHandle();

    // The record of a level, null when it cannot be read. Level 5 from a spooler without it is
    // made from the level-2 record.
    BYTE* GetPrinterInfo(HANDLE printer, DWORD level);
    BYTE* GetPrinterInfo(const WCHAR* name, DWORD level);
    BYTE* GetPrinterInfo(DWORD level);
    BYTE* GetPrinterInfoPtr();
    DWORD GetPrinterInfoSize() const;
    DWORD GetPrinterInfoLevel() const;
    bool SetPrinterInfo(HANDLE printer, DWORD level, BYTE* record, DWORD command);
    bool SetPrinterInfo(const WCHAR* name, DWORD level, BYTE* record, DWORD command);
    bool SetPrinterInfo(DWORD level, BYTE* record, DWORD command);
    // False, with the text emptied, when the record cannot be read.
    bool GetPrinterName(HANDLE printer, CXString& name);
    bool GetPrinterName(CXString& name);
    bool GetPrinterNameInStandardFormForUseAsRegKey(CXString& name);
    CXString GetServerName(HANDLE printer);
    CXString GetServerName();
    bool GetPrinterPort(HANDLE printer, CXString& port);
    bool GetPrinterPort(CXString& port);
    bool IsRemotePrinterConnection(HANDLE printer);
    bool IsRemotePrinterConnection(const WCHAR* name);
    bool IsRemotePrinterConnection();
    bool IsLocallyInstalledPrinter(HANDLE printer);
    bool IsLocallyInstalledPrinter(const WCHAR* name);
    bool IsLocallyInstalledPrinter();
    // Asks the directory to update a shared, published queue; only inside the spooler or for an
    // administrator.
    bool RepublishInformation(HANDLE printer);
    bool RepublishInformation(const WCHAR* name);
    bool RepublishInformation();

    // The value in the data buffer, or null when it is missing (a value of no bytes among them).
    BYTE* GetPrinterDataExW(HANDLE printer, const WCHAR* key, const WCHAR* value);
    BYTE* GetPrinterDataExW(const WCHAR* name, const WCHAR* key, const WCHAR* value);
    BYTE* GetPrinterDataExW(const WCHAR* key, const WCHAR* value);
    BYTE* GetPrinterDataW(HANDLE printer, const WCHAR* value);
    BYTE* GetPrinterDataW(const WCHAR* name, const WCHAR* value);
    BYTE* GetPrinterDataW(const WCHAR* value);
    // Appends the value's bytes to the caller's buffer; false when it is missing.
    bool GetPrinterDataW(HANDLE printer, const WCHAR* value, ByteBuffer& bytes);
    bool GetPrinterDataW(const WCHAR* value, ByteBuffer& bytes);
    // The value as text up to its first zero; empty when it is missing.
    CXString GetPrinterDataString(const WCHAR* key, const WCHAR* value);
    BYTE* GetPrinterDataPtr();
    DWORD GetPrinterDataSize() const;
    DWORD GetPrinterDataType() const;
    bool SetPrinterDataExW(HANDLE printer, const WCHAR* key, const WCHAR* value, DWORD type, const void* data,
                           DWORD size);
    bool SetPrinterDataExW(const WCHAR* name, const WCHAR* key, const WCHAR* value, DWORD type, const void* data,
                           DWORD size);
    bool SetPrinterDataExW(const WCHAR* key, const WCHAR* value, DWORD type, const void* data, DWORD size);
    bool SetPrinterDataW(HANDLE printer, const WCHAR* value, DWORD type, const void* data, DWORD size);
    bool SetPrinterDataW(const WCHAR* name, const WCHAR* value, DWORD type, const void* data, DWORD size);
    bool SetPrinterDataW(const WCHAR* value, DWORD type, const void* data, DWORD size);
    // REG_SZ with its terminator; the data buffer stays as it was.
    bool SetPrinterDataString(HANDLE printer, const WCHAR* value, CXString text);
    bool DeletePrinterDataExW(HANDLE printer, const WCHAR* key, const WCHAR* value);
    bool DeletePrinterDataW(HANDLE printer, const WCHAR* value);
    bool DeletePrinterDataW(const WCHAR* name, const WCHAR* value);
    bool DeletePrinterDataW(const WCHAR* value);
    // A value stored behind the CRC-32 of its payload (little-endian), so that a changed byte
    // reads as missing.
    bool SetCrc32PrinterData(HANDLE printer, const WCHAR* value, DWORD type, const void* data, DWORD size);
    bool SetCrc32PrinterData(const WCHAR* name, const WCHAR* value, DWORD type, const void* data, DWORD size);
    bool SetCrc32PrinterData(const WCHAR* value, DWORD type, const void* data, DWORD size);
    BYTE* GetCrc32PrinterData(HANDLE printer, const WCHAR* value);
    BYTE* GetCrc32PrinterData(const WCHAR* name, const WCHAR* value);
    BYTE* GetCrc32PrinterData(const WCHAR* value);
    // The payload after a passed test, else null with the data buffer emptied.
    BYTE* GetCrc32PrinterDataPtr();
    DWORD GetCrc32PrinterDataSize() const;
    // The value names and the subkey names of a key; the list stays empty when the call fails.
    void EnumPrinterDataExW(HANDLE printer, CXString key, std::vector<CXString>& names);
    void EnumPrinterKeyW(HANDLE printer, CXString key, std::vector<CXString>& names);

    // What the driver keeps of the model in its printer data, read with the own handle;
    // ExceptionPrinterFailure when it is missing or not of a form the driver writes.
    CXString GetPrinterProductUniqueIdFromIniFile();
    CXString GetPrinterModelIdFromIniFile();
    // 1 when the value is missing or reads as 0.
    LONG GetPrinterModelVersion();

    bool GetPrintProcessorName(HANDLE printer, CXString& processor);
    bool GetPrintProcessorName(const WCHAR* name, CXString& processor);
    bool GetPrintProcessorName(CXString& processor);
    // Only for a queue of this computer.
    bool SetPrintProcessorName(HANDLE printer, const WCHAR* processor);
    bool SetPrintProcessorName(const WCHAR* name, const WCHAR* processor);
    bool SetPrintProcessorName(const WCHAR* processor);
    static bool IsPrintProcessorInstalled(const WCHAR* processor);
    bool IsUsingWinPrintPrintProcessor(HANDLE printer);
    // The installer maker's own processor, named by a setting.
    bool IsUsingZantoSkylarkPrintProcessor(HANDLE printer);

    // The network address or host name behind the queue's port: from the port monitor, from an
    // Internet printer's port name, from the monitors' port keys of the print server, or for a
    // remote connection from the driver's device settings. False when none is found.
    bool GetPrinterIPOrHost(HANDLE printer, HINSTANCE module, CXString& address);
    bool GetPrinterIPOrHost(const WCHAR* name, HINSTANCE module, CXString& address);
    bool GetPrinterIPOrHost(HINSTANCE module, CXString& address);
    bool GetPrinterIPOrHost(HANDLE printer, CXString& address);
    bool GetPrinterIPOrHost(const WCHAR* name, CXString& address);
    bool GetPrinterIPOrHost(CXString& address);
    // Deletes the user's merged device modes of the own queue; false after ten failed tries.
    bool ClearDevmodeMergeCache();

private:
    bool GetIPOrHostNameFromTcpMon(HANDLE printer, CXString& address);
    static bool GetMonitorsSubKeyPath(HKEY root, HINSTANCE module, CXString& path);
    void ClearInfoBuffer();
    void ClearDataBuffer();
    bool ReadInfoInto(HANDLE printer, DWORD level, DWORD* error);
    // Reads a driver fact into a zeroed buffer of bytes bytes; false when it is missing.
    bool ReadDriverFact(const WCHAR* value, DWORD bytes, CXString& text);
    static bool MayRepublish();
    // Level 4's attributes have every bit of set and none of clear; false when unreadable.
    bool HasPlaceAttributes(HANDLE printer, DWORD set, DWORD clear);

    HANDLE m_hPrinter;
    unsigned long long m_holdCount;
    DWORD m_infoLevel;
    std::vector<BYTE> m_info;
    DWORD m_dataType;
    ByteBuffer m_data;
};
