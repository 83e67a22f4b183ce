// The print spooler calls of the Windows interface layer: printer drivers, printers and their
// handles, forms, kept in the registry store so that every process of the machine sees the same
// printers.
#pragma once

#include <cstddef>

#include "win/errors.h"
#include "win/types.h"

#ifndef PSECURITY_DESCRIPTOR_DEFINED
#define PSECURITY_DESCRIPTOR_DEFINED
typedef PVOID PSECURITY_DESCRIPTOR;
#endif

// The device mode is defined by the graphics area; the spooler only carries pointers to it.
struct _devicemodeW;
typedef struct _devicemodeW DEVMODEW;
typedef DEVMODEW* PDEVMODEW;
typedef DEVMODEW* LPDEVMODEW;

// The ANSI device mode: dmDeviceName and dmFormName hold CHARs, so its public part is 64 bytes
// shorter than DEVMODEW's (156 bytes whole); the driver's private bytes follow it as they do there.
struct _devicemodeA;
typedef struct _devicemodeA DEVMODEA;
typedef DEVMODEA* PDEVMODEA;
typedef DEVMODEA* LPDEVMODEA;

// Access rights of printer handles.
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define PRINTER_ACCESS_MANAGE_LIMITED 0x00000040
#define PRINTER_ALL_ACCESS (0x000F0000L | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)

// Printer attributes.
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000

// AddPrinterDriverEx flags. Drivers here are already in the driver directory, so the copy
// flags change nothing.
#define APD_STRICT_UPGRADE 0x00000001
#define APD_STRICT_DOWNGRADE 0x00000002
#define APD_COPY_ALL_FILES 0x00000004
#define APD_COPY_NEW_FILES 0x00000008
#define APD_COPY_FROM_DIRECTORY 0x00000010

typedef struct _PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    LPDEVMODEA pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSA, *PPRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

typedef struct _PRINTER_INFO_1W {
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W, *LPPRINTER_INFO_1W;

typedef struct _PRINTER_INFO_2W {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

typedef struct _PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    LPDEVMODEA pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
} PRINTER_INFO_2A, *PPRINTER_INFO_2A, *LPPRINTER_INFO_2A;

// Level 4: what an enumeration of the machine's printers names; a local printer has no server.
typedef struct _PRINTER_INFO_4W {
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W, *LPPRINTER_INFO_4W;

typedef struct _PRINTER_INFO_5W {
    LPWSTR pPrinterName;
    LPWSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
} PRINTER_INFO_5W, *PPRINTER_INFO_5W, *LPPRINTER_INFO_5W;

// Level 7: the printer's place in the directory service. No directory is reached here, so no
// object GUID is ever answered; the action asked last is kept.
#define DSPRINT_PUBLISH 0x00000001
#define DSPRINT_UPDATE 0x00000002
#define DSPRINT_UNPUBLISH 0x00000004
#define DSPRINT_REPUBLISH 0x00000008
#define DSPRINT_PENDING 0x80000000

typedef struct _PRINTER_INFO_7W {
    LPWSTR pszObjectGUID;
    DWORD dwAction;
} PRINTER_INFO_7W, *PPRINTER_INFO_7W, *LPPRINTER_INFO_7W;

// The printer's global default device mode (level 8) and the calling user's own (level 9).
typedef struct _PRINTER_INFO_8W {
    LPDEVMODEW pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W, *LPPRINTER_INFO_8W;

typedef struct _PRINTER_INFO_9W {
    LPDEVMODEW pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W, *LPPRINTER_INFO_9W;

// One printer-data value of an enumeration, its name and bytes in the caller's buffer.
typedef struct _PRINTER_ENUM_VALUESW {
    LPWSTR pValueName;
    DWORD cbValueName;  // bytes, terminator included
    DWORD dwType;
    LPBYTE pData;
    DWORD cbData;
} PRINTER_ENUM_VALUESW, *PPRINTER_ENUM_VALUESW, *LPPRINTER_ENUM_VALUESW;

typedef struct _PRINTPROCESSOR_INFO_1W {
    LPWSTR pName;
} PRINTPROCESSOR_INFO_1W, *PPRINTPROCESSOR_INFO_1W, *LPPRINTPROCESSOR_INFO_1W;

typedef struct _DRIVER_INFO_1W {
    LPWSTR pName;
} DRIVER_INFO_1W, *PDRIVER_INFO_1W, *LPDRIVER_INFO_1W;

typedef struct _DRIVER_INFO_2W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
} DRIVER_INFO_2W, *PDRIVER_INFO_2W, *LPDRIVER_INFO_2W;

typedef struct _DRIVER_INFO_3W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;  // a list of names, each NUL-terminated, ended by an empty one
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
} DRIVER_INFO_3W, *PDRIVER_INFO_3W, *LPDRIVER_INFO_3W;

typedef struct _DRIVER_INFO_6W {
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles;
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
    LPWSTR pszzPreviousNames;  // a list as pDependentFiles
    FILETIME ftDriverDate;
    DWORDLONG dwlDriverVersion;
    LPWSTR pszMfgName;
    LPWSTR pszOEMUrl;
    LPWSTR pszHardwareID;
    LPWSTR pszProvider;
} DRIVER_INFO_6W, *PDRIVER_INFO_6W, *LPDRIVER_INFO_6W;
static_assert(sizeof(DRIVER_INFO_6W) == 136 && offsetof(DRIVER_INFO_6W, ftDriverDate) == 88 &&
                  offsetof(DRIVER_INFO_6W, dwlDriverVersion) == 96 && offsetof(DRIVER_INFO_6W, pszProvider) == 128,
              "DRIVER_INFO_6W of 64-bit Windows");

typedef struct _DRIVER_INFO_3A {
    DWORD cVersion;
    LPSTR pName;
    LPSTR pEnvironment;
    LPSTR pDriverPath;
    LPSTR pDataFile;
    LPSTR pConfigFile;
    LPSTR pHelpFile;
    LPSTR pDependentFiles;
    LPSTR pMonitorName;
    LPSTR pDefaultDataType;
} DRIVER_INFO_3A, *PDRIVER_INFO_3A, *LPDRIVER_INFO_3A;

typedef struct _DOC_INFO_1W {
    LPWSTR pDocName;
    LPWSTR pOutputFile;  // must be null or empty: jobs go to the spool folder
    LPWSTR pDatatype;    // null or empty: the printer's data type; only "RAW" is spooled
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

// Job status bits.
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_COMPLETE 0x00001000

typedef struct _JOB_INFO_1W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

typedef struct _JOB_INFO_2W {
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;
    LPWSTR pStatus;
    PVOID pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
} JOB_INFO_2W, *PJOB_INFO_2W, *LPJOB_INFO_2W;
static_assert(offsetof(JOB_INFO_2W, pDevMode) == 80 && offsetof(JOB_INFO_2W, Status) == 104 &&
              offsetof(JOB_INFO_2W, Submitted) == 132 && sizeof(JOB_INFO_2W) == 160);

// Forms (level 1): sizes and imageable areas in thousandths of a millimetre.
#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

typedef struct _FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
} FORM_INFO_1W, *PFORM_INFO_1W, *LPFORM_INFO_1W;

#ifdef __cplusplus
extern "C" {
#endif

// --- drivers ---
// Levels 3 and 6 (level 6 adds the driver's date, version, previous names, manufacturer,
// address, hardware id and provider; level 3 leaves them empty). pName (the server) must be null
// or empty; pEnvironment null or "Windows x64".
WINBASEAPI BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
WINBASEAPI BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags);
// Levels 1, 2, 3 and 6; the strings follow the structure in the caller's buffer.
WINBASEAPI BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded);
// Levels 1, 2, 3 and 6 of every driver installed, in the store's order, each structure in turn
// and then the strings. pEnvironment null, empty, "Windows x64" or "all"; another environment
// Windows knows ("Windows NT x86", ...) holds none here and answers TRUE with 0 drivers.
WINBASEAPI BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                           DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
// Level 1: the folder that holds the installed drivers' files.
WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);

// --- printers ---
// Level 2; returns an open handle with full access, or null.
WINBASEAPI HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
// Access asked with PRINTER_ACCESS_ADMINISTER (PRINTER_ALL_ACCESS) is refused with
// ERROR_ACCESS_DENIED when the host's user is not an elevated administrator (M714E_ADMIN).
// Without defaults the handle has PRINTER_ACCESS_USE.
// A name "\\\\<computer>\\<printer or share name>" reaches a printer over the network; the only
// computer reachable is this one, by its own name. Such a handle answers the printer as a
// connection does: named with its server, pServerName "\\\\<COMPUTER>", attributes network and
// not local. ",XcvPort <port>" and ",XcvMonitor <monitor>" (after a server part or not) open the
// configuration interface of a port or monitor for XcvDataW; ClosePrinter closes it.
WINBASEAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault);
// The user's printer connections, kept below HKCU (Printers, Connections, ",,<computer>,<name>").
// The name is one OpenPrinterW reaches over the network (ERROR_INVALID_PRINTER_NAME otherwise).
WINBASEAPI BOOL WINAPI AddPrinterConnectionW(LPWSTR pName);
WINBASEAPI BOOL WINAPI DeletePrinterConnectionW(LPWSTR pName);
WINBASEAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter);
// The user's default printer (HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows,
// "Device"). FALSE with ERROR_FILE_NOT_FOUND when there is none, ERROR_INSUFFICIENT_BUFFER with
// the size needed in *pcchBuffer when it does not fit.
WINBASEAPI BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer);
// Makes a printer of the machine the default (null or empty: the first one);
// ERROR_INVALID_PRINTER_NAME for a name no printer has.
WINBASEAPI BOOL WINAPI SetDefaultPrinterW(LPCWSTR pszPrinter);
WINBASEAPI BOOL WINAPI DeletePrinter(HANDLE hPrinter);
// Levels 1, 2, 4, 5, 7, 8 and 9, laid out as GetPrinterDriverW does, a device mode after the strings.
// Level 2's and 8's pDevMode is the printer's default device mode, level 9's the calling user's
// own (the one DocumentPropertiesW keeps); each is null when none was set.
WINBASEAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);

#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
// Level 2: the printers of this machine (PRINTER_ENUM_LOCAL; pName null or this machine) and
// the user's printer connections (PRINTER_ENUM_CONNECTIONS; a connection whose printer is gone
// is left out), each as GetPrinterW answers it, the records first and each one's texts and
// device mode after them. Other flags list nothing.
WINBASEAPI BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned);

// Level 2. Needs administer access; the printer keeps its name; a device mode given becomes
// the printer's default one (dmSize + dmDriverExtra bytes are kept).
// Level 8 sets the printer's default device mode (administer access), level 9 the calling
// user's own (any access); a null pDevMode clears it.
// Level 7 (administer access) keeps the directory action asked; without a directory it stays
// what was asked.
WINBASEAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);

// --- printer data ---
// The driver's named values of a printer; any registry value type. Results are error codes.
// GetPrinterDataW: ERROR_MORE_DATA with *pcbNeeded when pData is null or too small,
// ERROR_FILE_NOT_FOUND when there is no such value.
WINBASEAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                        DWORD nSize, LPDWORD pcbNeeded);
// Setting and deleting need administer access (ERROR_ACCESS_DENIED otherwise).
WINBASEAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData);
WINBASEAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);
// The same in a named key of the printer (such as "DsDriver"), beside its driver data.
WINBASEAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType,
                                          LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
WINBASEAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                                          DWORD cbData);
WINBASEAPI DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
// Every value of a named key: the records first, then their names and bytes. ERROR_MORE_DATA
// with the bytes needed in *pcbEnumValues when the buffer is short; ERROR_FILE_NOT_FOUND when
// there is no such key.
WINBASEAPI DWORD WINAPI EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                                           LPDWORD pcbEnumValues, LPDWORD pnEnumValues);
// The subkeys of a named key (an empty name: the printer's top-level keys) as a list of names,
// each NUL-terminated, ended by an empty one; sizes as EnumPrinterDataExW.
WINBASEAPI DWORD WINAPI EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey,
                                        LPDWORD pcbSubkey);

// --- print processors ---
// Level 1: the print processors of this machine's environment; the spooler's own "winprint"
// is the one here.
WINBASEAPI BOOL WINAPI EnumPrintProcessorsW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                            DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// --- document properties ---
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE
#ifndef IDOK
#define IDOK 1
#endif
#ifndef IDCANCEL
#define IDCANCEL 2
#endif

// The printer's configuration module's device mode, through its DrvDocumentPropertySheets as
// Windows' spooler calls it: fMode 0 answers the size in bytes; DM_IN_BUFFER hands the input
// in, DM_OUT_BUFFER takes the result out; DM_IN_PROMPT shows the module's document sheet through
// the common property sheet of "compstui.dll" and answers IDOK or IDCANCEL; DM_OUT_DEFAULT keeps
// the result as the calling user's own (GetPrinterW level 9). Otherwise IDOK, or -1 with the
// last error set (a module or export missing among them). hPrinter null: the printer named
// pDeviceName.
WINBASEAPI LONG WINAPI DocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pDevModeOutput,
                                           PDEVMODEW pDevModeInput, DWORD fMode);
// Advanced document properties and printer properties are the module's
// DrvAdvancedDocumentProperties and PrinterProperties: 0/FALSE when the module or its export
// is missing.
WINBASEAPI LONG WINAPI AdvancedDocumentPropertiesW(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                   PDEVMODEW pDevModeOutput, PDEVMODEW pDevModeInput);
WINBASEAPI BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);
// The printer's answer for a capability index, from its configuration module's
// DrvDeviceCapabilities; -1 when the printer, the module or the export is missing.
WINBASEAPI int WINAPI DeviceCapabilitiesW(LPCWSTR pDevice, LPCWSTR pPort, WORD fwCapability, LPWSTR pOutput,
                                          const DEVMODEW* pDevMode);

// --- RAW jobs ---
// A job's bytes are kept whole in the spool folder (C:\Windows\System32\spool\PRINTERS) as
// "<job id, 5 digits>.SPL"; its record (document, pages, size, status) is in the registry store
// beside the printer. Level 1 only; returns the job id, or 0.
WINBASEAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
WINBASEAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
WINBASEAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
WINBASEAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
// Completes the job. ClosePrinter completes a job still open on the handle.
WINBASEAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
// Drops the open job: its file and record are deleted.
WINBASEAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter);
// Level 1: one job of the printer by its id; ERROR_INVALID_PARAMETER (and *pcbNeeded 0) for an
// id the printer does not hold.
WINBASEAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 1: the printer's jobs in job-id order, from the FirstJob-th (0-based), at most NoJobs.
WINBASEAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob,
                                 DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// --- forms ---
// Level 1. The built-in forms come first, form n being paper size n of the device mode; the
// forms users added follow in the order they were added. Names compare without regard to case.
WINBASEAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned);
WINBASEAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                                LPDWORD pcbNeeded);
// A user form; its imageable area must lie on the sheet.
WINBASEAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
// User forms only.
WINBASEAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName);
// A form that exists takes the record's size, area and flags (its name stays); a built-in form
// is refused with ERROR_INVALID_PARAMETER, a missing one with ERROR_INVALID_FORM_NAME.
WINBASEAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm);

// --- monitors and ports ---
typedef struct _MONITOR_INFO_1W {
    LPWSTR pName;
} MONITOR_INFO_1W, *PMONITOR_INFO_1W, *LPMONITOR_INFO_1W;

typedef struct _MONITOR_INFO_2W {
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDLLName;
} MONITOR_INFO_2W, *PMONITOR_INFO_2W, *LPMONITOR_INFO_2W;

typedef struct _PORT_INFO_1W {
    LPWSTR pName;
} PORT_INFO_1W, *PPORT_INFO_1W, *LPPORT_INFO_1W;

typedef struct _PORT_INFO_2W {
    LPWSTR pPortName;
    LPWSTR pMonitorName;
    LPWSTR pDescription;
    DWORD fPortType;
    DWORD Reserved;
} PORT_INFO_2W, *PPORT_INFO_2W, *LPPORT_INFO_2W;

#define PORT_TYPE_WRITE 0x0001
#define PORT_TYPE_READ 0x0002
#define PORT_TYPE_REDIRECTED 0x0004
#define PORT_TYPE_NET_ATTACHED 0x0008

// The machine's port monitors and their ports (pName must be null or empty: this machine). The
// monitors are "Local Port" and each key below the registry's Print Monitors key (HKLM, under
// SYSTEM, CurrentControlSet, Control, Print, Monitors); a monitor's ports are the keys of its
// "Ports" key, and those of "Local Port" are LPT1: to LPT3:, COM1: to COM4:, FILE: and the values
// of the Ports key of HKLM's SOFTWARE, Microsoft, Windows NT, CurrentVersion. Level 1 monitors;
// levels 1 and 2 ports (the standard TCP/IP monitor's ports are network-attached); level 2
// monitors name their environment and module.
WINBASEAPI BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitor, DWORD cbBuf, LPDWORD pcbNeeded,
                                     LPDWORD pcReturned);
WINBASEAPI BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                                  LPDWORD pcReturned);
// A monitor's answer through a configuration interface: FALSE only for a handle that is none
// (or missing counts); otherwise TRUE with the monitor's result in *pdwStatus. The standard
// TCP/IP monitor answers "HostName" and "IPAddress" of a port it configured (its key holds the
// protocol, 1 raw or 2 LPR) as text, ERROR_NOT_FOUND for a value it does not hold and
// ERROR_INSUFFICIENT_BUFFER with the bytes needed; every other question, and every question
// to another monitor, is ERROR_INVALID_PARAMETER. "AddPort" of ",XcvMonitor Standard TCP/IP Port"
// takes a PORT_DATA_1 (tcpxcv.h; wrong size or version: ERROR_INVALID_PARAMETER) and writes the
// port's key; that of ",XcvMonitor Local Port" takes the port's name. A port that is there
// already answers ERROR_ALREADY_EXISTS; a user who is no administrator ERROR_ACCESS_DENIED.
WINBASEAPI BOOL WINAPI XcvDataW(HANDLE hXcv, PCWSTR pszDataName, PBYTE pInputData, DWORD cbInputData,
                                PBYTE pOutputData, DWORD cbOutputData, PDWORD pcbOutputNeeded, PDWORD pdwStatus);

#define ERROR_PRINT_MONITOR_ALREADY_INSTALLED 3006L
#define ERROR_INVALID_PRINT_MONITOR 3007L
#define ERROR_PRINT_MONITOR_IN_USE 3008L

// Adds a port monitor (level 2: name, environment, module): the module is loaded from the system
// folder and its InitializePrintMonitor2 called; one without it is refused (ERROR_PROC_NOT_FOUND)
// and nothing is added. The monitor is recorded under the Print Monitors key with its "Driver".
WINBASEAPI BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors);
// Asks a monitor to add a port, through the monitor's own AddPort (the monitors of modules added
// with AddMonitorW; the built-in ones add theirs through XcvDataW "AddPort" only).
WINBASEAPI BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);

// --- ANSI forms ---
// Each converts its texts through the process's ANSI code page and calls the W form; answers
// are laid out as the W form lays them, with ANSI texts and a DEVMODEA, and size queries give
// the ANSI sizes. Levels: GetPrinterA and SetPrinterA 2, GetPrinterDriverA 3,
// GetPrinterDriverDirectoryA 1.
WINBASEAPI BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault);
WINBASEAPI BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
WINBASEAPI BOOL WINAPI GetPrinterDriverA(HANDLE hPrinter, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                         DWORD cbBuf, LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf, LPDWORD pcbNeeded);
WINBASEAPI LONG WINAPI DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPSTR pDeviceName, PDEVMODEA pDevModeOutput,
                                           PDEVMODEA pDevModeInput, DWORD fMode);

#ifdef __cplusplus
}
#endif
